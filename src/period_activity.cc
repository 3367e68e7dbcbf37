/*
 * Works out activity column by column, raising negative counts to 0 before testing for a reset.
 */
#include "period_activity.h"

#include <algorithm>

int32_t Count_Activity(int16_t tonight, int16_t baseline) {
  int32_t t = std::max<int32_t>(tonight, 0), b = std::max<int32_t>(baseline, 0);
  return t >= b ? t - b : t;
}

User_Counts Activity(const User_Counts& tonight, const User_Counts& baseline) {
  User_Counts a;
  // The cast loses nothing: an activity lies between 0 and 32767.
  for (int c = 0; c < Count_Columns; ++c)
    a.count[c] = static_cast<int16_t>(Count_Activity(tonight.count[c], baseline.count[c]));
  return a;
}
