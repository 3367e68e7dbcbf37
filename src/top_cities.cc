#include "top_cities.h"

#include <algorithm>
#include <new>

#include "partition_sort.h"
#include "percent.h"
#include "tables.h"

Report_Status Group_Cities(std::vector<City_Tally>& tallies, Record_Array<HomeTown>& TopCities2) {
  try {
    TopCities2 = Distinct_Cities(tallies, Available_Cores());
  } catch (const std::bad_alloc&) {
    return Report_Status::No_Memory;
  }
  return Report_Status::Done;
}

Report_Status Find_TopCities(Record_Array<HomeTown>& TopCities2, int64_t TotCalls,
                             int32_t NumberOfUsers, Report_Context& run, Bulletin_File& outfile) {
  Lazy_Sort by_calls;
  try {
    by_calls = Start_Lazy_Sort(static_cast<int32_t>(TopCities2.size));
  } catch (const std::bad_alloc&) {
    return Report_Status::No_Memory;
  }
  int32_t NumberOfCities = static_cast<int32_t>(TopCities2.size);
  int TopCitiesSize = run.config.TopCitiesSize;

  Console_Printf(run.console, "\nCalculating the Top %2d Cities............    ", TopCitiesSize);
  Progress_Phase grouping = Start_Phase(NumberOfUsers - 1);
  Show_Progress_Steps(run.console, grouping, 0, NumberOfUsers);

  // Only the rows shown need their final places; the rest of the order
  // never reaches a bulletin.
  int32_t rows = std::clamp<int32_t>(TopCitiesSize, 0, NumberOfCities);
  try {
    Sort_Prefix(TopCities2.data, by_calls, rows, Calls_Before{});
  } catch (const std::bad_alloc&) {
    return Report_Status::No_Memory;
  }

  Write_Cities_Head(outfile, run.colors, TopCitiesSize);
  for (int32_t counter = 0; counter < rows; ++counter) {
    const HomeTown& e = TopCities2[counter];
    Write_City_Row(outfile, run.colors, e, Share_Percent(e.Calls, TotCalls));
  }
  Write_Cities_Bottom(outfile, run.colors);
  return Report_Status::Done;
}
