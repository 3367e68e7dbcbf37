// One run of quintaro-period: tonight recorded in the history, the period's
// tables written, all or nothing.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "period_options.h"
#include "period_plan.h"

constexpr int Period_Complete = 0;
constexpr int Period_Stopped = 1;
constexpr int Period_Refused = 2;       // a wrong command line, or a date before the last night
constexpr int Period_Check_Warned = 3;  // a check: a run would complete, with warnings

// What a run found, for a check's summary.
struct Period_Report {
  bool defaults = false;  // there was no QUINTARO.CFG: its defaults were read
  std::string users;      // the users file read
  int32_t records = -1;   // -1 before it is read
  bool separate = true;
  bool movement = true;
  bool history = false;         // QUINTARO.DB was read (there is one)
  std::string unread;           // what a run does with it first, unread until then
  int64_t last = INT64_MIN;     // its last night
  int64_t tonight = INT64_MIN;  // the night a run records, once known
  std::vector<Period_Plan> periods;
  std::vector<std::string> bulletins;  // the files the bulletins' names lead to
  std::vector<std::string> outputs;    // and those of the other formats
  std::vector<std::string> templates;  // the templates the tables are drawn from
  std::vector<std::string> warnings;
  std::string stop_message;
};

// `today` is tonight unless the options give a date. A check
// (options.action Check) fills `report` and writes nothing, the history
// only read.
int Run_Period(Console& console, const Period_Options& options, const Civil_Date& today,
               Period_Report& report);
// quintaro-period forget DATE: the nights from DATE on taken out of the
// history, as if they had never been recorded. No bulletin is written.
int Forget_Nights(Console& console, const Period_Options& options);
