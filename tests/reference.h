// The run carried out step by step as the board's program always did it:
// a seek and a short read per field, every report reading the whole file
// again, whole-array sorts, one indicator call per step. Slow and plain; the
// program's fast path must give the same bytes.
#pragma once

#include <string>

struct Reference_Result {
  int status;
  std::string console;
};

// Runs in `dir` (which holds QUINTARO.CFG and the users file) and writes its
// bulletins there.
Reference_Result Reference_Run(const std::string& dir);
