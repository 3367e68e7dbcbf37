/*
 * Checks the percentages against fixed expected values, then compares the integer routines with
 * long double arithmetic written out again here. The fixed cases run on every platform, while the
 * comparison skips itself where long double has another significand.
 */
#include "percent.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

#include "integer_percent.h"

namespace {

TEST(Percent, ProgressTruncatesTheExtendedResult) {
  // 5/24 is 20.83 and gives 20, 998/999 is 99.89 and gives 99: the fraction is dropped, not
  // rounded.
  const std::tuple<int64_t, int64_t, int> cases[] = {
      {0, 1, 0},   {1, 1, 100}, {5, 24, 20}, {12, 24, 50},    {17, 24, 70},
      {3, 10, 30}, {7, 10, 70}, {0, 0, 100}, {999, 999, 100}, {998, 999, 99},
  };
  for (auto [c, d, p] : cases) {
    EXPECT_EQ(Progress_Percent(c, d), p) << c << "/" << d;
    EXPECT_EQ(Integer_Progress_Percent(c, d), p) << c << "/" << d;
  }
}

TEST(Percent, ShareOfCalls) {
  EXPECT_EQ(Share_Percent(5, 5), 100.0f);
  EXPECT_EQ(Share_Percent(0, 7), 0.0f);
  EXPECT_EQ(Share_Percent(3, 0), 0.0f);  // no calls at all: every share is 0
  EXPECT_EQ(Integer_Share_Percent(3, 0), 0.0f);
  EXPECT_EQ(Integer_Share_Percent(1, 3), 33.333332f);
  EXPECT_EQ(Integer_Share_Percent(-1, 4), -25.0f);
}

// The hardware's own extended precision, where it has it.
int Hardware_Progress(int64_t counter, int64_t divisor) {
  volatile long double q = static_cast<long double>(counter) / static_cast<long double>(divisor);
  volatile long double p = q * 100.0L;
  return static_cast<int>(p);
}

float Hardware_Share(int64_t part, int64_t whole) {
  volatile long double q = static_cast<long double>(part) / static_cast<long double>(whole);
  volatile long double p = q * 100.0L;
  return static_cast<float>(p);
}

// The integer path must give the hardware's digits wherever the hardware has
// the 64-bit-significand format, so boards without it print the same.
TEST(Percent, IntegerPathAgreesWithExtendedHardware) {
  if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the 64-bit-significand format";
  // Every fraction from 0 to 1 with a divisor up to 1500, about 1.1 million pairs.
  for (int64_t d = 1; d <= 1500; ++d)
    for (int64_t c = 0; c <= d; ++c)
      ASSERT_EQ(Integer_Progress_Percent(c, d), Hardware_Progress(c, d)) << c << "/" << d;
  // The seed is fixed, so a failing pair turns up again on the next run.
  std::mt19937_64 random(7);
  for (int k = 0; k < 2000000; ++k) {
    int shift = static_cast<int>(random() % 62);
    // Shifting by 1 to 62 bits spreads the wholes over small and very large magnitudes; the 1
    // added keeps a small one from being 0.
    int64_t whole = static_cast<int64_t>(random() >> (shift + 1)) + 1;
    int64_t part = static_cast<int64_t>(random() % static_cast<uint64_t>(whole + 1));
    // The signs flip independently, so a k divisible by 35 makes both negative.
    if (k % 5 == 0) part = -part;
    if (k % 7 == 0) whole = -whole;
    ASSERT_EQ(Integer_Share_Percent(part, whole), Hardware_Share(part, whole))
        << part << "/" << whole;
    int64_t d = whole < 0 ? -whole : whole;
    int64_t c = part < 0 ? -part : part;
    if (c > d) continue;
    ASSERT_EQ(Integer_Progress_Percent(c, d), Hardware_Progress(c, d)) << c << "/" << d;
  }
}

}  // namespace
