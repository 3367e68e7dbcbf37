// What both programs write as their command lines say: the formats besides
// the bulletins (file_formats.h), each naming where it writes, and the
// sysop's own drawings of the tables.
#pragma once

#include <map>
#include <string>

struct Output_Options {
  // Each format asked for, by its place in Formats[], with the file its
  // option names (none for a format whose files are named from the
  // bulletins').
  std::map<int, std::string> formats;
  std::string templates;  // the directory of the tables' templates, or none
  // The board's name, for the formats that name it (printable ASCII, the
  // same bytes in code page 437 and UTF-8); none when not given.
  std::string board;
};
