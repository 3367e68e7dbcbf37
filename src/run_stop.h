// The one way either program stops before it completes.
#pragma once

#include <string>

#include "console.h"
#include "run_files.h"
#include "users_file.h"

// What a run holds that a stop lets go of, leaving every file as it was.
struct Run_Held {
  Users_File users;
  Run_Files files;
};

// Lets go of what `held` holds, writes `message` on the console, keeps it
// in `kept` for the run's report (when there is memory for it), and gives
// `status`.
int Stop_Run(Console& console, Run_Held& held, std::string& kept, const std::string& message,
             int status);

// Memory that ran out before a run held anything or after it let go of
// everything (the command line, the directory's owner, a check's summary):
// the same message on standard output, status 1.
int Stop_Out_Of_Memory();
