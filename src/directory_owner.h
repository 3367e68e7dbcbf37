// A run the superuser starts in a directory of another account's goes on
// as that account: the names it may write there, and the switch.
#pragma once

#include <string>
#include <vector>

#include "output_options.h"

// The names in the current directory a run may write, as its command line
// gives them: each set's bulletins (all of them, whatever the mode the
// configuration gives), their ANSI screens, the JSON document and the web
// page where they are names in this directory, QUINTARO.CFG and, with
// `history`, the history and its journals.
std::vector<std::string> Written_Entries(const std::vector<std::string>& bases,
                                         const Output_Options& outputs, bool history);

// Takes the directory owner's account where the run is the superuser's
// (Become_Directory_Owner), saying so on standard error with each file it
// left to root; false after saying why the run cannot go on.
bool Run_As_Directory_Owner(const std::string& program, const std::vector<std::string>& entries);
