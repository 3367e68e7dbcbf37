// A board's simulated year, night by night, as the fixture's own numbers:
// callers calling, up- and downloading, new users, a user deleted, counts
// reset, a name renamed, a city moved and a name on a second record.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "period_helpers.h"

struct Counts {
  int16_t times_on, uploads, downloads;
  bool operator==(const Counts&) const = default;
};
Counts Of(const Fixture_User& u);

// What the history knows of a name after a night: its first record's.
struct Stored {
  Counts counts;
  std::string city;
};
using Night_State = std::map<std::string, Stored>;
Night_State State_Of(const Board& board);

Fixture_User New_User(std::mt19937& random, int id, bool veteran);
// One night of the board's life; `night` counts from 0.
void Live_Night(Board& board, std::mt19937& random, int night, int& next_id);

// The period tables' rule: tonight's less the baseline, or tonight's when
// it went down; a negative count is 0.
int32_t Activity(int16_t tonight, int16_t base);
Counts Activity(const Counts& tonight, const Counts& base);
