#include "top_cities.h"

#include <algorithm>
#include <new>

#include "no_memory.h"
#include "partition_sort.h"
#include "percent.h"

void Rank_Cities(Record_Array<HomeTown>& cities, Lazy_Sort& by_calls, int64_t TotCalls,
                 Table_Rows& rows) {
  // Only the rows shown need their final places; the rest of the order
  // never reaches a bulletin.
  int32_t shown = std::clamp<int32_t>(rows.size, 0, static_cast<int32_t>(cities.size));
  Sort_Prefix(cities.data, by_calls, shown, Calls_Before{});
  for (int32_t k = 0; k < shown; ++k) {
    const HomeTown& e = cities[static_cast<size_t>(k)];
    if (!rows.title.empty() && e.Calls <= 0) break;
    rows.cities.push_back(City_Row{e, Share_Percent(e.Calls, TotCalls)});
  }
}

bool Find_TopCities(Record_Array<HomeTown>& TopCities2, int64_t TotCalls, int32_t NumberOfUsers,
                    Report_Context& run, Table_Rows& rows, std::string& error) {
  // On a worker thread beside the rankings' sorts: its memory stop is its own.
  try {
    Lazy_Sort by_calls = Start_Lazy_Sort(static_cast<int32_t>(TopCities2.size));
    rows.size = run.config.TopCitiesSize;
    Console_Printf(run.console, Lead_In(rows.Def(), false).c_str(), rows.size);
    Progress_Phase grouping = Start_Phase(NumberOfUsers - 1);
    Show_Progress_Steps(run.console, grouping, 0, NumberOfUsers);
    Rank_Cities(TopCities2, by_calls, TotCalls, rows);
  } catch (const std::bad_alloc&) {
    error = No_Memory;
    return false;
  }
  return true;
}
