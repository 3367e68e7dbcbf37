// The command line: the program ignores its arguments, except one of these
// given alone.
#pragma once

enum class Program_Action { Run, Check, Help, Version };

Program_Action Parse_Arguments(int argc, const char* const* argv);

extern const char Usage_Text[];
extern const char Version_Line[];
