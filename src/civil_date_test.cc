/*
 * Checks the date conversions against fixed day numbers and by round trips, then the parser's
 * limits and both text forms.
 */
#include "civil_date.h"

#include <gtest/gtest.h>

namespace {

TEST(CivilDate, DayNumbersAndWeekdays) {
  struct Case {
    Civil_Date date;
    int64_t number;
    int weekday;  // 0 Monday
  } cases[] = {
      {{1970, 1, 1}, 0, 3},     {{1980, 1, 1}, 3652, 1},      {{2000, 2, 29}, 11016, 1},
      {{2000, 3, 1}, 11017, 2}, {{2026, 12, 21}, 20808, 0},   {{2026, 12, 27}, 20814, 6},
      {{2100, 3, 1}, 47541, 0}, {{9999, 12, 31}, 2932896, 4},
  };
  // Each row is tested in both directions, so two errors that cancel out in a round trip still
  // show against the fixed number.
  for (const Case& c : cases) {
    EXPECT_EQ(Day_Number(c.date), c.number) << c.date.year << "-" << c.date.month;
    Civil_Date back = From_Day_Number(c.number);
    EXPECT_EQ(back.year, c.date.year);
    EXPECT_EQ(back.month, c.date.month);
    EXPECT_EQ(back.day, c.date.day);
    EXPECT_EQ(Weekday(c.number), c.weekday);
  }
  // Every day of four centuries comes back as itself, one after another.
  for (int64_t n = Day_Number({1980, 1, 1}); n < Day_Number({2380, 1, 1}); ++n)
    ASSERT_EQ(Day_Number(From_Day_Number(n)), n);
}

TEST(CivilDate, OnlyRealDatesParse) {
  const char* good[] = {"1980-01-01", "2024-02-29", "2026-12-31", "9999-12-31"};
  // 1979-12-31 lies one day before the earliest accepted date, and 2100 is no leap year although 4
  // divides it. The others have impossible days or months, wrong separators, wrong lengths or
  // letters.
  const char* bad[] = {"1979-12-31", "2026-02-29",  "2100-02-29", "2026-13-01",
                       "2026-00-10", "2026-04-31",  "2026-4-01",  "2026/04/01",
                       "20260401",   "2026-04-01x", "",           "abcd-ef-gh"};
  Civil_Date d;
  for (const char* t : good) EXPECT_TRUE(Parse_Iso_Date(t, d)) << t;
  for (const char* t : bad) EXPECT_FALSE(Parse_Iso_Date(t, d)) << t;
  // Parsed again because d still holds 9999-12-31, the last good date: failed parses leave it
  // alone.
  ASSERT_TRUE(Parse_Iso_Date("2024-02-29", d));
  EXPECT_EQ(Iso_Text(Day_Number(d)), "2024-02-29");
  EXPECT_EQ(Us_Text(Day_Number(d)), "02/29/2024");
}

}  // namespace
