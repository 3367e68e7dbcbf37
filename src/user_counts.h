// One user's counts as the history keeps them and a period compares them:
// one for each of the tables' count columns.
#pragma once

#include <cstdint>

#include "rankings.h"

struct User_Counts {
  int16_t count[Count_Columns] = {};
  bool operator==(const User_Counts&) const = default;
};
