#include "night_series.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "civil_date.h"
#include "history_sql.h"
#include "period_activity.h"

namespace {

// A row whose count a change adds to: set, table and row.
struct Row_At {
  size_t set, table, row;
};

int64_t Day_Of(const std::string& iso) {
  Civil_Date d{};
  Parse_Iso_Date(iso, d);
  return Day_Number(d);
}

int Column_Of(const char* name) {
  for (int c = 0; c < Count_Columns; ++c)
    if (std::strcmp(Rankings[Column_Ranking(c)].column, name) == 0) return c;
  return -1;
}

// Each ranked users row's name, found by its record in one walk of the
// names; a record that is not its name's first has none.
std::map<std::string, std::vector<Row_At>> Users_Rows(const Series_Source& source,
                                                      std::vector<Tops>& sets) {
  std::map<int32_t, std::vector<Row_At>> by_record;
  for (size_t s = 0; s < sets.size(); ++s)
    for (size_t t = 0; t < sets[s].tables.size(); ++t)
      for (size_t r = 0; r < sets[s].tables[t].records.size(); ++r)
        by_record[sets[s].tables[t].records[r]].push_back({s, t, r});
  std::map<std::string, std::vector<Row_At>> by_name;
  Name_Reader reader{&source.names};
  for (size_t n = 0; !by_record.empty() && Read_Name(reader); ++n) {
    auto found = by_record.find(source.order[n]);
    if (found == by_record.end()) continue;
    by_name[std::string(reader.name.bytes, sizeof reader.name.bytes)] = std::move(found->second);
    by_record.erase(found);
  }
  return by_name;
}

std::map<std::string, std::vector<Row_At>> Cities_Rows(std::vector<Tops>& sets) {
  std::map<std::string, std::vector<Row_At>> by_city;
  for (size_t s = 0; s < sets.size(); ++s)
    for (size_t t = 0; t < sets[s].tables.size(); ++t)
      for (size_t r = 0; r < sets[s].tables[t].cities.size(); ++r)
        by_city[sets[s].tables[t].cities[r].city.CityState].push_back({s, t, r});
  return by_city;
}

const std::vector<Row_At>* Rows_Of(const std::map<std::string, std::vector<Row_At>>& rows,
                                   const void* bytes, int length) {
  if (rows.empty() || !bytes) return nullptr;
  auto found = rows.find(std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)));
  return found == rows.end() ? nullptr : &found->second;
}

// A row's count of the night `day`: its set's nights start at `first`, and
// the changes read start at the earliest set's.
void Add_To_Row(std::vector<int64_t>& by_night, int64_t first, int64_t day, int64_t count) {
  if (day >= first) by_night[static_cast<size_t>(day - first)] += count;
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
  std::vector<int64_t> recorded;
  if (!Nights_Between(h, first, tonight + 1, false, recorded, error)) return false;
  // The board's nights, from the first of every set's on; each set takes
  // its own.
  std::vector<Night_Activity> nights(static_cast<size_t>(tonight - first + 1));
  for (size_t n = 0; n < nights.size(); ++n) {
    nights[n].day = first + static_cast<int64_t>(n);
    nights[n].night = Iso_Text(nights[n].day);
  }
  for (int64_t night : recorded) {
    Night_Activity& a = nights[static_cast<size_t>(night - first)];
    a.recorded = true;
    a.measured = night >= source.known;
  }
  // Each row starts at 0 on a measured night; a users row whose record is
  // not its name's first (found below) has no nights at all.
  std::map<std::string, std::vector<Row_At>> users = Users_Rows(source, sets),
                                             cities = Cities_Rows(sets);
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
  const int calls = Column_Of("times_on"), uploads = Column_Of("uploads"),
            downloads = Column_Of("downloads");
  Statement st;
  if (!Prepare(h,
               "SELECT night, name, city, " + Count_Columns_Sql("", "") + ", was_night, " +
                   Count_Columns_Sql("was_", "") +
                   " FROM changes WHERE night >= ?1 AND night <= ?2 ORDER BY night",
               st, error))
    return false;
  Bind_Night(st, 1, std::max(first, source.known));
  Bind_Night(st, 2, tonight);
  const int counts_at = 3, was_at = 4 + Count_Columns;
  // The rows come night by night: a night's text is read once.
  std::string night_text;
  Night_Activity* night = nullptr;
  int rc;
  while ((rc = Step(st)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st.s, 0);
    int length = sqlite3_column_bytes(st.s, 0);
    if (!night || night_text.compare(0, std::string::npos, reinterpret_cast<const char*>(text),
                                     static_cast<size_t>(length)) != 0) {
      int64_t day = INT64_MIN;
      if (!Column_Night(st, 0, day) || day < first || day > tonight)
        return Fail(h, error, "a night that is no date in changes");
      night_text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
      night = &nights[static_cast<size_t>(day - first)];
    }
    // A name first seen that night counts from 0, as in the tables.
    User_Counts now = Column_Counts(st, counts_at), was{};
    if (sqlite3_column_type(st.s, was_at - 1) != SQLITE_NULL) was = Column_Counts(st, was_at);
    User_Counts a = Activity(now, was);
    night->calls += a.count[calls];
    night->callers += a.count[calls] > 0 ? 1 : 0;
    night->uploads += a.count[uploads];
    night->downloads += a.count[downloads];
    if (const std::vector<Row_At>* rows =
            Rows_Of(users, sqlite3_column_blob(st.s, 1), sqlite3_column_bytes(st.s, 1)))
      for (const Row_At& at : *rows) {
        Table_Rows& table = sets[at.set].tables[at.table];
        Add_To_Row(table.by_night[at.row], firsts[at.set], night->day,
                   Period_Count(a, table.ranking));
      }
    if (a.count[calls] > 0)
      if (const std::vector<Row_At>* rows =
              Rows_Of(cities, sqlite3_column_blob(st.s, 2), sqlite3_column_bytes(st.s, 2)))
        for (const Row_At& at : *rows)
          Add_To_Row(sets[at.set].tables[at.table].by_night[at.row], firsts[at.set], night->day,
                     a.count[calls]);
  }
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  for (size_t s = 0; s < sets.size(); ++s)
    sets[s].facts.nights.assign(nights.begin() + (firsts[s] - first), nights.end());
  return true;
}
