// Calls and callers summed per distinct city text as the records stream by,
// so the per-record cities need not be kept or sorted.
#pragma once

#include <cstdint>
#include <vector>

#include "quiksort.h"

// A city text as the report compares it, NUL-padded to 24 bytes.
struct City_Key {
  uint64_t words[3];
  uint32_t length;
};

struct City_Sums {
  City_Key key;
  int64_t callers;
  int64_t calls;
};

struct City_Tally {
  // Open addressing over the cities: 0 is an empty slot, k + 1 names
  // cities[k]. Slots are small so the table stays in cache; the cities sit
  // densely in the order they first appear.
  std::vector<uint32_t> slots;
  std::vector<City_Sums> cities;
};

City_Tally Start_City_Tally();
// Counts `callers` more callers with `calls` more calls for the city.
void Tally_City(City_Tally& tally, const City_Key& key, int64_t callers, int64_t calls);
// The distinct cities in ascending byte order of their texts.
std::vector<HomeTown> Distinct_Cities(const City_Tally& tally);
