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
    size_t k = City_Hash(s, tally.key) & mask;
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

// Sorting the texts. A range's cities are sorted in pieces a core's cache
// holds, at most this many cities; a larger range is first split in place
// by its bytes.
constexpr size_t Piece = 16384;

// A city of a piece while it is sorted, in 8 bytes: Chunk_Bytes bytes of its
// text (chunk `c` of Chunks, as a number that orders as they do) above its
// place in the piece.
constexpr int Place_Bits = 16;
constexpr int Chunk_Bytes = (64 - Place_Bits) / 8;
constexpr int Chunks = CityLimit / Chunk_Bytes;
static_assert(Chunks * Chunk_Bytes == CityLimit, "a text is whole chunks");
static_assert(Piece <= size_t{1} << Place_Bits, "a city's place in its piece fits below its chunk");

inline uint64_t Keyed_Chunk(const HomeTown& t, int c, size_t at) {
  uint64_t x = 0;
  std::memcpy(&x, t.CityState + Chunk_Bytes * c, Chunk_Bytes);
  return Big_Endian(x) | at;  // the bytes beyond the chunk are 0
}
inline size_t Place(uint64_t keyed) {
  return keyed & ((uint64_t{1} << Place_Bits) - 1);
}
inline uint64_t Chunk(uint64_t keyed) {
  return keyed >> Place_Bits;
}

// Whether city a's text from chunk `c` on sorts before b's, those before
// being equal.
inline bool Text_Before(const HomeTown* towns, uint64_t a, uint64_t b, int c) {
  if (Chunk(a) != Chunk(b)) return Chunk(a) < Chunk(b);
  const HomeTown &x = towns[Place(a)], &y = towns[Place(b)];
  int from = Chunk_Bytes * (c + 1);
  return std::memcmp(x.CityState + from, y.CityState + from,
                     static_cast<size_t>(CityLimit - from)) < 0;
}

// Sorts a piece's keyed cities, their texts equal before chunk `c`, by the
// rest of their texts; `spare` has room for n, and `differ` has the bits
// set in which some key differs from the first (found as they were keyed).
// The chunk is sorted a byte at a time from its last, taking only the bytes
// in which some chunks differ, each pass moving 8 bytes a city in order in
// the cache. Cities whose chunk is equal go on to the next chunk.
void Sort_Keyed(const HomeTown* towns, uint64_t* items, uint64_t* spare, size_t n, int c,
                uint64_t differ) {
  // Counting and placing 256 values a byte costs more than comparing a
  // few hundred cities.
  if (n < 256) {
    std::sort(items, items + n,
              [towns, c](uint64_t a, uint64_t b) { return Text_Before(towns, a, b, c); });
    return;
  }
  // A byte that all share would add one to the same count for every city,
  // each waiting for the one before.
  int shifts[Chunk_Bytes], bytes = 0;
  for (int b = 0; b < Chunk_Bytes; ++b)
    if ((differ >> (Place_Bits + 8 * b)) & 0xFF) shifts[bytes++] = Place_Bits + 8 * b;
  uint32_t count[Chunk_Bytes][256] = {};
  for (size_t k = 0; k < n; ++k)
    for (int d = 0; d < bytes; ++d) ++count[d][(items[k] >> shifts[d]) & 0xFF];
  uint64_t* from = items;
  uint64_t* to = spare;
  for (int d = 0; d < bytes; ++d) {
    int shift = shifts[d];
    uint32_t at[256], sum = 0;
    for (int v = 0; v < 256; ++v) at[v] = std::exchange(sum, sum + count[d][v]);
    for (size_t k = 0; k < n; ++k) to[at[(from[k] >> shift) & 0xFF]++] = from[k];
    std::swap(from, to);
  }
  if (from != items) std::memcpy(items, from, n * sizeof *items);
  if (c == Chunks - 1) return;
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
  Record_Array<uint64_t> keys;   // 2 * the piece
  Record_Array<HomeTown> towns;  // the piece
};

// Room for pieces of up to `largest` cities.
Piece_Scratch Allocate_Scratch(size_t largest) {
  size_t piece = std::clamp<size_t>(largest, 1, Piece);
  return Piece_Scratch{Allocate_Records<uint64_t>(2 * piece), Allocate_Records<HomeTown>(piece)};
}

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
  City_Words first, differ{};
  std::memcpy(first.words, a[0].CityState, CityLimit);
  for (size_t k = 1; k < n; ++k) {
    City_Words w;
    std::memcpy(w.words, a[k].CityState, CityLimit);
    for (int i = 0; i < CityWords; ++i) differ.words[i] |= w.words[i] ^ first.words[i];
  }
  auto* bytes = reinterpret_cast<const uint8_t*>(differ.words);
  for (int b = depth; b < CityLimit; ++b)
    if (bytes[b] != 0) return b;
  return CityLimit;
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
  if (depth == CityLimit) return;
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

// Sorts n cities and sums each text's into its first; returns how many
// distinct texts there are, now the first of the n.
size_t Sort_And_Sum(HomeTown* first, size_t n, Piece_Scratch& scratch) {
  Sort_Texts(first, n, 0, scratch);
  HomeTown* out = first;
  for (HomeTown* s = first; s < first + n; ++s) {
    if (out != first && std::memcmp(out[-1].CityState, s->CityState, CityLimit) == 0) {
      out[-1].Callers += s->Callers;
      out[-1].Calls += s->Calls;
    } else {
      *out++ = *s;
    }
  }
  return static_cast<size_t>(out - first);
}

HomeTown Town(const City_Slot& s) {
  HomeTown town;
  std::memcpy(town.CityState, s.words, CityLimit);
  town.CityState[CityLimit] = '\0';
  town.Callers = static_cast<int32_t>(s.callers);
  town.Calls = s.calls;
  return town;
}

// Runs part(worker, 0) .. part(worker, count - 1) over the workers, each
// taking the next part as it is free.
void For_Each_Part(int workers, size_t count, const std::function<void(int, size_t)>& part) {
  std::atomic<size_t> next{0};
  Run_Workers(workers, [&](int w) {
    for (size_t k; (k = next.fetch_add(1)) < count;) part(w, k);
  });
}

// The tables' cities as spans of slots: each table's used slots, once moved
// to its front, and each block of its appended slots.
struct Span {
  const City_Slot* data;
  size_t count;
};
struct Tallied_Cities {
  std::vector<Span> spans;
  size_t total = 0;  // cities in the spans, a text in several tables once in each
  int64_t empty_callers = 0, empty_calls = 0;
};

Tallied_Cities Gather_Spans(const std::vector<City_Tally>& tallies) {
  Tallied_Cities all;
  for (const City_Tally& tally : tallies) {
    all.empty_callers += tally.empty_callers;
    all.empty_calls += tally.empty_calls;
    all.spans.push_back(Span{tally.slots.data, tally.used});
    for (size_t b = 0; b < tally.more.size(); ++b)
      all.spans.push_back(Span{tally.more[b].data,
                               b + 1 < tally.more.size() ? tally.more[b].size : tally.more_used});
  }
  for (const Span& span : all.spans) all.total += span.count;
  return all;
}

// Moves each table's used slots to its front, where its span takes them.
void Compact_Tables(std::vector<City_Tally>& tallies, int workers) {
  For_Each_Part(workers, tallies.size(), [&](int, size_t t) {
    Record_Array<City_Slot>& slots = tallies[t].slots;
    std::remove_if(slots.data, slots.data + slots.size,
                   [](const City_Slot& s) { return s.words[0] == 0; });
  });
}

// The empty text, when some record has it, comes before every other.
size_t Empty_Places(const Tallied_Cities& all) {
  return all.empty_callers != 0 ? 1 : 0;
}
HomeTown Empty_Town(const Tallied_Cities& all) {
  return HomeTown{{}, static_cast<int32_t>(all.empty_callers), all.empty_calls};
}

// Every city copied out, sorted and summed on this thread.
Record_Array<HomeTown> One_Thread(const Tallied_Cities& all) {
  size_t empty = Empty_Places(all);
  Record_Array<HomeTown> cities = Allocate_Records<HomeTown>(empty + all.total);
  if (empty) cities[0] = Empty_Town(all);
  HomeTown* out = cities.data + empty;
  for (const Span& span : all.spans)
    for (size_t k = 0; k < span.count; ++k) *out++ = Town(span.data[k]);
  Piece_Scratch scratch = Allocate_Scratch(all.total);
  cities.size = empty + Sort_And_Sum(cities.data + empty, all.total, scratch);
  return cities;
}

// A text's words as numbers that order as the text does: the NUL-padded
// words compare in byte order once read most significant byte first.
struct Ordered_Words {
  uint64_t w[CityWords];
  explicit Ordered_Words(const City_Words& s) {
    for (int i = 0; i < CityWords; ++i) w[i] = Big_Endian(s.words[i]);
  }
  bool operator<(const Ordered_Words& o) const {
    return std::lexicographical_compare(w, w + CityWords, o.w, o.w + CityWords);
  }
  // The text's first two bytes.
  size_t Prefix() const { return static_cast<size_t>(w[0] >> 48); }
};
constexpr size_t Prefixes = size_t{1} << 16;
// At most this many ranges, so that a range's number, and how many
// splitters lie below a value, take 16 bits.
constexpr size_t Most_Ranges = Prefixes - 1;
static_assert(Most_Ranges <= UINT16_MAX);

// Ranges of text cut at splitters sampled from the cities, some 16 samples
// for every range and at least 32 from every span, so that the ranges hold
// about as many cities each, however the texts begin.
struct Text_Ranges {
  std::vector<Ordered_Words> splitters;
  // How many splitters have a first two bytes below each value: a city's
  // range is read from it where no splitter shares the city's first two
  // bytes, and searched for among those few that do.
  std::vector<uint16_t> below;

  size_t Count() const { return splitters.size() + 1; }
  size_t Of(const City_Slot& s) const {
    Ordered_Words x(s);
    size_t p = x.Prefix();
    auto first = splitters.begin() + below[p], last = splitters.begin() + below[p + 1];
    if (first == last) return below[p];
    return static_cast<size_t>(std::upper_bound(first, last, x) - splitters.begin());
  }
};

Text_Ranges Cut_Ranges(const Tallied_Cities& all, size_t ranges) {
  std::vector<Ordered_Words> samples;
  for (const Span& span : all.spans) {
    size_t n = std::max<size_t>(32, span.count * ranges * 16 / std::max<size_t>(all.total, 1));
    for (size_t k = 0; k < n && span.count > 0; ++k)
      samples.push_back(Ordered_Words(span.data[span.count * k / n]));
  }
  std::sort(samples.begin(), samples.end());
  Text_Ranges cut;
  for (size_t r = 1; r < ranges && !samples.empty(); ++r)
    cut.splitters.push_back(samples[samples.size() * r / ranges]);
  cut.below.assign(Prefixes + 1, 0);
  for (const Ordered_Words& s : cut.splitters) ++cut.below[s.Prefix() + 1];
  for (size_t p = 1; p < cut.below.size(); ++p)
    cut.below[p] = static_cast<uint16_t>(cut.below[p] + cut.below[p - 1]);
  return cut;
}

// Copies each city into its range of text, in an array for them all after
// the empty text's place, each span's cities of a range after the earlier
// spans'. Returns where each range starts, and the end.
std::vector<size_t> Place_In_Ranges(const Tallied_Cities& all, const Text_Ranges& cut, int workers,
                                    Record_Array<HomeTown>& cities) {
  const std::vector<Span>& spans = all.spans;
  size_t ranges = cut.Count();
  std::vector<std::vector<size_t>> at(spans.size(), std::vector<size_t>(ranges, 0));
  std::vector<std::vector<uint16_t>> range_of(spans.size());
  for (size_t t = 0; t < spans.size(); ++t) range_of[t].resize(spans[t].count);
  For_Each_Part(workers, spans.size(), [&](int, size_t t) {
    for (size_t k = 0; k < spans[t].count; ++k) {
      size_t r = cut.Of(spans[t].data[k]);
      range_of[t][k] = static_cast<uint16_t>(r);
      ++at[t][r];
    }
  });
  std::vector<size_t> range_start(ranges + 1);
  size_t position = Empty_Places(all);
  for (size_t r = 0; r < ranges; ++r) {
    range_start[r] = position;
    for (std::vector<size_t>& count : at) {
      size_t n = count[r];
      count[r] = position;
      position += n;
    }
  }
  range_start[ranges] = position;
  // From the system, its pages faulted in by the workers that fill them.
  cities = Allocate_Records<HomeTown>(position);
  For_Each_Part(workers, spans.size(), [&](int, size_t t) {
    for (size_t k = 0; k < spans[t].count; ++k)
      cities[at[t][range_of[t][k]]++] = Town(spans[t].data[k]);
  });
  return range_start;
}

// The ranges as the texts' first two bytes, each worker counting its share
// of the spans, when that leaves no range more than a worker's share of the
// cities: finding a city's range is then reading it. A table of Prefixes
// per worker is worth filling, adding up and placing from only when each
// has several cities for each entry. Returns where each range starts in
// `cities`, and the end; none when the ranges are not cut so.
std::vector<size_t> Place_By_Prefix(const Tallied_Cities& all, int workers,
                                    Record_Array<HomeTown>& cities) {
  const std::vector<Span>& spans = all.spans;
  auto share = static_cast<size_t>(workers);
  if (all.total / share < 2 * Prefixes) return {};
  std::vector<std::vector<uint32_t>> at(share, std::vector<uint32_t>(Prefixes, 0));
  Run_Workers(workers, [&](int w) {
    std::vector<uint32_t>& count = at[static_cast<size_t>(w)];
    for (size_t t = static_cast<size_t>(w); t < spans.size(); t += share)
      for (size_t k = 0; k < spans[t].count; ++k) ++count[Ordered_Words(spans[t].data[k]).Prefix()];
  });
  std::vector<size_t> range_start(Prefixes + 1);
  size_t position = Empty_Places(all);
  for (size_t p = 0; p < Prefixes; ++p) {
    range_start[p] = position;
    for (std::vector<uint32_t>& count : at) {
      size_t n = count[p];
      count[p] = static_cast<uint32_t>(position);
      position += n;
    }
    if (position - range_start[p] > all.total / share) return {};
  }
  range_start[Prefixes] = position;
  // From the system, its pages faulted in by the workers that fill them.
  cities = Allocate_Records<HomeTown>(position);
  Run_Workers(workers, [&](int w) {
    std::vector<uint32_t>& next = at[static_cast<size_t>(w)];
    for (size_t t = static_cast<size_t>(w); t < spans.size(); t += share)
      for (size_t k = 0; k < spans[t].count; ++k) {
        const City_Slot& s = spans[t].data[k];
        cities[next[Ordered_Words(s).Prefix()]++] = Town(s);
      }
  });
  return range_start;
}

// Sorts each range and sums its equal texts, then closes the ranges up:
// where no text was repeated, nothing moves.
void Sort_Ranges(Record_Array<HomeTown>& cities, const std::vector<size_t>& range_start,
                 int workers) {
  size_t ranges = range_start.size() - 1;
  // Only the ranges that hold cities are handed out.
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
  std::atomic<bool> out_of_memory{false};
  std::vector<size_t> distinct(ranges, 0);
  For_Each_Part(workers, held.size(), [&](int w, size_t h) {
    Piece_Scratch& room = scratch[static_cast<size_t>(w)];
    if (!room.towns.data) {
      try {
        room = Allocate_Scratch(largest);
      } catch (const std::bad_alloc&) {
        out_of_memory = true;
      }
    }
    if (out_of_memory) return;
    size_t r = held[h];
    distinct[r] =
        Sort_And_Sum(cities.data + range_start[r], range_start[r + 1] - range_start[r], room);
  });
  if (out_of_memory) throw std::bad_alloc();
  size_t count = range_start[0];
  for (size_t r = 0; r < ranges; ++r) {
    if (count != range_start[r])
      std::memmove(cities.data + count, cities.data + range_start[r],
                   distinct[r] * sizeof(HomeTown));
    count += distinct[r];
  }
  cities.size = count;
}

// The cities cut into ranges of text (by their first two bytes where those
// spread them, else at sampled splitters), each range sorted and its equal
// texts summed on its own, side by side, in the array they are handed back in:
// the ranges in order are then every city in order.
Record_Array<HomeTown> Many_Cores(const Tallied_Cities& all, int workers) {
  Record_Array<HomeTown> cities;
  std::vector<size_t> range_start = Place_By_Prefix(all, workers, cities);
  if (range_start.empty()) {
    // Ranges small enough for a core's cache, several per worker.
    size_t ranges =
        std::clamp<size_t>(all.total / Piece, static_cast<size_t>(workers) * 8, Most_Ranges);
    range_start = Place_In_Ranges(all, Cut_Ranges(all, ranges), workers, cities);
  }
  if (Empty_Places(all)) cities[0] = Empty_Town(all);
  Sort_Ranges(cities, range_start, workers);
  return cities;
}

// Fewer cities than this are sorted on the calling thread: starting
// threads would cost more than they save. A board of the format's own size
// (32,767 records at most) has fewer.
constexpr size_t Threaded_Cities = 65536;

}  // namespace

Record_Array<HomeTown> Distinct_Cities(std::vector<City_Tally>& tallies, int cores) {
  Tallied_Cities all = Gather_Spans(tallies);
  int workers = all.total < Threaded_Cities ? 1 : std::max(cores, 1);
  Compact_Tables(tallies, workers);
  if (workers == 1) return One_Thread(all);
  return Many_Cores(all, workers);
}
