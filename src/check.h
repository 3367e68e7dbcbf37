// What `quintaro --check` prints after reading everything as a run would:
// the warnings, then what a run would do, or the message it would stop with.
#pragma once

#include <string>

#include "run.h"

std::string Check_Summary(const Run_Report& report, int status);
