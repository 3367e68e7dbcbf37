// The bulletins as the board shows them: code page 437 lines with "@X"
// colour codes, each line ended CR LF.
#pragma once

#include <string>

#include "colors.h"
#include "table_rows.h"

// The header block: the date, the version, a blank line. A period's has
// its date centred in 79 columns.
std::string Bulletin_Header(const Color_Codes& c, const Bulletin_Date& today, bool period);

// One table, frame and rows. A period table has its own title centred in
// the frame, and one without rows says so in one line of the frame.
std::string Bulletin_Table(const Color_Codes& c, const Table_Rows& table);
