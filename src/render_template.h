// A table drawn from the sysop's template (template_file.h): its head, its
// row once for each of the table's rows, its foot, each placeholder
// filled with the table's value; @BOARD@ with `board` (--board, empty
// when it was not given).
#pragma once

#include <string>
#include <vector>

#include "render_ansi.h"
#include "table_rows.h"
#include "template_file.h"

// Appends the table to `out`, and to `drawn` the spans of `out` that are
// the template's own bytes. A table without rows has, between head and
// foot, the line its own frame shows for it. False, with `error` naming
// the file and line, when a line of a row would be wider than
// Row_Columns_Limit columns, or naming the file when the table would take
// more than Table_Bytes_Limit bytes: then nothing is to be written.
bool Template_Table(const Sysop_Template& t, const Tops& tops, const Table_Rows& table,
                    const std::string& board, std::string& out, std::vector<Byte_Span>& drawn,
                    std::string& error);

// The template's head, then `between` (bytes of the program's own, no
// span of `drawn`), then its foot, appended to `out`: a template without
// a row, CHART.TPL's. @TITLE@ shows `title`. False, with `error` naming the
// file, when it would take more than Table_Bytes_Limit bytes: then nothing
// is to be written.
bool Template_Around(const Sysop_Template& t, const Tops& tops, const std::string& title,
                     const std::string& between, const std::string& board, std::string& out,
                     std::vector<Byte_Span>& drawn, std::string& error);
