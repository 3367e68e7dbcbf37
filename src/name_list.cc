/*
 * Codes each name against the one before it and rebuilds it the same way. Add_Name compares with
 * list.last; Read_Name leaves the shared first bytes of reader.name in place from the previous
 * read, so the caller must not change that name between calls.
 */
#include "name_list.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t Name_Bytes = sizeof(Name_Key::bytes);

// How many first bytes two names share, eight at a time.
size_t Shared_Bytes(const Name_Key& a, const Name_Key& b) {
  for (size_t k = 0; k + 8 <= Name_Bytes; k += 8) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a.bytes + k, 8);
    std::memcpy(&y, b.bytes + k, 8);
    // The first differing byte holds the lowest set bits on little endian and the highest on big
    // endian; a lowest bit of 19 gives byte 19 / 8 = 2.
    if (x != y)
      return k + static_cast<size_t>(std::endian::native == std::endian::little
                                         ? std::countr_zero(x ^ y)
                                         : std::countl_zero(x ^ y)) /
                     8;
  }
  size_t shared = Name_Bytes / 8 * 8;
  while (shared < Name_Bytes && a.bytes[shared] == b.bytes[shared]) ++shared;
  return shared;
}

}  // namespace

void Add_Name(Name_List& list, const Name_Key& name) {
  static_assert(Name_Bytes < 256, "a length fits a byte");
  size_t shared = list.count > 0 ? Shared_Bytes(list.last, name) : 0;
  size_t end = Name_Bytes;
  // ANNA SMITH after ANNA, both padded with spaces, shares 5 bytes and ends at 10: it is stored as
  // 5, 5, a space and SMITH, 8 bytes for 25.
  char run = name.bytes[Name_Bytes - 1];
  while (end > shared && name.bytes[end - 1] == run) --end;
  size_t at = list.bytes.size();
  list.bytes.resize(at + 2 + (end < Name_Bytes) + (end - shared));
  uint8_t* p = list.bytes.data() + at;
  *p++ = static_cast<uint8_t>(shared);
  *p++ = static_cast<uint8_t>(end - shared);
  if (end < Name_Bytes) *p++ = static_cast<uint8_t>(run);
  std::memcpy(p, name.bytes + shared, end - shared);
  list.last = name;
  ++list.count;
}

bool Read_Name(Name_Reader& reader) {
  if (reader.next == reader.list->count) return false;
  const uint8_t* p = reader.list->bytes.data() + reader.at;
  size_t shared = p[0], kept = p[1];
  size_t end = shared + kept;
  p += 2;
  char run = 0;
  // The same test as in Add_Name decides whether a run byte is there.
  if (end < Name_Bytes) run = static_cast<char>(*p++);
  std::memcpy(reader.name.bytes + shared, p, kept);
  std::memset(reader.name.bytes + end, run, Name_Bytes - end);
  reader.at = static_cast<size_t>(p + kept - reader.list->bytes.data());
  ++reader.next;
  return true;
}
