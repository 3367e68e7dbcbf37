#include "city_tally.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

uint64_t Big_Endian(uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
  return w;
}

uint64_t Hash(const City_Key& k) {
  uint64_t h = (k.words[0] * 0x9E3779B97F4A7C15ull) ^ (k.words[1] * 0xC2B2AE3D27D4EB4Full) ^
               (k.words[2] * 0x165667B19E3779F9ull) ^ k.length;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

bool Same(const City_Key& a, const City_Key& b) {
  return a.length == b.length && a.words[0] == b.words[0] && a.words[1] == b.words[1] &&
         a.words[2] == b.words[2];
}

void Place(City_Tally& tally, uint32_t city) {
  size_t mask = tally.slots.size() - 1;
  size_t k = Hash(tally.cities[city].key) & mask;
  while (tally.slots[k] != 0) k = (k + 1) & mask;
  tally.slots[k] = city + 1;
}

void Grow(City_Tally& tally) {
  tally.slots.assign(tally.slots.size() * 2, 0);
  for (uint32_t city = 0; city < tally.cities.size(); ++city) Place(tally, city);
}

}  // namespace

City_Tally Start_City_Tally() {
  City_Tally tally;
  tally.slots.assign(8192, 0);
  tally.cities.reserve(4096);
  return tally;
}

void Tally_City(City_Tally& tally, const City_Key& key, int64_t callers, int64_t calls) {
  size_t mask = tally.slots.size() - 1;
  for (size_t k = Hash(key) & mask;; k = (k + 1) & mask) {
    uint32_t slot = tally.slots[k];
    if (slot == 0) {
      tally.cities.push_back(City_Sums{key, callers, calls});
      tally.slots[k] = static_cast<uint32_t>(tally.cities.size());
      if (tally.cities.size() * 2 > tally.slots.size()) Grow(tally);
      return;
    }
    City_Sums& city = tally.cities[slot - 1];
    if (Same(city.key, key)) {
      city.callers += callers;
      city.calls += calls;
      return;
    }
  }
}

std::vector<HomeTown> Distinct_Cities(const City_Tally& tally) {
  // Distinct texts have one order only, whatever sort puts them in it; the
  // NUL-padded words compare in byte order once read most significant byte
  // first.
  std::vector<City_Sums> sorted = tally.cities;
  auto byte_order = [](const City_Key& k) {
    return std::array<uint64_t, 3>{Big_Endian(k.words[0]), Big_Endian(k.words[1]),
                                   Big_Endian(k.words[2])};
  };
  std::sort(sorted.begin(), sorted.end(), [&](const City_Sums& a, const City_Sums& b) {
    return byte_order(a.key) < byte_order(b.key);
  });
  std::vector<HomeTown> cities(sorted.size());
  for (size_t k = 0; k < cities.size(); ++k) {
    const City_Sums& s = sorted[k];
    std::memcpy(cities[k].CityState, s.key.words, s.key.length);
    cities[k].CityState[s.key.length] = '\0';
    cities[k].Callers = s.callers;
    cities[k].Calls = s.calls;
  }
  return cities;
}
