#include "night_series.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "civil_date.h"
#include "history_nightly.h"
#include "history_sql.h"
#include "period_activity.h"

namespace {

// A row whose count a night adds to: set, table and row.
struct Row_At {
  size_t set, table, row;
};
using Rows_By_Key = std::map<std::string, std::vector<Row_At>, std::less<>>;

int64_t Day_Of(const std::string& iso) {
  Civil_Date d{};
  Parse_Iso_Date(iso, d);
  return Day_Number(d);
}

// Each ranked users row's name, found by its record in one walk of the
// names; a record that is not its name's first has none.
Rows_By_Key Users_Rows(const Series_Source& source, const std::vector<Tops>& sets) {
  std::map<int32_t, std::vector<Row_At>> by_record;
  for (size_t s = 0; s < sets.size(); ++s)
    for (size_t t = 0; t < sets[s].tables.size(); ++t)
      for (size_t r = 0; r < sets[s].tables[t].records.size(); ++r)
        by_record[sets[s].tables[t].records[r]].push_back({s, t, r});
  Rows_By_Key by_name;
  Name_Reader reader{&source.names};
  for (size_t n = 0; !by_record.empty() && Read_Name(reader); ++n) {
    auto found = by_record.find(source.order[n]);
    if (found == by_record.end()) continue;
    by_name[std::string(reader.name.bytes, sizeof reader.name.bytes)] = std::move(found->second);
    by_record.erase(found);
  }
  return by_name;
}

Rows_By_Key Cities_Rows(const std::vector<Tops>& sets) {
  Rows_By_Key by_city;
  for (size_t s = 0; s < sets.size(); ++s)
    for (size_t t = 0; t < sets[s].tables.size(); ++t)
      for (size_t r = 0; r < sets[s].tables[t].cities.size(); ++r)
        by_city[sets[s].tables[t].cities[r].city.CityState].push_back({s, t, r});
  return by_city;
}

// Adds a night's count to each row: its set's nights start at its first
// day, the board's at the earliest set's.
void Add_To_Rows(std::vector<Tops>& sets, const std::vector<int64_t>& firsts,
                 const std::vector<Row_At>& rows, int64_t day, const User_Counts* a,
                 int64_t calls) {
  for (const Row_At& at : rows) {
    if (day < firsts[at.set]) continue;
    Table_Rows& table = sets[at.set].tables[at.table];
    table.by_night[at.row][static_cast<size_t>(day - firsts[at.set])] +=
        a ? Period_Count(*a, table.ranking) : calls;
  }
}

// Each ranked name's change of each measured night: one look-up each.
bool Add_Names(History& h, const Rows_By_Key& users, const std::vector<int64_t>& measured,
               const std::vector<int64_t>& firsts, std::vector<Tops>& sets, std::string& error) {
  if (users.empty()) return true;
  Statement st;
  if (!Prepare(
          h, "SELECT " + Change_Activity_Columns() + " FROM changes WHERE night = ?1 AND name = ?2",
          st, error))
    return false;
  for (int64_t day : measured)
    for (const auto& [name, rows] : users) {
      Bind_Night(st, 1, day);
      Bind_Bytes(st, 2, name.data(), name.size());
      int rc = Step(st);
      if (rc == SQLITE_ROW) {
        User_Counts a = Column_Activity(st, 0);
        Add_To_Rows(sets, firsts, rows, day, &a, 0);
        rc = Step(st);
      }
      if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
      sqlite3_reset(st.s);
    }
  return true;
}

}  // namespace

bool Fill_Night_Series(const Series_Source& source, std::vector<Tops>& sets, std::string& error) {
  History& h = source.history;
  if (sets.empty()) return true;
  int64_t tonight = Day_Of(sets.front().facts.tonight), first = tonight;
  std::vector<int64_t> firsts;
  for (const Tops& tops : sets) {
    firsts.push_back(Day_Of(tops.facts.first_day));
    first = std::min(first, firsts.back());
  }
  std::vector<int64_t> recorded, measured;
  int64_t first_night = INT64_MIN;
  if (!Nights_Between(h, first, tonight + 1, false, recorded, error) ||
      !Optional_Night(h, "SELECT min(night) FROM nights", INT64_MIN, first_night, error))
    return false;
  // The board's nights, from the first of every set's on; each set takes
  // its own.
  std::vector<Night_Activity> nights(static_cast<size_t>(tonight - first + 1));
  for (size_t n = 0; n < nights.size(); ++n) {
    nights[n].day = first + static_cast<int64_t>(n);
    nights[n].night = Iso_Text(nights[n].day);
  }
  for (int64_t night : recorded) {
    Night_Activity& a = nights[static_cast<size_t>(night - first)];
    // A night whose changes were pruned is as good as none.
    a.measured = night >= source.known;
    a.recorded = a.measured || night == first_night;
    if (a.measured) measured.push_back(night);
  }
  // Each row starts at 0 on a measured night; a users row whose record is
  // not its name's first (found below) has no nights at all.
  Rows_By_Key users = Users_Rows(source, sets), cities = Cities_Rows(sets);
  std::vector<std::vector<int64_t>> blanks(sets.size());
  for (size_t s = 0; s < sets.size(); ++s) {
    for (int64_t d = firsts[s]; d <= tonight; ++d)
      blanks[s].push_back(nights[static_cast<size_t>(d - first)].measured ? 0 : Not_Measured);
    for (Table_Rows& table : sets[s].tables) {
      table.by_night.assign(table.Rows(), blanks[s]);
      for (size_t r = 0; r < table.records.size(); ++r)
        table.by_night[r].assign(blanks[s].size(), Not_Measured);
    }
  }
  for (const auto& [name, rows] : users)
    for (const Row_At& at : rows) sets[at.set].tables[at.table].by_night[at.row] = blanks[at.set];
  std::vector<Nightly> activity;
  if (!Nightly_Of(h, measured, activity, error) ||
      !Add_Names(h, users, measured, firsts, sets, error))
    return false;
  for (size_t k = 0; k < measured.size(); ++k) {
    const Nightly& n = activity[k];
    Night_Activity& a = nights[static_cast<size_t>(measured[k] - first)];
    a.calls = n.calls;
    a.callers = n.callers;
    a.uploads = n.uploads;
    a.downloads = n.downloads;
    for (size_t c = 0; !cities.empty() && c < n.cities.size(); ++c) {
      auto found = cities.find(
          std::string_view(reinterpret_cast<const char*>(n.cities[c].words), n.cities[c].length));
      if (found != cities.end())
        Add_To_Rows(sets, firsts, found->second, measured[k], nullptr, n.city_calls[c]);
    }
  }
  for (size_t s = 0; s < sets.size(); ++s)
    sets[s].facts.nights.assign(nights.begin() + (firsts[s] - first), nights.end());
  return true;
}
