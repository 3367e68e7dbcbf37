/*
 * Ranks a period's tables from the activity counted for each record. Rank_Period_Tables lays out
 * one table for each ranking, has Period_Cities fill the first, sorts the user rankings together
 * and then has Period_Users fill the others. The sort must come before Period_Users, which reads
 * the rankings place by place.
 */
#include "period_report.h"

#include <cstdio>

#include "city_tally.h"
#include "partition_sort.h"
#include "ranking.h"
#include "top_cities.h"
#include "top_users.h"
#include "user_record.h"

namespace {

std::string Title(const char* what, int size, const std::string& period) {
  char text[32];
  // Only the number passes through the buffer, and even the longest int needs 17 of its 32 bytes.
  // A size of 5 is padded to two places, in line with 10.
  std::snprintf(text, sizeof text, "Top %2d ", size);
  return text + std::string(what) + " - " + period;
}

void Period_Cities(Period_Tables& t, Table_Rows& rows) {
  std::vector<City_Tally> tally;
  tally.push_back(
      Start_City_Tally({{Random_Number(), Random_Number(), Random_Number(), Random_Number()}}));
  for (int32_t r = 0; r < t.board.records; ++r) {
    int32_t calls = Period_Count(t.activity[static_cast<size_t>(r)], rows.ranking);
    Tally_City(tally[0], Board_City(t.board, r), calls > 0 ? 1 : 0, calls);
  }
  int64_t TotCalls = Tallied_Calls(tally);
  Record_Array<HomeTown> cities = Distinct_Cities(tally, Available_Cores());
  Lazy_Sort by_calls = Start_Lazy_Sort(static_cast<int32_t>(cities.size));
  if (t.announce) Console_Printf(t.console, Lead_In(rows.Def(), true).c_str(), rows.size);
  Rank_Cities(cities, by_calls, TotCalls, rows);
}

// A ranked record that cannot be read stops the run: a row made of nothing
// would rank a user the file does not show.
bool Period_Users(Period_Tables& t, Ranking& ranking, Table_Rows& rows, std::string& error) {
  const Ranking_Def& def = rows.Def();
  if (t.announce) Console_Printf(t.console, Lead_In(def, true).c_str(), rows.size);
  auto fetch = [&](int32_t k, Candidate& c, std::string& failed) {
    // Places are put in order only as far as they are asked for, so place k may be read only after
    // this call.
    Rank_Through(ranking, k + 1);
    const IntArray& e = ranking.Number[static_cast<size_t>(k)];
    // Counts do not rise again further down, so the first without activity ends the table; that is
    // no failure, hence true.
    c.none = e.Value <= 0;
    if (c.none) return true;
    uint8_t bytes[Fetched_Bytes];
    RecordBytes record;
    if (!Board_Record(t.board, e.Place, bytes, record)) {
      failed = Cannot_Read(t.config.inputfilename);
      return false;
    }
    c.user = SysRecord{};
    Decode_User_Record(record, e.Value, def, c.user);
    // The period's count, never the record's own.
    c.user.Count = static_cast<int16_t>(e.Value);
    c.record = e.Place;
    return true;
  };
  return First_Not_Excluded(t.board.records, t.config.Exclude_Names, fetch, rows, error);
}

}  // namespace

bool Rank_Period_Tables(Period_Tables& t, Tops& tops, std::string& error) {
  Ranking rankings[Ranking_Count];
  std::vector<Ranking*> users_rankings;
  for (int k = 0; k < Ranking_Count; ++k) {
    const Ranking_Def& def = Rankings[k];
    // The indexing by k below counts on `tops.tables` being empty on entry, so that each table
    // lands at its ranking's index.
    Table_Rows& rows = tops.tables.emplace_back(Table_Rows{k});
    rows.size = def.kind == Table_Kind::Cities ? t.config.TopCitiesSize : t.config.TopUsersSize;
    rows.title = Title(def.title, rows.size, tops.facts.label);
    if (def.kind != Table_Kind::Users) continue;
    Record_Array<IntArray> entries =
        Allocate_Records<IntArray>(static_cast<size_t>(t.board.records));
    // Value is the count and Place the record: record 3 with a count of 12 becomes {12, 3}, so the
    // sorted entry still leads back to its record.
    for (int32_t r = 0; r < t.board.records; ++r)
      entries[static_cast<size_t>(r)] =
          IntArray{Period_Count(t.activity[static_cast<size_t>(r)], k), r};
    rankings[k] = Start_Ranking(std::move(entries));
    users_rankings.push_back(&rankings[k]);
  }
  // Table 0 is the cities' and the loop below takes every later one for users', so the order of
  // Rankings must keep to that.
  Period_Cities(t, tops.tables[0]);
  int32_t candidates = Candidate_Count(t.config.TopUsersSize, t.board.records);
  if (!Sort_Rankings(users_rankings, candidates, error)) return false;
  for (int k = 1; k < Ranking_Count; ++k)
    if (!Period_Users(t, rankings[k], tops.tables[static_cast<size_t>(k)], error)) return false;
  return true;
}
