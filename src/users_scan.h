// One sequential read of the users file that serves every report's reading
// pass: the users rankings' entries and the cities' sums.
#pragma once

#include <cstdint>
#include <vector>

#include "city_tally.h"
#include "ranking.h"
#include "rankings.h"
#include "record_array.h"
#include "report_context.h"
#include "users_file.h"

struct Users_Scan {
  // For each users table (by its place in Rankings), entry r is {the count
  // of record r, r}; the cities' stays empty.
  Record_Array<IntArray> counts[Ranking_Count];
  // One table of cities per reading thread.
  std::vector<City_Tally> cities;
};

// Reads with up to `threads` threads, each over its own runs of records.
// Records that a writer cut off meanwhile are read as far as they are there.
Report_Status Scan_Users_File(const Users_File& file, int32_t NumberOfUsers, int threads,
                              Users_Scan& scan);
