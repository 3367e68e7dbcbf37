#include "keyed_hash.h"

#include <gtest/gtest.h>

#include <set>

// The published SipHash-2-4 vectors: key 00 01 .. 0f, message 00 01 ..
// of each length.
TEST(KeyedHash, GivesThePublishedValues) {
  const Hash_Key key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  unsigned char message[64];
  for (int k = 0; k < 64; ++k) message[k] = static_cast<unsigned char>(k);
  EXPECT_EQ(Keyed_Hash(message, 0, key), 0x726fdb47dd0e0e31ull);
  EXPECT_EQ(Keyed_Hash(message, 15, key), 0xa129ca6149be45e5ull);
}

// Every byte counts, under every key: texts alike in all but one byte,
// anywhere in a 25-byte name, never share a value.
TEST(KeyedHash, EveryByteOfTheTextCounts) {
  for (int round = 0; round < 4; ++round) {
    Hash_Key key = Random_Hash_Key();
    std::set<uint64_t> seen;
    unsigned char name[25] = {};
    for (int at = 0; at < 25; ++at)
      for (int b = 1; b < 256; b += 17) {
        name[at] = static_cast<unsigned char>(b);
        EXPECT_TRUE(seen.insert(Keyed_Hash(name, sizeof name, key)).second) << at << " " << b;
        name[at] = 0;
      }
  }
}
