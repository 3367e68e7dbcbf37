// The output options on both programs' command lines: each format's
// (file_formats.h), --templates and --board.
#pragma once

#include <string>

#include "output_options.h"

// The longest --board name.
constexpr size_t Board_Name_Limit = 60;

enum class Output_Argument { Not_One, Taken, Wrong };

// Takes argv[k] (and the name after it, moving k on) when it is a format's
// option (--ansi, --json FILE, --html FILE; --charts for a program that
// keeps nights, `nights`), --templates DIR or --board NAME; Wrong, with
// `error` saying why, for one given twice or without its name.
Output_Argument Parse_Output_Argument(int argc, const char* const* argv, int& k, Output_Options& o,
                                      bool nights, std::string& error);

// The options' lines in a usage text: each format's, then --templates with
// every table's template file (and CHART.TPL, with `nights`), and --board.
std::string Output_Usage(bool nights);
// The formats' options on a usage line: "[--ansi] [--json FILE] [--html
// FILE]".
std::string Output_Synopsis(bool nights);
