#include "city_tally.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform.h"

namespace {

uint64_t Big_Endian(uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
  return w;
}

}  // namespace

City_Tally Start_City_Tally(const City_Hash_Key& key) {
  City_Tally tally;
  tally.key = key;
  tally.slots = Allocate_Records<City_Slot>(4096);
  return tally;
}

namespace {

void Rehash(City_Tally& tally, size_t size) {
  Record_Array<City_Slot> old = Allocate_Records<City_Slot>(size);
  std::swap(old, tally.slots);
  size_t mask = tally.slots.size - 1;
  for (size_t from = 0; from < old.size; ++from) {
    const City_Slot& s = old[from];
    if (s.words[0] == 0) continue;
    size_t k = City_Hash(s.words, tally.key) & mask;
    while (tally.slots[k].words[0] != 0) k = (k + 1) & mask;
    tally.slots[k] = s;
  }
}

}  // namespace

void Grow_City_Tally(City_Tally& tally) {
  Rehash(tally, tally.slots.size * 2);
}

namespace {

// Distinct texts have one order only, whatever sort puts them in it; the
// NUL-padded words compare in byte order once read most significant byte
// first.
bool Text_Before(const City_Slot& a, const City_Slot& b) {
  for (int w = 0; w < 3; ++w)
    if (a.words[w] != b.words[w]) return Big_Endian(a.words[w]) < Big_Endian(b.words[w]);
  return false;
}

bool Same_Text(const City_Slot& a, const City_Slot& b) {
  return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2];
}

}  // namespace

std::vector<HomeTown> Distinct_Cities(std::vector<City_Tally>& tallies) {
  // Each table's cities to its front in text order, the tables side by side;
  // then one pass over them all, as in a merge sort's last step.
  std::vector<size_t> used(tallies.size());
  Run_Workers(static_cast<int>(tallies.size()), [&](int t) {
    Record_Array<City_Slot>& slots = tallies[static_cast<size_t>(t)].slots;
    City_Slot* end = std::remove_if(slots.data, slots.data + slots.size,
                                    [](const City_Slot& s) { return s.words[0] == 0; });
    std::sort(slots.data, end, Text_Before);
    used[static_cast<size_t>(t)] = static_cast<size_t>(end - slots.data);
  });
  size_t total = 1;
  int64_t empty_callers = 0, empty_calls = 0;
  for (size_t t = 0; t < tallies.size(); ++t) {
    total += used[t];
    empty_callers += tallies[t].empty_callers;
    empty_calls += tallies[t].empty_calls;
  }
  std::vector<HomeTown> cities;
  cities.reserve(total);
  // The empty text comes before every other.
  if (empty_callers != 0) cities.push_back(HomeTown{{}, empty_callers, empty_calls});
  std::vector<size_t> at(tallies.size(), 0);
  const City_Slot* last = nullptr;
  for (;;) {
    const City_Slot* next = nullptr;
    size_t from = 0;
    for (size_t t = 0; t < tallies.size(); ++t) {
      if (at[t] == used[t]) continue;
      const City_Slot& s = tallies[t].slots[at[t]];
      if (!next || Text_Before(s, *next)) {
        next = &s;
        from = t;
      }
    }
    if (!next) break;
    ++at[from];
    if (last && Same_Text(*last, *next)) {
      cities.back().Callers += next->callers;
      cities.back().Calls += next->calls;
    } else {
      HomeTown town{};
      std::memcpy(town.CityState, next->words, sizeof next->words);
      town.CityState[sizeof next->words] = '\0';
      town.Callers = next->callers;
      town.Calls = next->calls;
      cities.push_back(town);
    }
    last = next;
  }
  return cities;
}
