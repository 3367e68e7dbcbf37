// How many cores this process may run on (its affinity, not the machine's
// count), for spreading the reading and ranking of a large users file.
#pragma once

#include <sched.h>

inline int Usable_Cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}
