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

}  // namespace

City_Tally Start_City_Tally() {
  City_Tally tally;
  tally.slots.assign(4096, City_Slot{});
  return tally;
}

void Grow_City_Tally(City_Tally& tally) {
  std::vector<City_Slot> old(tally.slots.size() * 2);
  old.swap(tally.slots);
  size_t mask = tally.slots.size() - 1;
  for (const City_Slot& s : old) {
    if (s.words[0] == 0) continue;
    size_t k = City_Hash(s.words) & mask;
    while (tally.slots[k].words[0] != 0) k = (k + 1) & mask;
    tally.slots[k] = s;
  }
}

void Merge_City_Tally(City_Tally& into, const City_Tally& from) {
  for (const City_Slot& s : from.slots)
    if (s.words[0] != 0)
      Tally_City(into, City_Key{{s.words[0], s.words[1], s.words[2]}, 0}, s.callers, s.calls);
  into.empty_callers += from.empty_callers;
  into.empty_calls += from.empty_calls;
}

std::vector<HomeTown> Distinct_Cities(const City_Tally& tally) {
  // Distinct texts have one order only, whatever sort puts them in it; the
  // NUL-padded words compare in byte order once read most significant byte
  // first.
  struct Entry {
    std::array<uint64_t, 3> order;
    const City_Slot* slot;
  };
  std::vector<Entry> entries;
  entries.reserve(tally.used);
  for (const City_Slot& s : tally.slots)
    if (s.words[0] != 0)
      entries.push_back(
          Entry{{Big_Endian(s.words[0]), Big_Endian(s.words[1]), Big_Endian(s.words[2])}, &s});
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.order < b.order; });
  std::vector<HomeTown> cities;
  cities.reserve(entries.size() + 1);
  // The empty text comes before every other.
  if (tally.empty_callers != 0)
    cities.push_back(HomeTown{{}, tally.empty_callers, tally.empty_calls});
  for (const Entry& e : entries) {
    HomeTown town{};
    std::memcpy(town.CityState, e.slot->words, sizeof e.slot->words);
    town.CityState[sizeof e.slot->words] = '\0';
    town.Callers = e.slot->callers;
    town.Calls = e.slot->calls;
    cities.push_back(town);
  }
  return cities;
}
