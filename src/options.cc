#include "options.h"

#include <string_view>

const char Usage_Text[] =
    "usage: quintaro [--check | --help | --version]\n"
    "\n"
    "Reads QUINTARO.CFG (written with the defaults when there is none) and the\n"
    "users file it names, both in the current directory, and writes the\n"
    "bulletins TOP1 (all four tables) or TOP1 to TOP4 (SEPARATE mode) there.\n"
    "The users file is only read. Warnings about QUINTARO.CFG go to standard\n"
    "error. Exit status 0 after a complete run, 1 after any stop.\n"
    "\n"
    "  --check    read everything as a run would, write no file, and print the\n"
    "             warnings and what a run would do; status 1 if it would stop\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Any other arguments are ignored. The manual: man quintaro.\n";

const char Version_Line[] = "quintaro 1.4\n";

Program_Action Parse_Arguments(int argc, const char* const* argv) {
  if (argc != 2) return Program_Action::Run;
  std::string_view a = argv[1];
  if (a == "--help" || a == "-h") return Program_Action::Help;
  if (a == "--version" || a == "-V") return Program_Action::Version;
  if (a == "--check") return Program_Action::Check;
  return Program_Action::Run;
}
