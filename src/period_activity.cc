#include "period_activity.h"

#include <algorithm>

#include "users_file.h"

int32_t Count_Activity(int16_t tonight, int16_t baseline) {
  int32_t t = std::max<int32_t>(tonight, 0), b = std::max<int32_t>(baseline, 0);
  return t >= b ? t - b : t;
}

User_Counts Activity(const User_Counts& tonight, const User_Counts& baseline) {
  return User_Counts{static_cast<int16_t>(Count_Activity(tonight.times_on, baseline.times_on)),
                     static_cast<int16_t>(Count_Activity(tonight.uploads, baseline.uploads)),
                     static_cast<int16_t>(Count_Activity(tonight.downloads, baseline.downloads))};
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

int16_t Period_Count(const User_Counts& counts, int offset) {
  switch (offset) {
    case TimesOnOffset:
      return counts.times_on;
    case UploadsOffset:
      return counts.uploads;
    case DownloadsOffset:
      return counts.downloads;
  }
  return 0;
}
