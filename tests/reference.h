// The run carried out step by step as the board's program always did it:
// a seek and a short read per field, every report reading the whole file
// again, whole-array sorts, one indicator call per step. Slow and plain; the
// program's fast path must give the same bytes.
#pragma once

#include <functional>
#include <string>

#include "test_dir.h"

struct Reference_Result {
  int status;
  std::string console;
};

// Runs in `dir` (which holds QUINTARO.CFG and the users file) and writes its
// bulletins there.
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
