// Calls and callers summed per distinct city text as the records stream by,
// so the per-record cities need not be kept or sorted.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include <cstring>

#include "record_array.h"
#include "users_file.h"

// One distinct city: its text, how many records name it and their calls.
// Calls are a 64-bit sum: a large board's overflow 16 and 32 bits; callers
// are at most the records.
struct HomeTown {
  char CityState[CityLimit + 1];
  int32_t Callers;
  int64_t Calls;
};

// The cities' orders, as function objects so the sort's scans inline them.
// Most calls first; with a Key, as the stop index needs.
struct Calls_Before {
  static int64_t Key(const HomeTown& p) { return p.Calls; }
  bool operator()(const HomeTown& p, const HomeTown& q) const { return Key(p) > Key(q); }
};

// One slot of the table: a city's text and its sums, side by side so that a
// record costs one look into the table. A slot whose first word is 0 is
// free, as only the empty text has that word, and the empty text is summed
// apart.
struct City_Slot : City_Words {
  int64_t callers;
  int64_t calls;
};

// The hash's key: random for every table, so that no one can choose texts
// that collide, and so that one table's slot order is no order at all in
// another (merging a table in slot order into one with the same hash piles
// the cities up in long runs).
struct City_Hash_Key {
  uint64_t k[4];
};

struct City_Tally {
  // Open addressing, a power of two, at most three quarters full: a few
  // thousand cities then fit the first table.
  // From the system zero-filled: every slot free.
  Record_Array<City_Slot> slots;
  size_t used = 0;
  City_Hash_Key key;
  int64_t calls = 0;  // every record's, its city's table or not
  int64_t empty_callers = 0;
  int64_t empty_calls = 0;
  // A table that has grown large while most of its records brought a new
  // city is closed: every later record's city is appended to `more` as it
  // comes, one slot per record, and summed with the others when all are
  // sorted. Growing on, or even looking into a table that no longer fits a
  // core's cache, costs a cache miss for every record (and a rehash for
  // every doubling); appending costs a write in order.
  bool closed = false;
  std::vector<Record_Array<City_Slot>> more;
  size_t more_used = 0;
};

City_Tally Start_City_Tally(const City_Hash_Key& key);
// Grows the table or closes it.
void Grow_City_Tally(City_Tally& tally);
// Makes room in `more` for one slot.
void Extend_City_Tally(City_Tally& tally);

inline uint64_t City_Mix(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Each word is mixed with its own key on its own, then the three together.
inline uint64_t City_Hash(const City_Words& city, const City_Hash_Key& key) {
  static_assert(CityWords == 3, "a key for each word and one for them together");
  const uint64_t* w = city.words;
  uint64_t a = City_Mix(w[0] ^ key.k[0]), b = City_Mix(w[1] ^ key.k[1]),
           c = City_Mix(w[2] ^ key.k[2]);
  return City_Mix(a ^ std::rotl(b, 21) ^ std::rotl(c, 42) ^ key.k[3]);
}

// Counts `callers` more callers with `calls` more calls for the city. Inline:
// it runs once for every record.
inline void Tally_City(City_Tally& tally, const City_Key& key, int64_t callers, int64_t calls) {
  tally.calls += calls;
  if (key.words[0] == 0) {
    tally.empty_callers += callers;
    tally.empty_calls += calls;
    return;
  }
  City_Slot slot{key, callers, calls};
  if (tally.closed) {
    if (tally.more.empty() || tally.more_used == tally.more.back().size) Extend_City_Tally(tally);
    tally.more.back()[tally.more_used++] = slot;
    return;
  }
  City_Slot* slots = tally.slots.data;
  size_t mask = tally.slots.size - 1;
  for (size_t k = City_Hash(key, tally.key) & mask;; k = (k + 1) & mask) {
    City_Slot& s = slots[k];
    if (static_cast<const City_Words&>(s) == key) {
      s.callers += callers;
      s.calls += calls;
      return;
    }
    if (s.words[0] == 0) {
      s = slot;
      if (++tally.used * 4 > tally.slots.size * 3) Grow_City_Tally(tally);
      return;
    }
  }
}

// The calls of all the tables' records: of all their cities together.
inline int64_t Tallied_Calls(const std::vector<City_Tally>& tallies) {
  int64_t calls = 0;
  for (const City_Tally& t : tallies) calls += t.calls;
  return calls;
}

// The distinct cities of all the tables, each with its sums over them all,
// in ascending byte order of their texts (the empty text first), sorted on
// that many cores when there are enough of them to pay for threads. Moves
// each table's slots.
Record_Array<HomeTown> Distinct_Cities(std::vector<City_Tally>& tallies, int cores);
