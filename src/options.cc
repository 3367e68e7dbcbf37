/*
 * Turns the command line into a Program_Options and puts together the usage and version texts.
 * Parse_Arguments walks the words twice: the first walk only looks for a word that no option
 * accounts for, the second fills in the result and finds repeats and clashes. Both walks hand each
 * word to Parse_Output_Argument, which moves the position past any name it takes. Usage joins the
 * fixed pieces of text with the lines that describe the output options.
 */
#include "options.h"

#include <string_view>

#include "output_arguments.h"
#include "table_names.h"
#include "version.h"

// After the formats on the usage line.
const char Usage_Text[] =
    "\n"
    "                [--templates DIR] [--board NAME]\n"
    "       quintaro --help | --version\n"
    "\n"
    "Reads QUINTARO.CFG (written with the defaults when there is none) and the\n"
    "users file it names, both in the current directory, and writes the\n"
    "bulletins ";
// After each mode's bulletins.
const char Usage_Text_Middle[] =
    " there.\n"
    "The users file is only read. Warnings about QUINTARO.CFG go to standard\n"
    "error. Exit status 0 after a complete run, 1 after any stop, 2 for an\n"
    "argument it does not know.\n"
    "\n"
    "  --check    read everything as a run would, write no file, and print the\n"
    "             warnings and what a run would do; status 0 if it would\n"
    "             complete, 1 if it would stop, 3 if it would complete with\n"
    "             warnings\n"
    "  --strict   run, unless QUINTARO.CFG or the templates have mistakes:\n"
    "             then write nothing, status 1\n";
const char Usage_Text_After[] =
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "The manual: man quintaro.\n";

// The extern declaration in options.h gives this constant external linkage; a namespace-scope
// const without one would be private to this source.
const std::string Version_Line = std::string("quintaro ") + Version_Text + "\n";

Program_Options Parse_Arguments(int argc, const char* const* argv) {
  Program_Options o;
  auto wrong = [&](const std::string& why) {
    // A mistyped option must never run for real.
    o.action = Program_Action::Usage_Error;
    o.error = why;
    // The copy returned still holds the options taken before the mistake, so a caller has to look
    // at `action` first.
    return o;
  };
  auto help = [](std::string_view a) { return a == "--help" || a == "-h"; };
  auto version = [](std::string_view a) { return a == "--version" || a == "-V"; };
  // A word no option has is named first, whatever stands beside it.
  for (int k = 1; k < argc; ++k) {
    std::string_view a = argv[k];
    if (help(a) || version(a) || a == "--check" || a == "--strict") continue;
    // A fresh set for each word keeps repeats from showing in this walk: in `--board A --board B
    // x` both boards are taken and x is the word reported.
    Output_Options any;
    std::string error;
    int at = k;
    Output_Argument found = Parse_Output_Argument(argc, argv, at, any, false, error);
    // One given wrong is named by the pass below.
    if (found == Output_Argument::Wrong) break;
    if (found == Output_Argument::Taken) {
      // `at` now stands on the option's name if it has one, so that name is not judged as a word
      // of its own.
      k = at;
      continue;
    }
    return wrong("unknown argument '" + std::string(a) + "'");
  }
  for (int k = 1; k < argc; ++k) {
    std::string_view a = argv[k];
    std::string error;
    // Here k and o.outputs are passed themselves, so names are skipped and a second --board meets
    // the first one's name and comes back Wrong.
    switch (Parse_Output_Argument(argc, argv, k, o.outputs, false, error)) {
      case Output_Argument::Taken:
        continue;
      case Output_Argument::Wrong:
        return wrong(error);
      case Output_Argument::Not_One:
        break;
    }
    // Help and version count only when they stand alone; in `--help --check` the first word falls
    // through to the last branch and is reported as unknown.
    if (argc == 2 && help(a)) {
      o.action = Program_Action::Help;
    } else if (argc == 2 && version(a)) {
      o.action = Program_Action::Version;
    } else if (a == "--check" && o.action == Program_Action::Run && !o.strict) {
      o.action = Program_Action::Check;
    } else if (a == "--strict" && o.action == Program_Action::Run && !o.strict) {
      o.strict = true;
    } else if ((a == "--check" && o.strict) ||
               (a == "--strict" && o.action == Program_Action::Check)) {
      // The option already taken is named first: `--strict --check` gives "--strict and --check do
      // not go together".
      return wrong(std::string(o.strict ? "--strict" : "--check") + " and " + std::string(a) +
                   " do not go together");
    } else if (a == "--check" || a == "--strict") {
      return wrong(std::string(a) + " given twice");
    } else {
      return wrong("unknown argument '" + std::string(a) + "'");
    }
  }
  return o;
}

// The output options' lines stand before --help's.
std::string Usage() {
  // Output_Synopsis returns a std::string, which lets the character arrays after it be joined with
  // +; two arrays side by side would not compile. The false must match the one given to
  // Parse_Output_Argument, or the text and the parser would disagree on the options.
  return "usage: quintaro [--check | --strict] " + Output_Synopsis(false) + Usage_Text +
         Together_Bulletin("TOP") + " (all " + Table_Count_Word() + " tables) or " +
         Bulletin_Range("TOP") + " (SEPARATE mode)" + Usage_Text_Middle + Output_Usage(false) +
         Usage_Text_After;
}
