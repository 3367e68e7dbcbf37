// What `quintaro-period --check` prints after reading everything as a run
// would: the warnings, then what a run would do, or the message it would
// stop with.
#pragma once

#include <string>

#include "period_run.h"

std::string Period_Check_Summary(const Period_Report& report, int status);
