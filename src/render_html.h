// The tables as one self-contained web page (UTF-8, no outside files, no
// scripts), in the board's colours, readable on a phone as on a desktop and
// by assistive tools. A period given its nights (--charts) has a chart of
// them before its tables, and each row its own beside its count.
#pragma once

#include <string>
#include <vector>

#include "colors.h"
#include "table_rows.h"

// `board` is the board's name for the page's title and heading, or empty.
std::string Render_Html(const std::vector<Tops>& sets, const Color_Codes& colors,
                        const std::string& board);
