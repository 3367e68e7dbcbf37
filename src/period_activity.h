// A period's activity: tonight's counts less those at the period's start.
#pragma once

#include <cstdint>
#include <string>

#include "civil_date.h"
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
