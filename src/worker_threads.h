// How many threads to spread the reading and ranking of a users file over:
// the cores this process may run on, at most eight, and one for a board
// small enough that starting threads would cost more than they save. On 15
// cores, 1,000,000 records took 49 ms on four threads, 42 on six, 39 on
// eight and 39 on twelve (reading the file with cat: 76 ms); 5,000,000
// took 181 ms on four and 132 on eight.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform.h"

inline int Worker_Threads(int64_t records) {
  if (records < (1 << 17)) return 1;
  return std::clamp(Available_Cores(), 1, 8);
}
