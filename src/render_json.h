// The tables as one JSON document (UTF-8), for the board's web site and
// its bots: the date, the users file's record count, and each table's
// kind, title and rows; a period run's document has each period's.
#pragma once

#include <string>
#include <vector>

#include "table_rows.h"

// False in a build without the JSON library: --json is refused.
extern const bool Json_Built;

std::string Render_Json(const std::vector<Tops>& sets);
