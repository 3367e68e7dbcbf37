#include "city_tally.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <new>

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

// A table this large no longer fits a core's cache.
constexpr size_t Closing_Size = size_t{1} << 16;
// Appended slots come in blocks of one large page.
constexpr size_t More_Block = (size_t{2} << 20) / sizeof(City_Slot);

void Grow_City_Tally(City_Tally& tally) {
  if (tally.slots.size >= Closing_Size) {
    int64_t records = 0;
    for (size_t k = 0; k < tally.slots.size; ++k) records += tally.slots[k].callers;
    if (static_cast<int64_t>(tally.used) * 2 > records) {
      tally.closed = true;
      return;
    }
  }
  Rehash(tally, tally.slots.size * 2);
}

void Extend_City_Tally(City_Tally& tally) {
  tally.more.push_back(Allocate_Records<City_Slot>(More_Block));
  tally.more_used = 0;
}

namespace {

// A text's first two bytes as a number that orders as they do.
inline size_t Prefix(const City_Slot& s) {
  return static_cast<size_t>(Big_Endian(s.words[0]) >> 48);
}

// A text's words as numbers that order as the text does: the NUL-padded
// words compare in byte order once read most significant byte first.
struct Ordered_Words {
  uint64_t w[3];
  explicit Ordered_Words(const City_Slot& s)
      : w{Big_Endian(s.words[0]), Big_Endian(s.words[1]), Big_Endian(s.words[2])} {}
  bool operator<(const Ordered_Words& o) const {
    if (w[0] != o.w[0]) return w[0] < o.w[0];
    if (w[1] != o.w[1]) return w[1] < o.w[1];
    return w[2] < o.w[2];
  }
};

// A range's cities are sorted in pieces a core's cache holds, at most
// this many cities; a larger range is first split in place by its bytes.
constexpr size_t Piece = 16384;
static_assert(Piece <= size_t{1} << 16, "a city's place in its piece takes 16 bits");

// A city of a piece while it is sorted, in 8 bytes: six bytes of its text
// (chunk `c` of four, as a number that orders as they do) above its place
// in the piece.
inline uint64_t Keyed_Chunk(const HomeTown& t, int c, size_t at) {
  uint64_t x = 0;
  std::memcpy(&x, t.CityState + 6 * c, 6);
  return Big_Endian(x) | at;  // the bytes beyond the six are 0
}
inline size_t Place(uint64_t keyed) {
  return keyed & 0xFFFF;
}
inline uint64_t Chunk(uint64_t keyed) {
  return keyed >> 16;
}

// Whether city a's text from chunk `c` on sorts before b's, those before
// being equal.
inline bool Text_Before(const HomeTown* towns, uint64_t a, uint64_t b, int c) {
  if (Chunk(a) != Chunk(b)) return Chunk(a) < Chunk(b);
  const HomeTown &x = towns[Place(a)], &y = towns[Place(b)];
  int from = 6 * (c + 1);
  return std::memcmp(x.CityState + from, y.CityState + from, 24 - static_cast<size_t>(from)) < 0;
}

// Sorts a piece's keyed cities, their texts equal before chunk `c`, by the
// rest of their texts; `spare` has room for n, and `differ` has the bits
// set in which some key differs from the first (found as they were keyed).
// One pass counts the bytes in which some chunks differ; the chunk is then
// sorted a byte at a time from its last, taking only those bytes, each pass
// moving 8 bytes a city in order in the cache. Cities whose chunk is equal
// go on to the next chunk.
void Sort_Keyed(const HomeTown* towns, uint64_t* items, uint64_t* spare, size_t n, int c,
                uint64_t differ) {
  // Counting and placing 256 values a byte costs more than comparing a
  // few hundred cities.
  if (n < 256) {
    std::sort(items, items + n,
              [towns, c](uint64_t a, uint64_t b) { return Text_Before(towns, a, b, c); });
    return;
  }
  // Only the bytes in which some chunks differ are counted: counting a
  // byte that all share adds one to the same count for every city, each
  // waiting for the one before.
  int shifts[6], bytes = 0;
  for (int b = 0; b < 6; ++b)
    if ((differ >> (16 + 8 * b)) & 0xFF) shifts[bytes++] = 16 + 8 * b;
  uint32_t count[6][256] = {};
  for (size_t k = 0; k < n; ++k)
    for (int d = 0; d < bytes; ++d) ++count[d][(items[k] >> shifts[d]) & 0xFF];
  uint64_t* from = items;
  uint64_t* to = spare;
  for (int d = 0; d < bytes; ++d) {
    int shift = shifts[d];
    uint32_t(&counted)[256] = count[d];
    uint32_t at[256], sum = 0;
    for (int v = 0; v < 256; ++v) at[v] = std::exchange(sum, sum + counted[v]);
    for (size_t k = 0; k < n; ++k) to[at[(from[k] >> shift) & 0xFF]++] = from[k];
    std::swap(from, to);
  }
  if (from != items) std::memcpy(items, from, n * sizeof *items);
  if (c == 3) return;
  for (size_t first = 0, last; first < n; first = last) {
    for (last = first + 1; last < n && Chunk(items[last]) == Chunk(items[first]);) ++last;
    if (last - first < 2) continue;
    uint64_t next_differ = 0;
    for (size_t k = first; k < last; ++k) {
      items[k] = Keyed_Chunk(towns[Place(items[k])], c + 1, Place(items[k]));
      next_differ |= items[k] ^ items[first];
    }
    Sort_Keyed(towns, items + first, spare + first, last - first, c + 1, next_differ);
  }
}

// Room for sorting one piece.
struct Piece_Scratch {
  Record_Array<uint64_t> keys;   // 2 * Piece
  Record_Array<HomeTown> towns;  // Piece
};

// Sorts at most Piece cities by their texts: the keys sorted, then the
// cities gathered in that order and copied back.
void Sort_Piece(HomeTown* towns, size_t n, Piece_Scratch& scratch) {
  uint64_t* items = scratch.keys.data;
  uint64_t differ = 0;
  for (size_t k = 0; k < n; ++k) {
    items[k] = Keyed_Chunk(towns[k], 0, k);
    differ |= items[k] ^ items[0];
  }
  Sort_Keyed(towns, items, items + n, n, 0, differ);
  for (size_t k = 0; k < n; ++k) scratch.towns[k] = towns[Place(items[k])];
  std::memcpy(towns, scratch.towns.data, n * sizeof *towns);
}

// The first byte from `depth` on at which some city's text differs from the
// first's.
int Common_Prefix(const HomeTown* a, size_t n, int depth) {
  uint64_t first[3], differ[3] = {0, 0, 0};
  std::memcpy(first, a[0].CityState, sizeof first);
  for (size_t k = 1; k < n; ++k) {
    uint64_t w[3];
    std::memcpy(w, a[k].CityState, sizeof w);
    for (int i = 0; i < 3; ++i) differ[i] |= w[i] ^ first[i];
  }
  for (int i = 0; i < 3; ++i) {
    auto* bytes = reinterpret_cast<const uint8_t*>(&differ[i]);
    for (int b = 0; b < 8; ++b)
      if (8 * i + b >= depth && bytes[b] != 0) return 8 * i + b;
  }
  return 24;
}

// Sorts cities by their texts from byte `depth` on, those before being
// equal. More than a piece are put into a bucket for each value of their
// first byte that differs, moved in place, and each bucket is sorted on.
void Sort_Texts(HomeTown* a, size_t n, int depth, Piece_Scratch& scratch) {
  if (n <= Piece) {
    Sort_Piece(a, n, scratch);
    return;
  }
  depth = Common_Prefix(a, n, depth);
  if (depth == 24) return;
  size_t count[256] = {};
  for (size_t k = 0; k < n; ++k) ++count[static_cast<uint8_t>(a[k].CityState[depth])];
  size_t next[256], end[256];
  size_t at = 0;
  for (int b = 0; b < 256; ++b) {
    next[b] = at;
    at += count[b];
    end[b] = at;
  }
  for (int b = 0; b < 256; ++b) {
    while (next[b] < end[b]) {
      auto v = static_cast<uint8_t>(a[next[b]].CityState[depth]);
      if (v == b)
        ++next[b];
      else
        std::swap(a[next[b]], a[next[v]++]);
    }
  }
  for (int b = 1; b < 256; ++b)
    if (count[b] > 1) Sort_Texts(a + end[b] - count[b], count[b], depth + 1, scratch);
}

// Turns each part's count of cities in each range into where its first
// goes: the ranges in order from `first`, each part's cities of a range
// after the earlier parts'. Returns where each range starts, and the end.
template <typename Count>
std::vector<size_t> Place_Ranges(std::vector<std::vector<Count>>& counts, size_t ranges,
                                 size_t first) {
  std::vector<size_t> start(ranges + 1, 0);
  size_t position = first;
  for (size_t r = 0; r < ranges; ++r) {
    start[r] = position;
    for (std::vector<Count>& count : counts) {
      size_t n = count[r];
      count[r] = static_cast<Count>(position);
      position += n;
    }
  }
  start[ranges] = position;
  return start;
}

// Runs part(worker, 0) .. part(worker, count - 1) over the workers, each
// taking the next part as it is free.
void For_Each_Part(int workers, size_t count, const std::function<void(int, size_t)>& part) {
  std::atomic<size_t> next{0};
  Run_Workers(workers, [&](int w) {
    for (size_t k; (k = next.fetch_add(1)) < count;) part(w, k);
  });
}

}  // namespace

Record_Array<HomeTown> Distinct_Cities(std::vector<City_Tally>& tallies, int cores) {
  // The cities of all the tables are cut into ranges of text, each range
  // sorted and its equal texts summed on its own, side by side, in the
  // array they are handed back in: the ranges in order are then every city
  // in order.
  // Each table's used slots, moved to its front, and each block of appended
  // slots is one span of cities.
  struct Span {
    const City_Slot* data;
    size_t count;
  };
  int64_t empty_callers = 0, empty_calls = 0;
  std::vector<Span> spans;
  size_t total = 0;
  for (const City_Tally& tally : tallies) {
    empty_callers += tally.empty_callers;
    empty_calls += tally.empty_calls;
    spans.push_back(Span{tally.slots.data, tally.used});
    for (size_t b = 0; b < tally.more.size(); ++b)
      spans.push_back(Span{tally.more[b].data,
                           b + 1 < tally.more.size() ? tally.more[b].size : tally.more_used});
  }
  for (const Span& span : spans) total += span.count;
  // Tens of thousands of cities are one range, on this thread (starting
  // threads would cost more); more are sorted on every core, in ranges
  // small enough for a core's cache, several per worker.
  int workers = total < 65536 ? 1 : std::max(cores, 1);
  size_t ranges =
      workers == 1 ? 1 : std::clamp<size_t>(total / 16384, static_cast<size_t>(workers) * 8, 65535);
  // A table's `used` slots are moved to its front, where its span takes them.
  For_Each_Part(workers, tallies.size(), [&](int, size_t t) {
    Record_Array<City_Slot>& slots = tallies[t].slots;
    std::remove_if(slots.data, slots.data + slots.size,
                   [](const City_Slot& s) { return s.words[0] == 0; });
  });
  size_t empty = empty_callers != 0 ? 1 : 0;
  // Where each range starts in the array handed back, after the empty text,
  // which comes before every other.
  std::vector<size_t> range_start;
  Record_Array<HomeTown> cities;
  auto put = [](HomeTown& town, const City_Slot& s) {
    std::memcpy(town.CityState, s.words, sizeof s.words);
    town.CityState[sizeof s.words] = '\0';
    town.Callers = static_cast<int32_t>(s.callers);
    town.Calls = s.calls;
  };
  // The ranges are first the texts' first two bytes, each worker counting
  // its share of the spans, when that leaves no range more than a worker's
  // share of the cities: finding a city's range is then reading it.
  // A worker's counts are a table of 65,536: worth filling, adding up and
  // placing from only when the worker has several cities for each entry.
  std::vector<std::vector<uint32_t>> by_prefix;
  if (workers > 1 && total / static_cast<size_t>(workers) >= 2 * 65536) {
    by_prefix.assign(static_cast<size_t>(workers), std::vector<uint32_t>(65536, 0));
    Run_Workers(workers, [&](int w) {
      std::vector<uint32_t>& count = by_prefix[static_cast<size_t>(w)];
      for (size_t t = static_cast<size_t>(w); t < spans.size(); t += static_cast<size_t>(workers))
        for (size_t k = 0; k < spans[t].count; ++k) ++count[Prefix(spans[t].data[k])];
    });
    size_t largest = 0;
    for (size_t p = 0; p < 65536; ++p) {
      size_t n = 0;
      for (const std::vector<uint32_t>& count : by_prefix) n += count[p];
      largest = std::max(largest, n);
    }
    if (largest > total / static_cast<size_t>(workers)) by_prefix.clear();
  }
  if (!by_prefix.empty()) {
    ranges = 65536;
    range_start = Place_Ranges(by_prefix, ranges, empty);
    // From the system, its pages faulted in by the workers that fill them.
    cities = Allocate_Records<HomeTown>(range_start[ranges]);
    Run_Workers(workers, [&](int w) {
      std::vector<uint32_t>& at = by_prefix[static_cast<size_t>(w)];
      for (size_t t = static_cast<size_t>(w); t < spans.size(); t += static_cast<size_t>(workers))
        for (size_t k = 0; k < spans[t].count; ++k) {
          const City_Slot& s = spans[t].data[k];
          put(cities[at[Prefix(s)]++], s);
        }
    });
  } else {
    // Otherwise (texts that share their first bytes, or few cities) the
    // ranges are cut at splitters sampled from the cities: some 16 samples
    // for every range, at least 32 from every span.
    // The splitters' words read most significant byte first, so that
    // finding a city's range compares numbers: each city's words are
    // turned once.
    std::vector<Ordered_Words> splitters;
    for (const Span& span : spans) {
      size_t samples = std::max<size_t>(32, span.count * ranges * 16 / std::max<size_t>(total, 1));
      for (size_t k = 0; k < samples && span.count > 0; ++k)
        splitters.push_back(Ordered_Words(span.data[span.count * k / samples]));
    }
    std::sort(splitters.begin(), splitters.end());
    std::vector<Ordered_Words> chosen;
    for (size_t r = 1; r < ranges && !splitters.empty(); ++r)
      chosen.push_back(splitters[splitters.size() * r / ranges]);
    ranges = chosen.size() + 1;
    // A city's range found from its first two bytes where no splitter
    // shares them; where splitters do, the search is among those only.
    std::vector<uint16_t> below(65537, 0);
    for (const Ordered_Words& c : chosen) ++below[(c.w[0] >> 48) + 1];
    for (size_t p = 1; p < below.size(); ++p)
      below[p] = static_cast<uint16_t>(below[p] + below[p - 1]);
    auto range_of = [&chosen, &below](const City_Slot& s) {
      Ordered_Words x(s);
      size_t p = x.w[0] >> 48;
      auto first = chosen.begin() + below[p], last = chosen.begin() + below[p + 1];
      if (first == last) return static_cast<size_t>(below[p]);
      return static_cast<size_t>(std::upper_bound(first, last, x) - chosen.begin());
    };
    // Where each span's cities of each range go, then there they go.
    std::vector<std::vector<size_t>> at(spans.size(), std::vector<size_t>(ranges, 0));
    std::vector<std::vector<uint16_t>> range_ids(spans.size());
    for (size_t t = 0; t < spans.size(); ++t) range_ids[t].resize(spans[t].count);
    For_Each_Part(workers, spans.size(), [&](int, size_t t) {
      for (size_t k = 0; k < spans[t].count; ++k) {
        size_t r = range_of(spans[t].data[k]);
        range_ids[t][k] = static_cast<uint16_t>(r);
        ++at[t][r];
      }
    });
    range_start = Place_Ranges(at, ranges, empty);
    cities = Allocate_Records<HomeTown>(range_start[ranges]);
    For_Each_Part(workers, spans.size(), [&](int, size_t t) {
      for (size_t k = 0; k < spans[t].count; ++k)
        put(cities[at[t][range_ids[t][k]]++], spans[t].data[k]);
    });
  }
  if (empty) cities[0] = HomeTown{{}, static_cast<int32_t>(empty_callers), empty_calls};
  // Each range sorted, its equal texts summed into the first of them.
  // Only the ranges that hold cities are handed out: most two-byte
  // prefixes start no city, and handing out each would cost the workers a
  // shared counter's cache line.
  std::vector<size_t> held;
  size_t largest = 0;
  for (size_t r = 0; r < ranges; ++r)
    if (range_start[r + 1] > range_start[r]) {
      held.push_back(r);
      largest = std::max(largest, range_start[r + 1] - range_start[r]);
    }
  // Each worker's room, taken by the worker itself at its first range, so
  // that the workers fault their pages in side by side.
  std::vector<Piece_Scratch> scratch(static_cast<size_t>(workers));
  size_t piece = std::clamp<size_t>(largest, 1, Piece);
  std::atomic<bool> out_of_memory{false};
  std::vector<size_t> distinct(ranges, 0);
  For_Each_Part(workers, held.size(), [&](int w, size_t h) {
    Piece_Scratch& room = scratch[static_cast<size_t>(w)];
    if (!room.towns.data) {
      try {
        room.keys = Allocate_Records<uint64_t>(2 * piece);
        room.towns = Allocate_Records<HomeTown>(piece);
      } catch (const std::bad_alloc&) {
        out_of_memory = true;
      }
    }
    if (out_of_memory) return;
    size_t r = held[h];
    HomeTown* first = cities.data + range_start[r];
    HomeTown* last = cities.data + range_start[r + 1];
    Sort_Texts(first, static_cast<size_t>(last - first), 0, room);
    HomeTown* out = first;
    for (HomeTown* s = first; s < last; ++s) {
      if (out != first && std::memcmp(out[-1].CityState, s->CityState, 24) == 0) {
        out[-1].Callers += s->Callers;
        out[-1].Calls += s->Calls;
      } else {
        *out++ = *s;
      }
    }
    distinct[r] = static_cast<size_t>(out - first);
  });
  if (out_of_memory) throw std::bad_alloc();
  // The ranges closed up; where no text was repeated, nothing moves.
  size_t count = empty;
  for (size_t r = 0; r < ranges; ++r) {
    if (count != range_start[r])
      std::memmove(cities.data + count, cities.data + range_start[r],
                   distinct[r] * sizeof(HomeTown));
    count += distinct[r];
  }
  cities.size = count;
  return cities;
}
