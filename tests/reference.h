// quintaro's lifetime run read a second time, from its manual and its
// bulletins, sharing no code with the program: its own reading of
// QUINTARO.CFG and of the users file, its own sort, tables and frames. Slow
// and plain; the program must give the same bytes.
#pragma once

#include <functional>
#include <string>

#include "test_dir.h"

struct Reference_Result {
  int status;  // 0 after a complete run, 1 after a stop
  std::string console;
};

// Runs in `dir` (which holds the users file, and QUINTARO.CFG unless the
// defaults are to be written) and writes its bulletins there.
Reference_Result Reference_Run(const std::string& dir);

// The program in `fast` and the reference in `reference`, each directory
// set up alike by `set_up` first; run again when the date changed
// meanwhile, so that both show one date.
struct Both_Runs {
  Program_Result program;
  Reference_Result reference;
};
Both_Runs Run_Both(const Test_Dir& fast, const Test_Dir& reference,
                   const std::function<void(const Test_Dir&)>& set_up);
