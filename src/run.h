// One run of the bulletin generator, from the banner to the closing message.
#pragma once

#include <string>
#include <vector>

#include "colors.h"
#include "config.h"
#include "console.h"
#include "run_files.h"
#include "run_steps.h"
#include "table_rows.h"

// Exit statuses: 0 after a complete run, 1 after any early stop, 2 for an
// argument not understood; a check that finds a run would complete with
// warnings gives 3.
constexpr int Run_Complete = 0;
constexpr int Run_Stopped = 1;
constexpr int Run_Usage_Error = 2;
constexpr int Check_Warned = 3;

struct Run_Options {
  // A check reads everything as a run does and writes no file at all.
  bool check = false;
  // Any warning about QUINTARO.CFG stops the run before anything is written.
  bool strict = false;
  Output_Options outputs;
};

// What the run found, for a check's summary.
struct Run_Report {
  bool defaults = false;  // there was no QUINTARO.CFG: its defaults were read
  Config config;
  Color_Codes colors{};
  int32_t records = -1;                // -1 before the users file is open
  std::vector<std::string> bulletins;  // the files the bulletins' names lead to
  std::vector<std::string> outputs;    // and those of the other formats
  std::vector<std::string> templates;  // the templates the tables are drawn from
  std::vector<std::string> warnings;
  // The records each excluded name matches; -1 before they are counted.
  int64_t excluded_matches[5] = {-1, -1, -1, -1, -1};
  std::string stop_message;  // the message a stop gave
};

// Warnings go to standard error as they are found (a check keeps them for
// its summary).
int Run_Quintaro(Console& console, const Bulletin_Date& today, const Run_Options& options,
                 Run_Report& report);
