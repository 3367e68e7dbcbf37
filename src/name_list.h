// A board's names in name order, each once, kept for the whole run in a
// fraction of their 25 bytes each: sorted names share their first bytes
// with the one before and end in a run of one byte (spaces, NULs), so each
// is stored as how much it shares, its bytes before that run, and the run's
// byte. Read only in order, from the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A name as stored: the record's 25 bytes. Fixed-size, so that tens of
// thousands of them cost no allocation each.
struct Name_Key {
  char bytes[25];
  bool operator==(const Name_Key& o) const { return std::memcmp(bytes, o.bytes, 25) == 0; }
};

struct Name_List {
  std::vector<uint8_t> bytes;
  size_t count = 0;
  Name_Key last{};  // the last name added, which the next shares bytes with
};

// Adds `name`, which sorts after every name added before it.
void Add_Name(Name_List& list, const Name_Key& name);

struct Name_Reader {
  const Name_List* list;
  size_t at = 0;    // in list->bytes
  size_t next = 0;  // how many names were read
  Name_Key name{};  // the last one read
};

// The next name into reader.name; false after the last.
bool Read_Name(Name_Reader& reader);
