#include "period_report.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "city_tally.h"
#include "partition_sort.h"
#include "percent.h"
#include "ranking.h"
#include "tables.h"
#include "top_users.h"

namespace {

std::string Title(const char* what, int size, const std::string& period) {
  char text[32];
  std::snprintf(text, sizeof text, "Top %2d ", size);
  return text + std::string(what) + " - " + period;
}

Report_Status Period_Cities(Period_Tables& t, Bulletin_File& outfile) {
  Record_Array<HomeTown> cities;
  Lazy_Sort by_calls;
  int64_t TotCalls = 0;
  try {
    std::vector<City_Tally> tally;
    tally.push_back(
        Start_City_Tally({{Random_Number(), Random_Number(), Random_Number(), Random_Number()}}));
    for (int32_t r = 0; r < t.board.records; ++r) {
      int16_t calls = t.activity[static_cast<size_t>(r)].times_on;
      Tally_City(tally[0], City_Text(t.board.Record(r)), calls > 0 ? 1 : 0, calls);
    }
    TotCalls = Tallied_Calls(tally);
    cities = Distinct_Cities(tally, Available_Cores());
    by_calls = Start_Lazy_Sort(static_cast<int32_t>(cities.size));
  } catch (const std::bad_alloc&) {
    return Report_Status::No_Memory;
  }
  int TopCitiesSize = t.config.TopCitiesSize;
  Console_Printf(t.console, "\nCalculating the Top %2d Cities............\n", TopCitiesSize);
  int32_t rows = std::clamp<int32_t>(TopCitiesSize, 0, static_cast<int32_t>(cities.size));
  try {
    Sort_Prefix(cities.data, by_calls, rows, Calls_Before{});
  } catch (const std::bad_alloc&) {
    return Report_Status::No_Memory;
  }
  Write_Period_Cities_Head(outfile, t.colors, Title("Cities", TopCitiesSize, t.period));
  int32_t shown = 0;
  for (; shown < rows && cities[shown].Calls > 0; ++shown)
    Write_City_Row(outfile, t.colors, cities[shown], Share_Percent(cities[shown].Calls, TotCalls));
  if (shown == 0) Write_Cities_None(outfile, t.colors, "No calls in this period");
  Write_Cities_Bottom(outfile, t.colors);
  return Report_Status::Done;
}

struct Users_Kind {
  Users_Table table;
  const char* title;
  const char* none;
  const char* lead_in;
  int16_t User_Counts::*count;
};

constexpr Users_Kind Kinds[3] = {
    {Users_Table::Uploaders, "Uploaders", "No uploads in this period",
     "Calculating the Top %2d Uploaders.........\n", &User_Counts::uploads},
    {Users_Table::Downloaders, "Downloaders", "No downloads in this period",
     "Calculating the Top %2d Downloaders.......\n", &User_Counts::downloads},
    {Users_Table::Callers, "Callers", "No calls in this period",
     "Calculating Top %2d Callers...............\n", &User_Counts::times_on},
};

Report_Status Period_Users(Period_Tables& t, const Users_Kind& kind, Ranking& ranking,
                           Bulletin_File& outfile) {
  int TopUsersSize = t.config.TopUsersSize;
  int32_t records = t.board.records;
  Console_Printf(t.console, kind.lead_in, TopUsersSize);
  Write_Period_Users_Head(outfile, t.colors, kind.table, Title(kind.title, TopUsersSize, t.period));
  int32_t Maximum = TopUsersSize, shown = 0;
  for (int32_t k = 0; k < Maximum && k < records; ++k) {
    try {
      Rank_Through(ranking, k + 1);
    } catch (const std::bad_alloc&) {
      return Report_Status::No_Memory;
    }
    const IntArray& e = ranking.Number[static_cast<size_t>(k)];
    if (e.Value <= 0) break;
    SysRecord u{};
    Decode_User_Record(t.board.Record(e.Place), e.Value, kind.table, u);
    u.NumDownloads = u.NumUploads = u.NumTimesOn = static_cast<int16_t>(e.Value);
    if (Check_for_Exclusion(u.UserName, t.config.Exclude_Names) != 0) {
      Write_User_Row(outfile, t.colors, kind.table, u);
      ++shown;
    } else {
      ++Maximum;
    }
  }
  if (shown == 0) Write_Users_None(outfile, t.colors, kind.table, kind.none);
  Write_Users_Bottom(outfile, t.colors, kind.table);
  return Report_Status::Done;
}

}  // namespace

Report_Status Write_Period_Tables(Period_Tables& t, Bulletin_File* (&outfile)[4]) {
  Report_Status status = Period_Cities(t, *outfile[0]);
  if (status != Report_Status::Done) return status;
  Ranking rankings[3];
  try {
    for (int k = 0; k < 3; ++k) {
      Record_Array<IntArray> entries =
          Allocate_Records<IntArray>(static_cast<size_t>(t.board.records));
      for (int32_t r = 0; r < t.board.records; ++r)
        entries[static_cast<size_t>(r)] =
            IntArray{t.activity[static_cast<size_t>(r)].*Kinds[k].count, r};
      rankings[k] = Start_Ranking(std::move(entries));
    }
  } catch (const std::bad_alloc&) {
    return Report_Status::No_Memory;
  }
  int32_t candidates = Candidate_Count(t.config.TopUsersSize, t.board.records);
  if (!Sort_Rankings({&rankings[0], &rankings[1], &rankings[2]}, candidates))
    return Report_Status::No_Memory;
  for (int k = 0; k < 3; ++k) {
    status = Period_Users(t, Kinds[k], rankings[k], *outfile[k + 1]);
    if (status != Report_Status::Done) return status;
  }
  return Report_Status::Done;
}
