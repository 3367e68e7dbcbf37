#include "period_activity.h"

#include <algorithm>

int32_t Count_Activity(int16_t tonight, int16_t baseline) {
  int32_t t = std::max<int32_t>(tonight, 0), b = std::max<int32_t>(baseline, 0);
  return t >= b ? t - b : t;
}

User_Counts Activity(const User_Counts& tonight, const User_Counts& baseline) {
  User_Counts a;
  for (int c = 0; c < Count_Columns; ++c)
    a.count[c] = static_cast<int16_t>(Count_Activity(tonight.count[c], baseline.count[c]));
  return a;
}

int64_t Period_First_Day(const Period_Spec& o, int64_t tonight) {
  switch (o.kind) {
    case Period_Kind::Week:
      return tonight - (Weekday(tonight) + (o.week_from_sunday ? 1 : 0)) % 7;
    case Period_Kind::Month:
      return tonight - (From_Day_Number(tonight).day - 1);
    case Period_Kind::Days:
      break;
  }
  return tonight - (o.days - 1);
}

int64_t Previous_First_Day(const Period_Spec& o, int64_t first_day) {
  switch (o.kind) {
    case Period_Kind::Week:
      return first_day - 7;
    case Period_Kind::Month:
      return Period_First_Day(o, first_day - 1);
    case Period_Kind::Days:
      break;
  }
  return first_day - o.days;
}

std::string Period_Label(const Period_Spec& o) {
  switch (o.kind) {
    case Period_Kind::Week:
      return "This Week";
    case Period_Kind::Month:
      return "This Month";
    case Period_Kind::Days:
      break;
  }
  return o.days == 1 ? "Last Day" : "Last " + std::to_string(o.days) + " Days";
}
