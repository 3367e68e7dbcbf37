// Percentages as the board's bulletins have always shown them: the division
// first, then the multiplication by 100, each rounded to nearest in extended
// precision (a 64-bit significand). Where long double is that format the
// hardware does it; elsewhere the same roundings are carried out on integers
// (integer_percent.h), so every platform prints the same digits.
#pragma once

#include <cstdint>

// trunc(ext(ext(counter / divisor) * 100)); a divisor of 0 gives 100.
int Progress_Percent(int64_t counter, int64_t divisor);
// float(ext(ext(part / whole) * 100)); a whole of 0 gives 0.
float Share_Percent(int64_t part, int64_t whole);
