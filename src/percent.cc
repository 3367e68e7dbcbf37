/*
 * Each function settles its path at compile time, so a platform runs either long double arithmetic
 * or the integer routines, never both.
 */
#include "percent.h"

#include <cfloat>

#include "integer_percent.h"

namespace {

constexpr bool Native_Extended = LDBL_MANT_DIG == 64;

}  // namespace

int Progress_Percent(int64_t counter, int64_t divisor) {
  if constexpr (!Native_Extended) return Integer_Progress_Percent(counter, divisor);
  if (divisor == 0) return 100;
  // volatile keeps the quotient a stored value of its own, so its rounding stays separate from the
  // product's.
  volatile long double q = static_cast<long double>(counter) / static_cast<long double>(divisor);
  volatile long double p = q * 100.0L;
  return static_cast<int>(p);
}

float Share_Percent(int64_t part, int64_t whole) {
  if constexpr (!Native_Extended) return Integer_Share_Percent(part, whole);
  if (whole == 0) return 0.0f;
  volatile long double q = static_cast<long double>(part) / static_cast<long double>(whole);
  volatile long double p = q * 100.0L;
  return static_cast<float>(p);
}
