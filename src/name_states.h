// A name's state as the history last stored it, packed at fixed offsets
// for the snapshot: latest's rows in name order, read back in one go.
#pragma once

#include <cstddef>
#include <cstdint>

#include "history_db.h"

struct Name_State {
  Name_Key name;
  City_Key city;
  User_Counts counts;
  int32_t night = 0;    // the day it was stored, as a day number
  int32_t record = -1;  // the name's first record that night, -1 for none
};

// name 25, the city's length 1, the city 24, night 4, record 4, then the
// counts, 2 each; numbers low byte first.
constexpr size_t Name_State_Bytes = NameLimit + 1 + CityLimit + 4 + 4 + 2 * Count_Columns;

void Pack_Name_State(const Name_State& s, uint8_t* out);
// A length past the city's field is cut to it.
Name_State Unpack_Name_State(const uint8_t* in);
