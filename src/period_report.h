// The four period tables, ranked as the lifetime tables are: one activity
// entry per record in record order, the same sort, the same exclusions, the
// cities in byte order before they are ranked by calls. A table's rows end
// at its first entry without activity.
#pragma once

#include <string>
#include <vector>

#include "bulletin_file.h"
#include "colors.h"
#include "config.h"
#include "period_activity.h"
#include "period_board.h"
#include "report_context.h"

struct Period_Tables {
  const Period_Board& board;
  const std::vector<User_Counts>& activity;  // one a record
  const Config& config;
  const Color_Codes& colors;
  Console& console;
  std::string period;  // "This Week", and since when where the history is younger
};

// Writes the tables to `outfile(k)`, k 0 to 3.
Report_Status Write_Period_Tables(Period_Tables& t, Bulletin_File* (&outfile)[4]);
