// The command line: no arguments for the run itself, or one of these.
#pragma once

#include <string>

enum class Program_Action { Run, Check, Help, Version, Usage_Error };

struct Program_Options {
  Program_Action action = Program_Action::Run;
  // A configuration warning stops the run before anything is written.
  bool strict = false;
  std::string unknown;  // for Usage_Error: the argument not understood
};

Program_Options Parse_Arguments(int argc, const char* const* argv);

extern const char Usage_Text[];
extern const char Version_Line[];
