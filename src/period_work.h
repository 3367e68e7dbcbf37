// One period of a night's run, from the history to its ranked tables: what
// they cover, each record's activity, and the previous period's that the
// movement compares with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config.h"
#include "console.h"
#include "history_db.h"
#include "name_list.h"
#include "period_activity.h"
#include "period_board.h"
#include "period_plan.h"
#include "period_spec.h"
#include "table_rows.h"

// What every period of the night is worked out from, the night recorded.
struct Period_Night {
  History& history;
  const Period_Board& board;
  const Name_List& names;
  const std::vector<int32_t>& order;  // each name's first record
  std::vector<bool> first_record;     // a later record of a name has none
  int64_t tonight = 0;
  int64_t known = 0;   // the first day whose baseline the history has
  int64_t pruned = 0;  // the changes before this night were removed
  bool movement = true;
};

Period_Plan Plan_Period(const Period_Night& night, const Period_Spec& p);

struct Period_Work {
  Tops tops;
  std::vector<User_Counts> activity;  // one a record
  // The previous period's activity, when the run shows the movement and
  // the history has that period (`compared`).
  bool compared = false;
  std::vector<User_Counts> previous;
};

// Reads what the history knows of the night from `history`: false with
// `error` set.
bool Start_Period_Night(Period_Night& night, std::string& error);

// Fills `work` for the period; `kept` grows to the days of changes its
// movement needs. False with `error` set when the history fails.
bool Work_Out_Period(Period_Night& night, const Period_Spec& p, Period_Work& work, int& kept,
                     std::string& error);

// The days whose baselines (each name's state the night before) this run's
// periods and a week's and a month's, with their previous periods, need
// tonight and tomorrow: the history keeps those nights' states.
// The first day the history knows is one: a period that starts earlier
// counts from it.
std::vector<int64_t> Kept_Baseline_Days(const std::vector<Period_Spec>& periods, int64_t tonight,
                                        int64_t known);

// Ranks the period's tables into `work.tops`, and the previous period's
// beside them for each row's movement; the activity is let go of then.
// False with the stop's message in `error` when a ranked record cannot be
// read from the users file or memory ran out.
bool Rank_Period(const Period_Night& night, const Config& config, Console& console,
                 Period_Work& work, std::string& error);
