// The texts of a table that every format shows alike.
#pragma once

#include <string>

#include "table_rows.h"

// "Top 20 Cities - Sorted by Calls", or a period table's own title.
std::string Table_Title(const Table_Rows& table);
// "2026-12-23".
std::string Iso_Date(const Bulletin_Date& date);
