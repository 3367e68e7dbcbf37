// The texts of a table that every format shows alike.
#pragma once

#include <string>
#include <string_view>

#include "table_rows.h"

// "Top 20 Cities - Sorted by Calls", or a period table's own title, in
// UTF-8.
std::string Table_Title(const Table_Rows& table);
// A text of the users file up to its NUL, without the blanks that fill its
// field: code page 437 bytes.
std::string_view Field_Text(std::string_view field);
// A user's text as a caller's terminal may be sent it: each control byte
// but the line feed (0x01 to 0x1F, and 0x7F) as '?', one for one, so that
// no name clears the caller's screen, ends the file for a DOS reader (SUB)
// or draws over the frame (a lone CR, a backspace). For the "@X" bulletins
// and what is drawn from them; the formats beside them escape their own.
std::string Terminal_Text(std::string_view text);
// A text of the users file as the formats beside the bulletin show it:
// each code page 437 byte as its character in UTF-8, the trailing blanks
// gone.
std::string Shown_Text(std::string_view cp437);
// A city's share of the calls with the bulletin's two decimals: "6.77".
std::string Percent_Text(const City_Row& city);
// A period table's row's movement since the previous period, in plain
// ASCII: "+3" (three places higher), "-1", "=", "NEW" (not in the previous
// table); empty when there is no previous table.
std::string Movement_Text(const Table_Rows& table, size_t row);
// "2026-12-23".
std::string Iso_Date(const Bulletin_Date& date);
