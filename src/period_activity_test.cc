/*
 * Checks the subtraction of one count, then the first day and label that each kind of period gives
 * for chosen nights. The second test goes through Rules_Of, so it also covers the choice of a
 * kind's entry in the table.
 */
#include "period_activity.h"
#include "period_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(PeriodActivity, TonightLessBaselineNeverBelowZero) {
  struct Case {
    int16_t tonight, baseline;
    int32_t activity;
  } cases[] = {
      {10, 4, 6},     {4, 4, 0},         {0, 0, 0},
      {3, 40, 3},                                     // the count was reset: tonight's calls since
      {0, 40, 0},     {32767, 0, 32767}, {-5, 3, 0},  // a wrapped count is no activity
      {7, -30000, 7},                                 // nor a wrapped baseline
  };
  for (const Case& c : cases)
    EXPECT_EQ(Count_Activity(c.tonight, c.baseline), c.activity) << c.tonight << " " << c.baseline;
}

TEST(PeriodActivity, FirstDaysAndLabels) {
  auto day = [](int y, int m, int d) { return Day_Number({y, m, d}); };
  // week and sunday_week keep the default kind, which has to be Week for their expected labels to
  // hold.
  Period_Spec week, sunday_week, month, days1, days30;
  sunday_week.week_from_sunday = true;
  month.kind = Period_Kind::Month;
  days1.kind = days30.kind = Period_Kind::Days;
  days1.days = 1;
  days30.days = 30;
  struct Case {
    // A reference to one of the specs above, which therefore have to be set up before the table
    // and outlive it.
    const Period_Spec& o;
    int64_t tonight, first;
    const char* label;
  } cases[] = {
      {week, day(2026, 12, 21), day(2026, 12, 21), "This Week"},         // a Monday
      {week, day(2026, 12, 27), day(2026, 12, 21), "This Week"},         // the Sunday after
      {week, day(2027, 1, 2), day(2026, 12, 28), "This Week"},           // across the year
      {sunday_week, day(2026, 12, 27), day(2026, 12, 27), "This Week"},  // a Sunday
      {sunday_week, day(2026, 12, 26), day(2026, 12, 20), "This Week"},  // the Saturday after
      {sunday_week, day(2026, 12, 21), day(2026, 12, 20), "This Week"},
      {month, day(2026, 12, 1), day(2026, 12, 1), "This Month"},
      {month, day(2024, 2, 29), day(2024, 2, 1), "This Month"},
      {days1, day(2026, 3, 1), day(2026, 3, 1), "Last Day"},
      {days30, day(2026, 3, 1), day(2026, 1, 31), "Last 30 Days"},
  };
  // For days30 on 1 March 2026 the start is 29 days back: 28 reach 1 February and one more 31
  // January.
  for (const Case& c : cases) {
    EXPECT_EQ(Rules_Of(c.o).first_day(c.o, c.tonight), c.first) << Iso_Text(c.tonight);
    EXPECT_EQ(Rules_Of(c.o).label(c.o), c.label);
  }
}

}  // namespace
