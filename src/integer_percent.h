// The percentages of percent.h carried out on integers: each division and
// multiplication rounded to nearest in a 64-bit significand, as extended
// precision hardware rounds them, for the systems whose long double is
// another format.
#pragma once

#include <cstdint>

int Integer_Progress_Percent(int64_t counter, int64_t divisor);
float Integer_Share_Percent(int64_t part, int64_t whole);
