// A period's activity: tonight's counts less those at the period's start.
#pragma once

#include <cstdint>
#include <string>

#include "civil_date.h"
#include "period_options.h"
#include "rankings.h"
#include "user_counts.h"


// The activity of one count: tonight's less the baseline's, or tonight's
// when it went down (the count was reset), never below 0. A negative count
// (a field that wrapped) counts as 0.
int32_t Count_Activity(int16_t tonight, int16_t baseline);
User_Counts Activity(const User_Counts& tonight, const User_Counts& baseline);

// The count the table in Rankings[ranking] ranks.
inline int16_t Period_Count(const User_Counts& counts, int ranking) {
  return counts.count[Count_Column(ranking)];
}

// The period's first day: Monday (or Sunday) for a week, the 1st for a
// month, N - 1 days before tonight for the last N days.
int64_t Period_First_Day(const Period_Spec& o, int64_t tonight);
// The first day of the period of the same kind just before the one that
// begins on `first_day`: the week before, the calendar month before, the
// N days before.
int64_t Previous_First_Day(const Period_Spec& o, int64_t first_day);
// "This Week", "This Month", "Last N Days".
std::string Period_Label(const Period_Spec& o);
