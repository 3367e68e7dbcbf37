// Memory that runs out anywhere in a night of quintaro-period on a board
// large enough for threads: a stop with its message, the history and every
// bulletin as they were, or the whole night; never a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "civil_date.h"
#include "period_helpers.h"
#include "test_dir.h"

namespace {

// A board of `records` with last night recorded for `periods`, and
// tonight's users file written: the arguments that record tonight.
std::vector<std::string> Tonight_After_Last_Night(const Test_Dir& dir, int64_t records,
                                                  std::vector<std::string> periods) {
  Write_Period_Config(dir, 20, 10);
  Board_Options board;
  board.records = records;
  EXPECT_TRUE(Write_Board(In(dir, "USERS"), board));
  const int64_t today = Machine_Today();
  std::vector<std::string> last_night = periods;
  for (const std::string& a : {std::string("--date"), Iso_Text(today - 1)}) last_night.push_back(a);
  EXPECT_EQ(Run_Period(dir, last_night).status, 0);
  board.nights = 1;
  EXPECT_TRUE(Write_Board(In(dir, "USERS"), board));
  for (const std::string& a : {std::string("--date"), Iso_Text(today)}) periods.push_back(a);
  return periods;
}

// Fails, in turn, each allocation of a run on a board of `records` that
// `chosen` picks from the count the run makes: a stop leaves the history
// and every period's file as last night left them, and no file behind; a
// run not stopped made no more allocations than that.
void Sweep_Period_Night(int64_t records, const std::vector<std::string>& periods, size_t files,
                        const std::function<std::vector<int64_t>(int64_t made)>& chosen) {
  Test_Dir dir = Make_Test_Dir();
  const std::vector<std::string> arguments = Tonight_After_Last_Night(dir, records, periods);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string history = Read_File(In(dir, "QUINTARO.DB"));
  const std::vector<std::string> listing = Directory_Listing(dir);
  std::vector<std::string> names, last_night;
  for (const std::string& name : listing)
    if (name.starts_with("WEEK") || name.starts_with("MONTH")) {
      names.push_back(name);
      last_night.push_back(Read_File(In(dir, name)));
    }
  ASSERT_EQ(names.size(), files);
  Program_Result counted =
      Run_Failing_Allocation(dir, QUINTARO_PERIOD_HOOKED_BINARY, arguments, int64_t{1} << 62);
  ASSERT_EQ(counted.status, 0) << counted.output;
  const int64_t made = Allocations_Made(counted);
  ASSERT_GT(made, 300) << counted.errors;
  int stops = 0;
  for (int64_t n : chosen(made)) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(made));
    Write_File(In(dir, "QUINTARO.DB"), history);
    for (size_t k = 0; k < names.size(); ++k) Write_File(In(dir, names[k]), last_night[k]);
    Program_Result r = Run_Failing_Allocation(dir, QUINTARO_PERIOD_HOOKED_BINARY, arguments, n);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << r.output << r.errors;
    if (r.status == 1) {
      ++stops;
      EXPECT_TRUE(r.output.ends_with("Insufficient Main Memory!") ||
                  r.output.ends_with("Insufficient main memory!"))
          << r.output;
      EXPECT_TRUE(Read_File(In(dir, "QUINTARO.DB")) == history);
      for (size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(Read_File(In(dir, names[k])), last_night[k]) << names[k];
    } else {
      // Done without, or after the end of a run that made fewer.
      int64_t run_made = Allocations_Made(r);
      EXPECT_TRUE(run_made == -1 || run_made <= n) << run_made;
    }
    EXPECT_EQ(Directory_Listing(dir), listing);
  }
  EXPECT_GT(stops, 0);
  Remove_Test_Dir(dir);
}

// One allocation at random in each of `count` equal stretches of `made`.
std::vector<int64_t> One_In_Each_Stretch(int64_t made, int64_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<int64_t> chosen;
  for (int64_t s = 0; s < count; ++s) {
    const int64_t first = made * s / count, end = made * (s + 1) / count;
    if (end > first)
      chosen.push_back(first + static_cast<int64_t>(random() % static_cast<uint64_t>(end - first)));
  }
  return chosen;
}

// Too many allocations to fail each in turn on a board large enough for
// threads: one in each of 120 stretches of them.
TEST(PeriodMemory, RunningOutAnywhereLeavesTheNightBeforeOrTheWholeNight) {
  // LeakSanitizer takes what a stopped run still holds as it exits for leaks.
  if (QUINTARO_SANITIZED) GTEST_SKIP() << "a sanitizer build reports a stopped run's memory";
  Sweep_Period_Night(140000, {"week"}, 4,
                     [](int64_t made) { return One_In_Each_Stretch(made, 120, 3); });
}

// The last allocations of a night, from putting the bulletins in place
// on, each failed in turn (their count moves a little from run to run: a
// window of them): never a night half recorded, or bulletins of tonight
// over a night not recorded, or a file left behind.
TEST(PeriodMemory, RunningOutWhileThePeriodsArePutInPlace) {
  if (QUINTARO_SANITIZED) GTEST_SKIP() << "a sanitizer build reports a stopped run's memory";
  Sweep_Period_Night(300, {"week", "month"}, 8, [](int64_t made) {
    std::vector<int64_t> last;
    for (int64_t n = made - 300; n < made; ++n) last.push_back(n);
    return last;
  });
}

// A night that draws its charts, its nightly cache made as it goes: one
// allocation at random in each of 400 stretches of them, from the first.
TEST(PeriodMemory, RunningOutWhileTheNightsAreCharted) {
  if (QUINTARO_SANITIZED) GTEST_SKIP() << "a sanitizer build reports a stopped run's memory";
  Sweep_Period_Night(300, {"week", "month", "--charts", "--ansi"}, 20,
                     [](int64_t made) { return One_In_Each_Stretch(made, 400, 5); });
}

}  // namespace
