#include "name_list.h"

#include <cstring>

namespace {

constexpr size_t Name_Bytes = sizeof(Name_Key::bytes);

}  // namespace

void Add_Name(Name_List& list, const Name_Key& name) {
  static_assert(Name_Bytes < 256, "a length fits a byte");
  size_t shared = 0;
  if (list.count > 0)
    while (shared < Name_Bytes && list.last.bytes[shared] == name.bytes[shared]) ++shared;
  size_t end = Name_Bytes;
  char run = name.bytes[Name_Bytes - 1];
  while (end > shared && name.bytes[end - 1] == run) --end;
  list.bytes.push_back(static_cast<uint8_t>(shared));
  list.bytes.push_back(static_cast<uint8_t>(end - shared));
  if (end < Name_Bytes) list.bytes.push_back(static_cast<uint8_t>(run));
  list.bytes.insert(list.bytes.end(), name.bytes + shared, name.bytes + end);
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
  if (end < Name_Bytes) run = static_cast<char>(*p++);
  std::memcpy(reader.name.bytes + shared, p, kept);
  std::memset(reader.name.bytes + end, run, Name_Bytes - end);
  reader.at = static_cast<size_t>(p + kept - reader.list->bytes.data());
  ++reader.next;
  return true;
}
