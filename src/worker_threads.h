// How many threads to spread the reading and ranking of a users file over:
// the cores this process may run on, at most four, and one for a board
// small enough that starting threads would cost more than they save.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform.h"

inline int Worker_Threads(int64_t records) {
  if (records < (1 << 17)) return 1;
  return std::clamp(Available_Cores(), 1, 4);
}
