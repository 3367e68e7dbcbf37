// Calendar dates as day numbers, so that a period's first day and the nights
// before it are plain arithmetic. Proleptic Gregorian, days since 1970-01-01.
#pragma once

#include <cstdint>
#include <string>

struct Civil_Date {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

int64_t Day_Number(const Civil_Date& d);
Civil_Date From_Day_Number(int64_t n);
// 0 for Monday .. 6 for Sunday.
int Weekday(int64_t n);
// YYYY-MM-DD, a real date from year 1980 to 9999; false otherwise.
bool Parse_Iso_Date(const std::string& text, Civil_Date& d);
// YYYY-MM-DD, as the history stores nights.
std::string Iso_Text(int64_t n);
// MM/DD/YYYY, as a bulletin shows a date.
std::string Us_Text(int64_t n);
