// The JSON documents the programs write, as the tests read them back: each
// checked against doc/quintaro.schema.json, the shape the package ships,
// by tests/json_schema_check.py.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Whether this build checks documents (a Python with jsonschema was found).
bool Schema_Check_Built();

// What the schema finds wrong with the document, one fault a line naming
// where it is; empty when it is valid. A check that could not be made is a
// fault too.
std::string Schema_Faults(const std::string& document);

// The document parsed, once the schema has accepted it: otherwise the test
// fails with each fault.
nlohmann::json Checked_Json(const std::string& document);
