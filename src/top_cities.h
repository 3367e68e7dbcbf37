// The top cities table: cities ranked by the calls of the users from them.
#pragma once

#include "bulletin_file.h"
#include "city_tally.h"
#include "report_context.h"

// Groups the cities of the scan, ranks them by calls and appends the table
// to `outfile`. False when its array cannot be had.
bool Find_TopCities(const City_Tally& tally, int32_t NumberOfUsers, Report_Context& run,
                    Bulletin_File& outfile);
