/*
 * Makes thread starts fail through the shared Faults while Run_Workers runs, and counts how often
 * each part ran.
 */
#include "platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Whichever thread cannot be started, its part still runs, once, here.
TEST(Workers, APartWhoseThreadCannotStartRunsOnThisThread) {
  for (int count : {1, 3, 4}) {
    for (int failing = -1; failing < count; ++failing) {
      SCOPED_TRACE(std::to_string(count) + " parts, start " + std::to_string(failing) + " fails");
      std::vector<std::atomic<int>> ran(static_cast<size_t>(count));
      Faults.thread_start_fails = failing;
      Run_Workers(count, [&](int k) { ++ran[static_cast<size_t>(k)]; });
      // With count 1, Run_Workers starts no thread and never consults the fault, so it is cleared
      // here.
      Faults.thread_start_fails = -1;
      for (const std::atomic<int>& n : ran) EXPECT_EQ(n, 1);
    }
  }
}

}  // namespace
