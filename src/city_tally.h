// Calls and callers summed per distinct city text as the records stream by,
// so the per-record cities need not be kept or sorted.
#pragma once

#include <cstdint>
#include <vector>

#include "quiksort.h"

struct City_Slot {
  uint64_t words[3];  // the text, NUL-padded to 24 bytes
  uint32_t length;    // 0 marks an unused slot when callers is 0
  int64_t callers;
  int64_t calls;
};

struct City_Tally {
  std::vector<City_Slot> slots;  // open addressing, a power of two long
  size_t used = 0;
};

City_Tally Start_City_Tally();
// `text` holds `length` bytes (at most 24) of a city as compared: up to its
// NUL, a line feed included.
void Tally_City(City_Tally& tally, const char* text, int length, int16_t calls);
// The distinct cities in ascending byte order of their texts.
std::vector<HomeTown> Distinct_Cities(const City_Tally& tally);
