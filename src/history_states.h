// Every name's state after a night, as the history keeps it to be read in
// one go (the table states): the night's cities once, then each name in
// name order, front-coded as a Name_List codes it, followed by varints:
// the day of its last change (days from 2000-01-01, zigzagged), its city
// among the cities, its counts (zigzagged). A night's names read and
// written this way take a fraction of the time a table's rows take.
//
// What is read is checked as it is read: a state that does not decode, is
// out of name order, names a city or a night it cannot, or holds more or
// fewer names than it says is damaged, and is never used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "name_list.h"
#include "user_counts.h"
#include "users_file.h"

struct Stored_State {
  int64_t night = 0;  // its last change's, as a day number
  uint32_t city = 0;  // among the snapshot's cities
  User_Counts counts;
  bool operator==(const Stored_State&) const = default;
};

// Each city: a length byte and its bytes.
std::vector<uint8_t> Encode_Cities(const std::vector<City_Key>& cities);
// False when the bytes are no list of cities.
bool Decode_Cities(const uint8_t* bytes, size_t length, std::vector<City_Key>& cities);

struct State_Writer {
  Name_List names;  // its bytes are the snapshot's data
};

// Adds `name`, which sorts after every name added before it.
void Add_State(State_Writer& w, const Name_Key& name, const Stored_State& state);

struct State_Reader {
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  int64_t night = 0;               // the snapshot's: no entry's is later
  size_t cities = 0;               // how many the snapshot has
  size_t left = 0;                 // names still to read, as the snapshot says
  Name_Key name{};                 // the last one read
  Stored_State state;              // its state
  const uint8_t* entry = nullptr;  // where its bytes start
  bool damaged = false;
};

// The next entry into reader.name and reader.state; false after the last,
// or when the bytes are damaged (then `damaged` is set).
bool Read_State(State_Reader& r);

// A checksum of a night's states, over all their bytes: a change within
// any eight bytes of one BLOB always changes it.
uint64_t States_Checksum(int64_t night, uint64_t names, const uint8_t* cities, size_t city_bytes,
                         const uint8_t* data, size_t size);

// Adds the entry `r` just read as its bytes are: right when the name
// added last is the one `r` read before it.
void Copy_State(State_Writer& w, const State_Reader& r);
