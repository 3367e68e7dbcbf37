// The tables as one self-contained web page (UTF-8, no outside files), in
// the board's colours, readable on a phone as on a desktop.
#pragma once

#include <string>
#include <vector>

#include "colors.h"
#include "table_rows.h"

std::string Render_Html(const std::vector<Tops>& sets, const Color_Codes& colors);
