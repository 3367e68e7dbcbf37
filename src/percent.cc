#include "percent.h"

#include <cfloat>
#include <cmath>

namespace {

using u128 = unsigned __int128;

// value = (negative ? -1 : 1) * significand * 2^exponent; the significand is
// 0 or has its top bit set.
struct Extended {
  bool negative;
  uint64_t significand;
  int exponent;
};

int Bit_Length(u128 v) {
  uint64_t high = static_cast<uint64_t>(v >> 64);
  if (high) return 128 - __builtin_clzll(high);
  uint64_t low = static_cast<uint64_t>(v);
  return low ? 64 - __builtin_clzll(low) : 0;
}

uint64_t Magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Rounds v to 64 significant bits, half to even.
Extended Round_To_Extended(bool negative, u128 v, int exponent) {
  int shift = Bit_Length(v) - 64;
  if (shift <= 0) {
    uint64_t s = static_cast<uint64_t>(v);
    while (s && !(s >> 63)) {
      s <<= 1;
      --exponent;
    }
    return {negative, s, exponent};
  }
  u128 kept = v >> shift;
  u128 dropped = v - (kept << shift);
  u128 half = static_cast<u128>(1) << (shift - 1);
  if (dropped > half || (dropped == half && (kept & 1))) ++kept;
  exponent += shift;
  if (kept >> 64) {
    kept >>= 1;
    ++exponent;
  }
  return {negative, static_cast<uint64_t>(kept), exponent};
}

// ext(a / b), b != 0.
Extended Divide(int64_t a, int64_t b) {
  bool negative = (a < 0) != (b < 0);
  uint64_t n = Magnitude(a);
  uint64_t d = Magnitude(b);
  if (n == 0) return {negative, 0, 0};
  // Scale so the integer quotient has 64 or 65 bits; the remainder then
  // settles the rounding of the last bit kept.
  int s = 64 + Bit_Length(d) - Bit_Length(n);
  u128 scaled = static_cast<u128>(n) << s;
  u128 q = scaled / d;
  u128 r = scaled % d;
  int exponent = -s;
  if (q >> 64) {
    bool round_bit = q & 1;
    q >>= 1;
    ++exponent;
    if (round_bit && (r != 0 || (q & 1))) ++q;
  } else {
    u128 twice_r = r << 1;
    if (twice_r > d || (twice_r == d && (q & 1))) ++q;
  }
  if (q >> 64) {
    q >>= 1;
    ++exponent;
  }
  return {negative, static_cast<uint64_t>(q), exponent};
}

Extended Times_100(Extended v) {
  return Round_To_Extended(v.negative, static_cast<u128>(v.significand) * 100, v.exponent);
}

Extended Percent_Of(int64_t a, int64_t b) {
  return Times_100(Divide(a, b));
}

}  // namespace

int Progress_Percent_Exact(int64_t counter, int64_t divisor) {
  if (divisor == 0) return 100;
  Extended p = Percent_Of(counter, divisor);
  uint64_t whole;
  if (p.exponent >= 0)
    whole = p.exponent >= 64 ? UINT64_MAX : p.significand << p.exponent;
  else
    whole = p.exponent <= -64 ? 0 : p.significand >> -p.exponent;
  int64_t magnitude = whole > INT32_MAX ? INT32_MAX : static_cast<int64_t>(whole);
  return static_cast<int>(p.negative ? -magnitude : magnitude);
}

float Share_Percent_Exact(int64_t part, int64_t whole) {
  if (whole == 0) return 0.0f;
  Extended p = Percent_Of(part, whole);
  if (p.significand == 0) return p.negative ? -0.0f : 0.0f;
  // Round the 64-bit significand to a float's 24 bits, half to even.
  uint64_t kept = p.significand >> 40;
  uint64_t dropped = p.significand & ((uint64_t{1} << 40) - 1);
  uint64_t half = uint64_t{1} << 39;
  int exponent = p.exponent + 40;
  if (dropped > half || (dropped == half && (kept & 1))) ++kept;
  if (kept >> 24) {
    kept >>= 1;
    ++exponent;
  }
  float f = std::ldexp(static_cast<float>(kept), exponent);
  return p.negative ? -f : f;
}

bool Have_Native_Extended() {
  return LDBL_MANT_DIG == 64;
}

int Progress_Percent_Native(int64_t counter, int64_t divisor) {
  if (divisor == 0) return 100;
  volatile long double q = static_cast<long double>(counter) / static_cast<long double>(divisor);
  volatile long double p = q * 100.0L;
  return static_cast<int>(p);
}

float Share_Percent_Native(int64_t part, int64_t whole) {
  if (whole == 0) return 0.0f;
  volatile long double q = static_cast<long double>(part) / static_cast<long double>(whole);
  volatile long double p = q * 100.0L;
  return static_cast<float>(p);
}

int Progress_Percent(int64_t counter, int64_t divisor) {
  if (Have_Native_Extended()) return Progress_Percent_Native(counter, divisor);
  return Progress_Percent_Exact(counter, divisor);
}

float Share_Percent(int64_t part, int64_t whole) {
  if (Have_Native_Extended()) return Share_Percent_Native(part, whole);
  return Share_Percent_Exact(part, whole);
}
