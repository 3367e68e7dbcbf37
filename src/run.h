// One run of the bulletin generator, from the banner to the closing message.
#pragma once

#include <string>
#include <vector>

#include "colors.h"
#include "config.h"
#include "console.h"
#include "tables.h"

// Exit statuses: 0 after a complete run, 1 after any early stop.
constexpr int Run_Complete = 0;
constexpr int Run_Stopped = 1;

struct Run_Options {
  // A check reads everything as a run does and writes no file at all.
  bool check = false;
};

// What the run found, for a check's summary.
struct Run_Report {
  bool defaults = false;  // there was no QUINTARO.CFG: its defaults were read
  Config config;
  Color_Codes colors{};
  int32_t records = -1;                // -1 before the users file is open
  std::vector<std::string> bulletins;  // the files the bulletins' names lead to
  std::vector<std::string> warnings;
  std::string stop_message;  // the message a stop gave
};

// The stop when memory runs out, for all but the users' records.
constexpr const char* No_Memory = "Insufficient Main Memory!";

// The stop for a file that cannot be opened (QUINTARO.CFG, the users file).
std::string Cannot_Open(const std::string& name);

// Warnings go to standard error as they are found (a check keeps them for
// its summary).
int Run_Quintaro(Console& console, const Bulletin_Date& today, const Run_Options& options,
                 Run_Report& report);
int Run_Quintaro(Console& console, const Bulletin_Date& today);
