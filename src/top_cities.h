// The top cities table: cities ranked by the calls of the users from them.
#pragma once

#include "bulletin_file.h"
#include "city_tally.h"
#include "report_context.h"

// The distinct cities of the scan's tables, each with its sums, in byte
// order: the order the ranking by calls starts from.
Report_Status Group_Cities(std::vector<City_Tally>& tallies, Record_Array<HomeTown>& TopCities2);

// Ranks the grouped cities by calls and appends the table to `outfile`;
// `TotCalls` is all their calls.
Report_Status Find_TopCities(Record_Array<HomeTown>& TopCities2, int64_t TotCalls,
                             int32_t NumberOfUsers, Report_Context& run, Bulletin_File& outfile);
