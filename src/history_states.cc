#include "history_states.h"

#include <cstring>

#include "civil_date.h"

namespace {

constexpr size_t Name_Bytes = sizeof(Name_Key::bytes);
// A varint of 64 bits takes at most 10 bytes.
constexpr int Varint_Most = 10;

const int64_t Epoch = Day_Number(Civil_Date{2000, 1, 1});

void Put_Varint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

bool Get_Varint(const uint8_t*& p, const uint8_t* end, uint64_t& v) {
  v = 0;
  for (int k = 0, shift = 0; k < Varint_Most && p < end; ++k, shift += 7) {
    uint8_t b = *p++;
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

uint64_t Zig(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t Zag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

bool Damaged(State_Reader& r) {
  r.damaged = true;
  return false;
}

}  // namespace

std::vector<uint8_t> Encode_Cities(const std::vector<City_Key>& cities) {
  static_assert(sizeof(City_Words::words) < 256, "a length fits a byte");
  std::vector<uint8_t> out;
  for (const City_Key& c : cities) {
    out.push_back(static_cast<uint8_t>(c.length));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.words);
    out.insert(out.end(), bytes, bytes + c.length);
  }
  return out;
}

bool Decode_Cities(const uint8_t* bytes, size_t length, std::vector<City_Key>& cities) {
  cities.clear();
  for (size_t at = 0; at < length;) {
    City_Key c{};
    c.length = bytes[at++];
    if (c.length > sizeof c.words || c.length > length - at) return false;
    std::memcpy(c.words, bytes + at, c.length);
    at += c.length;
    cities.push_back(c);
  }
  return true;
}

void Add_State(State_Writer& w, const Name_Key& name, const Stored_State& state) {
  Add_Name(w.names, name);
  std::vector<uint8_t>& out = w.names.bytes;
  Put_Varint(out, Zig(state.night - Epoch));
  Put_Varint(out, state.city);
  for (int c = 0; c < Count_Columns; ++c) Put_Varint(out, Zig(state.counts.count[c]));
}

void Copy_State(State_Writer& w, const State_Reader& r) {
  w.names.bytes.insert(w.names.bytes.end(), r.entry, r.p);
  w.names.last = r.name;
  ++w.names.count;
}

bool Read_State(State_Reader& r) {
  if (r.damaged) return false;
  if (r.left == 0) return r.p == r.end ? false : Damaged(r);
  const uint8_t* p = r.p;
  if (r.end - p < 2) return Damaged(r);
  size_t shared = p[0], kept = p[1], stop = shared + kept;
  // The first name shares nothing; every later one sorts after the one
  // before, at the first byte it does not share.
  bool first = r.entry == nullptr;
  if (stop > Name_Bytes || (first ? shared != 0 : shared >= Name_Bytes)) return Damaged(r);
  p += 2;
  char run = 0;
  if (stop < Name_Bytes) {
    if (p == r.end) return Damaged(r);
    run = static_cast<char>(*p++);
  }
  if (static_cast<size_t>(r.end - p) < kept) return Damaged(r);
  uint8_t before = static_cast<uint8_t>(r.name.bytes[shared]);
  std::memcpy(r.name.bytes + shared, p, kept);
  std::memset(r.name.bytes + stop, run, Name_Bytes - stop);
  if (!first && static_cast<uint8_t>(r.name.bytes[shared]) <= before) return Damaged(r);
  p += kept;
  uint64_t night = 0, city = 0, count = 0;
  // A night within a few thousand years of 2000.
  if (!Get_Varint(p, r.end, night) || night >= (uint64_t{1} << 24) || !Get_Varint(p, r.end, city) ||
      city >= r.cities)
    return Damaged(r);
  r.state.night = Zag(night) + Epoch;
  if (r.state.night > r.night) return Damaged(r);
  r.state.city = static_cast<uint32_t>(city);
  for (int c = 0; c < Count_Columns; ++c) {
    if (!Get_Varint(p, r.end, count) || count > 0xFFFF) return Damaged(r);
    r.state.counts.count[c] = static_cast<int16_t>(Zag(count));
  }
  r.entry = r.p;
  r.p = p;
  --r.left;
  return true;
}

namespace {

// Each step a bijection of the sum for a given word, and a different word
// a different sum: two BLOBs that differ in one word never sum alike.
constexpr uint64_t Checksum_Odd = 0x9E3779B97F4A7C15;

uint64_t Mix(uint64_t sum, uint64_t word) {
  sum = (sum ^ word) * Checksum_Odd;
  return sum ^ (sum >> 29);
}

uint64_t Word_At(const uint8_t* bytes) {
  uint64_t word = 0;
  // Little-endian on every machine: a history moves between them.
  for (int k = 7; k >= 0; --k) word = word << 8 | bytes[k];
  return word;
}

// Four sums side by side, each word into one of them, folded together at
// the end: a change within one word still changes its sum, and so the
// whole; the four chains of multiplications overlap.
uint64_t Sum_Bytes(uint64_t sum, const uint8_t* bytes, size_t size) {
  uint64_t lane[4] = {Mix(sum, size), sum + 1, sum + 2, sum + 3};
  size_t at = 0;
  for (; at + 32 <= size; at += 32)
    for (int k = 0; k < 4; ++k) lane[k] = Mix(lane[k], Word_At(bytes + at + 8 * k));
  for (; at + 8 <= size; at += 8) lane[0] = Mix(lane[0], Word_At(bytes + at));
  uint64_t tail = 0;
  for (size_t k = size; k > at; --k) tail = tail << 8 | bytes[k - 1];
  return Mix(Mix(Mix(Mix(lane[0], tail), lane[1]), lane[2]), lane[3]);
}

}  // namespace

uint64_t States_Checksum(int64_t night, uint64_t names, const uint8_t* cities, size_t city_bytes,
                         const uint8_t* data, size_t size) {
  uint64_t sum = Mix(Mix(0x6A09E667F3BCC908, static_cast<uint64_t>(night)), names);
  return Sum_Bytes(Sum_Bytes(sum, cities, city_bytes), data, size);
}
