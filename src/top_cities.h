// The top cities table: cities ranked by the calls of the users from them.
#pragma once

#include <string>

#include "city_tally.h"
#include "partition_sort.h"
#include "report_context.h"
#include "table_rows.h"

// Ranks the grouped cities by calls (`by_calls` started for them) and fills `rows` with the first
// `rows.size`; `TotCalls` is all their calls. A period table's rows end at
// the first city without calls.
void Rank_Cities(Record_Array<HomeTown>& cities, Lazy_Sort& by_calls, int64_t TotCalls,
                 Table_Rows& rows);

// The lifetime table, shown on the console as it is ranked: false with the
// stop's message in `error` when memory ran out.
bool Find_TopCities(Record_Array<HomeTown>& TopCities2, int64_t TotCalls, int32_t NumberOfUsers,
                    Report_Context& run, Table_Rows& rows, std::string& error);
