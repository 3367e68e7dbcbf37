/*
 * Copies a name's state to and from a row of fixed size. Packing and unpacking use the same
 * offsets, and numbers go byte by byte, so rows read alike on machines of either byte order.
 */
#include "name_states.h"

#include <algorithm>
#include <cstring>

namespace {

// Each offset follows from the field before: with a name of 25 and a city of 24, they are 26, 50,
// 54 and 58.
constexpr size_t City_At = NameLimit + 1, Night_At = City_At + CityLimit, Record_At = Night_At + 4,
                 Counts_At = Record_At + 4;

void Put_32(uint8_t* out, int32_t value) {
  // Shifted as unsigned, so -1 becomes four 0xFF bytes and Get_32 turns them back.
  auto v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(v >> (8 * k));
}

int32_t Get_32(const uint8_t* in) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(in[k]) << (8 * k);
  return static_cast<int32_t>(v);
}

}  // namespace

void Pack_Name_State(const Name_State& s, uint8_t* out) {
  std::memcpy(out, s.name.bytes, NameLimit);
  out[NameLimit] = static_cast<uint8_t>(s.city.length);
  std::memcpy(out + City_At, s.city.words, CityLimit);
  Put_32(out + Night_At, s.night);
  Put_32(out + Record_At, s.record);
  for (int c = 0; c < Count_Columns; ++c) {
    auto v = static_cast<uint16_t>(s.counts.count[c]);
    out[Counts_At + 2 * c] = static_cast<uint8_t>(v);
    out[Counts_At + 2 * c + 1] = static_cast<uint8_t>(v >> 8);
  }
}

Name_State Unpack_Name_State(const uint8_t* in) {
  Name_State s;
  std::memcpy(s.name.bytes, in, NameLimit);
  // Cleared first, so the words past the city's length are zero whatever the row holds there.
  s.city = City_Key{};
  s.city.length = std::min<uint32_t>(in[NameLimit], CityLimit);
  std::memcpy(s.city.words, in + City_At, s.city.length);
  s.night = Get_32(in + Night_At);
  s.record = Get_32(in + Record_At);
  for (int c = 0; c < Count_Columns; ++c)
    s.counts.count[c] = static_cast<int16_t>(
        static_cast<uint16_t>(in[Counts_At + 2 * c] | in[Counts_At + 2 * c + 1] << 8));
  return s;
}
