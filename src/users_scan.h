// One sequential read of the users file that serves every report's reading
// pass: the three counts of each record and the cities' sums.
#pragma once

#include <cstdint>
#include <vector>

#include "city_tally.h"
#include "users_file.h"

struct Users_Scan {
  std::vector<int16_t> TimesOn;
  std::vector<int16_t> Uploads;
  std::vector<int16_t> Downloads;
  City_Tally cities;
};

// Records that a writer cut off meanwhile are read as far as they are there.
// Throws std::bad_alloc when the arrays cannot be had.
void Scan_Users_File(const Users_File& file, int32_t NumberOfUsers, Users_Scan& scan);

// The city text of a record as the cities report compares it: at most 24
// bytes from offset 25, through a line feed, up to a NUL. Returns its length.
int City_Text(RecordBytes record, char text[24]);
