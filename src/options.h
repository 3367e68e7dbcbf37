// The command line: no arguments for the run itself, or one of these.
#pragma once

#include <string>

#include "output_options.h"

enum class Program_Action { Run, Check, Help, Version, Usage_Error };

struct Program_Options {
  Program_Action action = Program_Action::Run;
  // A configuration warning stops the run before anything is written.
  bool strict = false;
  Output_Options outputs;
  // For Usage_Error: what is wrong ("unknown argument '-x'").
  std::string error;
};

Program_Options Parse_Arguments(int argc, const char* const* argv);

// The usage text with the output options' lines.
std::string Usage();
extern const std::string Version_Line;
