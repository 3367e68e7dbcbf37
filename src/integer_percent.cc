#include "integer_percent.h"

#include <cmath>

namespace {

// 128-bit unsigned integers from two words, so that every compiler (32-bit
// ones too) carries out the same steps.
struct U128 {
  uint64_t hi = 0, lo = 0;
};

U128 From(uint64_t v) {
  return U128{0, v};
}

U128 Shl(U128 v, int s) {
  if (s == 0) return v;
  if (s >= 64) return U128{v.lo << (s - 64), 0};
  return U128{v.hi << s | v.lo >> (64 - s), v.lo << s};
}

U128 Shr(U128 v, int s) {
  if (s == 0) return v;
  if (s >= 64) return U128{0, v.hi >> (s - 64)};
  return U128{v.hi >> s, v.lo >> s | v.hi << (64 - s)};
}

bool Less(U128 a, U128 b) {
  return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
}

bool Same(U128 a, U128 b) {
  return a.hi == b.hi && a.lo == b.lo;
}

U128 Minus(U128 a, U128 b) {
  return U128{a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

U128 Plus_One(U128 v) {
  return U128{v.hi + (v.lo == UINT64_MAX ? 1 : 0), v.lo + 1};
}

U128 Times(uint64_t a, uint32_t b) {
  uint64_t low = (a & 0xFFFFFFFFu) * b, high = (a >> 32) * b;
  U128 r = Shl(From(high), 32);
  uint64_t lo = r.lo + low;
  return U128{r.hi + (lo < low ? 1 : 0), lo};
}

int Bit_Length(U128 v) {
  int n = 0;
  for (uint64_t w = v.hi ? v.hi : v.lo; w; w >>= 1) ++n;
  return v.hi ? 64 + n : n;
}

// n / d and n % d, a bit at a time.
void Divide_128(U128 n, uint64_t d, U128& q, uint64_t& r) {
  q = U128{};
  r = 0;
  for (int bit = 127; bit >= 0; --bit) {
    uint64_t carry = r >> 63;
    r = r << 1 | (Shr(n, bit).lo & 1);
    q = Shl(q, 1);
    if (carry || r >= d) {
      r -= d;
      q.lo |= 1;
    }
  }
}

// value = (negative ? -1 : 1) * significand * 2^exponent; the significand is
// 0 or has its top bit set.
struct Extended {
  bool negative;
  uint64_t significand;
  int exponent;
};

uint64_t Magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Rounds v to 64 significant bits, half to even.
Extended Round_To_Extended(bool negative, U128 v, int exponent) {
  int shift = Bit_Length(v) - 64;
  if (shift <= 0) {
    uint64_t s = v.lo;
    while (s && !(s >> 63)) {
      s <<= 1;
      --exponent;
    }
    return {negative, s, exponent};
  }
  U128 kept = Shr(v, shift);
  U128 dropped = Minus(v, Shl(kept, shift));
  U128 half = Shl(From(1), shift - 1);
  if (Less(half, dropped) || (Same(dropped, half) && (kept.lo & 1))) kept = Plus_One(kept);
  exponent += shift;
  if (kept.hi) {
    kept = Shr(kept, 1);
    ++exponent;
  }
  return {negative, kept.lo, exponent};
}

// ext(a / b), b != 0.
Extended Divide(int64_t a, int64_t b) {
  bool negative = (a < 0) != (b < 0);
  uint64_t n = Magnitude(a);
  uint64_t d = Magnitude(b);
  if (n == 0) return {negative, 0, 0};
  // Scale so the integer quotient has 64 or 65 bits; the remainder then
  // settles the rounding of the last bit kept.
  int s = 64 + Bit_Length(From(d)) - Bit_Length(From(n));
  U128 q;
  uint64_t r;
  Divide_128(Shl(From(n), s), d, q, r);
  int exponent = -s;
  if (q.hi) {
    bool round_bit = q.lo & 1;
    q = Shr(q, 1);
    ++exponent;
    if (round_bit && (r != 0 || (q.lo & 1))) q = Plus_One(q);
  } else {
    // Twice the remainder against the divisor, without overflowing.
    if (r > d - r || (r == d - r && (q.lo & 1))) q = Plus_One(q);
  }
  if (q.hi) {
    q = Shr(q, 1);
    ++exponent;
  }
  return {negative, q.lo, exponent};
}

Extended Times_100(Extended v) {
  return Round_To_Extended(v.negative, Times(v.significand, 100), v.exponent);
}

Extended Percent_Of(int64_t a, int64_t b) {
  return Times_100(Divide(a, b));
}

}  // namespace

int Integer_Progress_Percent(int64_t counter, int64_t divisor) {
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

float Integer_Share_Percent(int64_t part, int64_t whole) {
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
