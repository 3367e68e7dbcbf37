#include "city_tally.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>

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

namespace {

// Runs part(0) .. part(count - 1) over the workers, each taking the next
// part as it is free.
void For_Each_Part(int workers, size_t count, const std::function<void(size_t)>& part) {
  std::atomic<size_t> next{0};
  Run_Workers(workers, [&](int) {
    for (size_t k; (k = next.fetch_add(1)) < count;) part(k);
  });
}

}  // namespace

Record_Array<HomeTown> Distinct_Cities(std::vector<City_Tally>& tallies) {
  // The cities of all the tables are cut into ranges of text at splitters
  // sampled from them, each range sorted and its equal texts summed on its
  // own, side by side: the ranges in order are then every city in order.
  std::vector<size_t> used(tallies.size());
  size_t total = 0;
  for (const City_Tally& t : tallies) total += t.used;
  // Tens of thousands of cities are one range, on this thread (starting
  // threads would cost more); more make several ranges per worker.
  int workers = total < 65536 ? 1 : static_cast<int>(tallies.size());
  size_t ranges = workers == 1 ? 1 : static_cast<size_t>(workers) * 8;
  For_Each_Part(workers, tallies.size(), [&](size_t t) {
    Record_Array<City_Slot>& slots = tallies[t].slots;
    City_Slot* end = std::remove_if(slots.data, slots.data + slots.size,
                                    [](const City_Slot& s) { return s.words[0] == 0; });
    used[t] = static_cast<size_t>(end - slots.data);
  });
  int64_t empty_callers = 0, empty_calls = 0;
  for (size_t t = 0; t < tallies.size(); ++t) {
    empty_callers += tallies[t].empty_callers;
    empty_calls += tallies[t].empty_calls;
  }
  std::vector<City_Slot> splitters;
  for (size_t t = 0; t < tallies.size(); ++t)
    for (size_t k = 0; k < 32 && used[t] > 0; ++k)
      splitters.push_back(tallies[t].slots[used[t] * k / 32]);
  std::sort(splitters.begin(), splitters.end(), Text_Before);
  std::vector<City_Slot> chosen;
  for (size_t r = 1; r < ranges && !splitters.empty(); ++r)
    chosen.push_back(splitters[splitters.size() * r / ranges]);
  ranges = chosen.size() + 1;
  auto range_of = [&chosen](const City_Slot& s) {
    return static_cast<size_t>(std::upper_bound(chosen.begin(), chosen.end(), s, Text_Before) -
                               chosen.begin());
  };
  // Where each table's cities of each range go, then there they go.
  std::vector<std::vector<size_t>> at(tallies.size(), std::vector<size_t>(ranges + 1, 0));
  std::vector<std::vector<uint16_t>> range_ids(tallies.size());
  For_Each_Part(workers, tallies.size(), [&](size_t t) {
    range_ids[t].resize(used[t]);
    for (size_t k = 0; k < used[t]; ++k) {
      size_t r = range_of(tallies[t].slots[k]);
      range_ids[t][k] = static_cast<uint16_t>(r);
      ++at[t][r + 1];
    }
  });
  std::vector<size_t> range_start(ranges + 1, 0);
  size_t position = 0;
  for (size_t r = 0; r < ranges; ++r) {
    range_start[r] = position;
    for (size_t t = 0; t < tallies.size(); ++t) {
      size_t n = at[t][r + 1];
      at[t][r + 1] = position;
      position += n;
    }
  }
  range_start[ranges] = position;
  Record_Array<City_Slot> all = Allocate_Records<City_Slot>(std::max<size_t>(total, 1));
  For_Each_Part(workers, tallies.size(), [&](size_t t) {
    for (size_t k = 0; k < used[t]; ++k) all[at[t][range_ids[t][k] + 1]++] = tallies[t].slots[k];
  });
  // Each range sorted, its equal texts summed into the first of them.
  std::vector<size_t> distinct(ranges, 0);
  For_Each_Part(workers, ranges, [&](size_t r) {
    City_Slot* first = all.data + range_start[r];
    City_Slot* last = all.data + range_start[r + 1];
    std::sort(first, last, Text_Before);
    City_Slot* out = first;
    for (City_Slot* s = first; s < last; ++s) {
      if (out != first && Same_Text(out[-1], *s)) {
        out[-1].callers += s->callers;
        out[-1].calls += s->calls;
      } else {
        *out++ = *s;
      }
    }
    distinct[r] = static_cast<size_t>(out - first);
  });
  // The empty text comes before every other.
  size_t empty = empty_callers != 0 ? 1 : 0;
  std::vector<size_t> out_start(ranges, empty);
  for (size_t r = 1; r < ranges; ++r) out_start[r] = out_start[r - 1] + distinct[r - 1];
  // From the system, its pages faulted in by the workers that fill them.
  Record_Array<HomeTown> cities =
      Allocate_Records<HomeTown>(out_start[ranges - 1] + distinct[ranges - 1]);
  if (empty) cities[0] = HomeTown{{}, empty_callers, empty_calls};
  For_Each_Part(workers, ranges, [&](size_t r) {
    const City_Slot* from = all.data + range_start[r];
    for (size_t k = 0; k < distinct[r]; ++k) {
      HomeTown& town = cities[out_start[r] + k];
      std::memcpy(town.CityState, from[k].words, sizeof from[k].words);
      town.CityState[sizeof from[k].words] = '\0';
      town.Callers = from[k].callers;
      town.Calls = from[k].calls;
    }
  });
  return cities;
}
