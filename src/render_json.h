// The tables as one JSON document (UTF-8), for the board's web site and
// its bots: the program that wrote it and when, the board's name, the
// date, the users file's record count, and each table's kind, title and
// rows; a period run's document has each period's. doc/quintaro.schema.json
// is its shape.
#pragma once

#include <string>
#include <vector>

#include "platform.h"
#include "table_rows.h"

// False in a build without the JSON library: --json is refused.
extern const bool Json_Built;

// `board` is --board's name, none (null in the document) when not given;
// `generated` the moment the document is written.
std::string Render_Json(const std::vector<Tops>& sets, const std::string& board,
                        const Local_Time& generated);
