/*
 * Mixes a key and a run of bytes into 64 bits through four words of state. Keyed_Hash seeds the
 * state from the key, absorbs the text eight bytes at a time, then the tail with the length, and
 * ends with four more rounds.
 */
#include "keyed_hash.h"

#include <bit>
#include <cstring>

#include "platform.h"

namespace {

// Built byte by byte, so the value does not depend on the machine's byte order or on p's
// alignment.
uint64_t Little_Endian_Word(const unsigned char* p) {
  uint64_t w = 0;
  for (int k = 7; k >= 0; --k) w = w << 8 | p[k];
  return w;
}

struct Sip_State {
  uint64_t v0, v1, v2, v3;
};

void Round(Sip_State& s) {
  s.v0 += s.v1;
  s.v1 = std::rotl(s.v1, 13) ^ s.v0;
  s.v0 = std::rotl(s.v0, 32);
  s.v2 += s.v3;
  s.v3 = std::rotl(s.v3, 16) ^ s.v2;
  s.v0 += s.v3;
  s.v3 = std::rotl(s.v3, 21) ^ s.v0;
  s.v2 += s.v1;
  s.v1 = std::rotl(s.v1, 17) ^ s.v2;
  s.v2 = std::rotl(s.v2, 32);
}

void Absorb(Sip_State& s, uint64_t m) {
  s.v3 ^= m;
  Round(s);
  Round(s);
  s.v0 ^= m;
}

}  // namespace

Hash_Key Random_Hash_Key() {
  return Hash_Key{Random_Number(), Random_Number()};
}

uint64_t Keyed_Hash(const void* bytes, size_t size, const Hash_Key& key) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  Sip_State s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
              key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  size_t whole = size - size % 8;
  for (size_t at = 0; at < whole; at += 8) Absorb(s, Little_Endian_Word(p + at));
  // The last bytes, and the length in the top byte.
  unsigned char last[8] = {};
  std::memcpy(last, p + whole, size % 8);
  // At most seven tail bytes leave the top byte free. Size 15 absorbs one whole word, then seven
  // bytes with 15 on top; size 8 still absorbs a last word.
  Absorb(s, Little_Endian_Word(last) | static_cast<uint64_t>(size) << 56);
  s.v2 ^= 0xff;
  for (int k = 0; k < 4; ++k) Round(s);
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}
