// The progress indicator's cost per step, redirected output: every
// indicator text of a 5,000,000-step phase written to /dev/null.
#include <fcntl.h>

#include <chrono>
#include <cstdio>

#include "console.h"

int main() {
  int fd = open("/dev/null", O_WRONLY);
  if (fd < 0) return 1;
  const int64_t steps = 5000000;
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    Console console = Open_Console(File_Handle{fd}, false);
    auto start = std::chrono::steady_clock::now();
    Progress_Phase phase = Start_Phase(steps - 1);
    Show_Progress_Steps(console, phase, 0, steps);
    Flush_Console(console);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < best) best = ms;
  }
  std::printf("progress indicator: %lld steps in %.2f ms, %.2f ns per step\n",
              static_cast<long long>(steps), best, best * 1e6 / steps);
  return 0;
}
