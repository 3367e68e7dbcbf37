// A keyed hash of outside text (SipHash-2-4): with a key no one knows,
// no one can choose texts that collide, whichever of their bytes differ.
#pragma once

#include <cstddef>
#include <cstdint>

struct Hash_Key {
  uint64_t k0 = 0, k1 = 0;
};

// A new key, different every run.
Hash_Key Random_Hash_Key();

uint64_t Keyed_Hash(const void* bytes, size_t size, const Hash_Key& key);
