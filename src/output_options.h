// The formats besides the bulletins, as both programs take them on their
// command lines: each names where it writes.
#pragma once

#include <string>

struct Output_Options {
  bool ansi = false;  // NAMEn.ANS beside each bulletin NAMEn
  std::string json;   // the JSON document's file, or none
  std::string html;   // the web page's
};

enum class Output_Argument { Not_One, Taken, Wrong };

// Takes argv[k] (and the file after it, moving k on) when it is --ansi,
// --json FILE or --html FILE; Wrong, with `error` saying why, for one
// given twice or without its file.
Output_Argument Parse_Output_Argument(int argc, const char* const* argv, int& k, Output_Options& o,
                                      std::string& error);

// The options' lines in a usage text.
extern const char Output_Usage_Text[];
