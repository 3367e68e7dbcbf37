// How many threads to spread the reading and ranking of a users file over:
// the cores this process may run on (its affinity, not the machine's count),
// at most four, and one for a board small enough that starting threads
// would cost more than they save.
#pragma once

#include <sched.h>

#include <cstdint>

inline int Worker_Threads(int64_t records) {
  if (records < (1 << 17)) return 1;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n < 1 ? 1 : (n > 4 ? 4 : n);
}
