// The top cities table: cities ranked by the calls of the users from them.
#pragma once

#include "bulletin_file.h"
#include "city_tally.h"
#include "report_context.h"

// Groups the cities of the scan, ranks them by calls and appends the table
// to `outfile`.
Report_Status Find_TopCities(std::vector<City_Tally>& tallies, int32_t NumberOfUsers,
                             Report_Context& run, Bulletin_File& outfile);
