// The three rankings' sorts, one scheme (partition_sort.h) with three keys.
#pragma once

#include <cstdint>
#include <cstring>

#include "partition_sort.h"
#include "users_file.h"

// One distinct city: its text, how many records name it and their calls.
// Sums are 64-bit: a large board's calls overflow 16 and 32 bits.
struct HomeTown {
  char CityState[25];
  int64_t Callers;
  int64_t Calls;
};
using HomeTowns = HomeTown;

// The keys, as function objects so the sort's scans inline them.
// Most first; an order with a Key is that key's, as the stop index needs.
struct Value_Before {
  static int32_t Key(const IntArray& p) { return p.Value; }
  bool operator()(const IntArray& p, const IntArray& q) const { return Key(p) > Key(q); }
};
struct Calls_Before {
  static int64_t Key(const HomeTown& p) { return p.Calls; }
  bool operator()(const HomeTown& p, const HomeTown& q) const { return Key(p) > Key(q); }
};
// Byte order, capitals before small letters, a prefix before its extensions.
struct CityState_Before {
  bool operator()(const HomeTown& p, const HomeTown& q) const {
    return std::strncmp(p.CityState, q.CityState, 24) < 0;
  }
};

inline void QuikSort_Int(IntArray* Number, int32_t left, int32_t right) {
  Sort_All(Number + left, right - left + 1, Value_Before{});
}
inline void QuikSort_Calls(HomeTown* TopCities2, int32_t left, int32_t right) {
  Sort_All(TopCities2 + left, right - left + 1, Calls_Before{});
}
inline void QuikSort_CityState(HomeTown* TopCities, int32_t left, int32_t right) {
  Sort_All(TopCities + left, right - left + 1, CityState_Before{});
}
