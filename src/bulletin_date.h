// The date a run's tables are of, as the bulletins show it.
#pragma once

struct Bulletin_Date {
  int da_mon;   // 1 to 12
  int da_day;   // 1 to 31
  int da_year;  // four digits
};
