/*
 * Converts between calendar dates, day numbers and text. Parsing checks a date by sending it
 * through both conversions, and the text writers start from a day number, so Day_Number and
 * From_Day_Number must stay exact inverses.
 */
#include "civil_date.h"

#include <cstdio>

// After Howard Hinnant's days_from_civil and civil_from_days: eras of 400
// years, with March as the first month so that the leap day ends a year.
int64_t Day_Number(const Civil_Date& d) {
  int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted first to round down; yoe then
  // stays within 0 to 399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Civil_Date From_Day_Number(int64_t n) {
  n += 719468;
  int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  int64_t doe = n - era * 146097;
  // Takes out the leap days before dividing by 365. On an era's last day, doe 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would give 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return Civil_Date{year, month, day};
}

int Weekday(int64_t n) {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((n % 7) + 7 + 3) % 7);
}

bool Parse_Iso_Date(const std::string& text, Civil_Date& d) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t k : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[k] < '0' || text[k] > '9') return false;
  auto number = [&text](size_t at, size_t digits) {
    int v = 0;
    for (size_t k = at; k < at + digits; ++k) v = v * 10 + (text[k] - '0');
    return v;
  };
  Civil_Date c{number(0, 4), number(5, 2), number(8, 2)};
  if (c.year < 1980 || c.month < 1 || c.month > 12 || c.day < 1) return false;
  // An impossible day rolls over in the round trip: 2026-02-29 returns as 2026-03-01 and is
  // refused. The caller's d is written only on success.
  Civil_Date back = From_Day_Number(Day_Number(c));
  if (back.year != c.year || back.month != c.month || back.day != c.day) return false;
  d = c;
  return true;
}

std::string Iso_Text(int64_t n) {
  Civil_Date d = From_Day_Number(n);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string Us_Text(int64_t n) {
  Civil_Date d = From_Day_Number(n);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.month, d.day, d.year);
  return text;
}
