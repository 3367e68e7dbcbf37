// The period tables, ranked as the lifetime tables are: one activity
// entry per record in record order, the same sort, the same exclusions, the
// cities in byte order before they are ranked by calls. A table's rows end
// at its first entry without activity.
#pragma once

#include <string>
#include <vector>

#include "config.h"
#include "console.h"
#include "period_activity.h"
#include "period_board.h"
#include "table_rows.h"

struct Period_Tables {
  const Period_Board& board;
  const std::vector<User_Counts>& activity;  // one a record
  const Config& config;
  Console& console;
  bool announce = true;  // each table's lead-in on the console
};

// Fills `tops.tables`, one for each ranking, titled with the period's
// label: false with the stop's message in `error` when a ranked record
// cannot be read from the users file or memory ran out.
bool Rank_Period_Tables(Period_Tables& t, Tops& tops, std::string& error);
