// What a sysop gets wrong in QUINTARO.CFG, found as it is read: each
// problem as one line of the form
//   QUINTARO.CFG:LINE: what was read: what it does: how to fix it
// The run goes on exactly as without them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config.h"

std::vector<std::string> Config_Warnings(const Config& config);
// A users file of `length` bytes that holds part of a record, or none.
std::vector<std::string> Users_File_Warnings(const Config& config, int64_t length);

// A colour code as a person reads it: "@X1F (white on blue)".
std::string Readable_Code(const char* code);
