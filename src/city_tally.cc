#include "city_tally.h"

#include <cstring>

namespace {

uint64_t Hash(const uint64_t w[3], uint32_t length) {
  uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full) ^
               (w[2] * 0x165667B19E3779F9ull) ^ length;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

void Insert(std::vector<City_Slot>& slots, const City_Slot& s) {
  size_t mask = slots.size() - 1;
  for (size_t k = Hash(s.words, s.length) & mask;; k = (k + 1) & mask) {
    if (slots[k].callers == 0) {
      slots[k] = s;
      return;
    }
  }
}

void Grow(City_Tally& tally) {
  std::vector<City_Slot> bigger(tally.slots.size() * 2);
  for (const City_Slot& s : tally.slots)
    if (s.callers != 0) Insert(bigger, s);
  tally.slots.swap(bigger);
}

}  // namespace

City_Tally Start_City_Tally() {
  City_Tally tally;
  tally.slots.resize(4096);
  return tally;
}

void Tally_City(City_Tally& tally, const char* text, int length, int16_t calls) {
  uint64_t w[3] = {0, 0, 0};
  std::memcpy(w, text, static_cast<size_t>(length));
  size_t mask = tally.slots.size() - 1;
  for (size_t k = Hash(w, length) & mask;; k = (k + 1) & mask) {
    City_Slot& s = tally.slots[k];
    if (s.callers == 0) {
      s = City_Slot{{w[0], w[1], w[2]}, static_cast<uint32_t>(length), 1, calls};
      if (++tally.used * 2 > tally.slots.size()) Grow(tally);
      return;
    }
    if (s.length == static_cast<uint32_t>(length) && s.words[0] == w[0] && s.words[1] == w[1] &&
        s.words[2] == w[2]) {
      ++s.callers;
      s.calls += calls;
      return;
    }
  }
}

std::vector<HomeTown> Distinct_Cities(const City_Tally& tally) {
  std::vector<HomeTown> cities;
  cities.reserve(tally.used);
  for (const City_Slot& s : tally.slots) {
    if (s.callers == 0) continue;
    HomeTown h{};
    std::memcpy(h.CityState, s.words, s.length);
    h.Callers = s.callers;
    h.Calls = s.calls;
    cities.push_back(h);
  }
  // Distinct texts have one order only, whatever sort puts them in it.
  if (!cities.empty()) QuikSort_CityState(cities.data(), 0, static_cast<int32_t>(cities.size()) - 1);
  return cities;
}
