/*
 * Answers for a list of nights from the table nightly, and fills in what the table lacks.
 * Nightly_Of walks the cached rows beside the list and has Read_Row decode each match and compare
 * its checksum. A night without a whole row goes to Build_Nightly, which sums that night's rows of
 * changes, then to Store_Nightly, which replaces the row. Reading and storing share Counted_Bytes
 * and Checksum, so a change to either makes the rows already stored fail and be built again.
 */
#include "history_nightly.h"

#include <algorithm>
#include <cstring>

#include "civil_date.h"

#include "history_snapshot.h"
#include "history_sql.h"
#include "history_states.h"
#include "period_activity.h"

namespace {

// Build_Nightly indexes counts with the result directly, so the names it passes must be ranked
// columns.
int Column_Of(const char* name) {
  for (int c = 0; c < Count_Columns; ++c)
    if (std::strcmp(Rankings[Column_Ranking(c)].column, name) == 0) return c;
  return -1;
}

// The totals, then each city's calls, as eight bytes each, least
// significant first: what the checksum covers besides the cities.
std::vector<uint8_t> Counted_Bytes(const Nightly& n) {
  std::vector<uint8_t> bytes;
  auto put = [&](int64_t v) {
    // Shifting the unsigned value makes the bytes the same on every machine, for negative numbers
    // too.
    for (int b = 0; b < 8; ++b)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * b)));
  };
  for (int64_t v : {n.calls, n.callers, n.uploads, n.downloads}) put(v);
  for (int64_t v : n.city_calls) put(v);
  return bytes;
}

// The night is part of the sum, so a row copied under another night does not match.
uint64_t Checksum(int64_t night, const std::vector<uint8_t>& cities,
                  const std::vector<uint8_t>& counted) {
  return States_Checksum(night, 0, cities.data(), cities.size(), counted.data(), counted.size());
}

bool Store_Nightly(History& h, Statement& st, int64_t night, const Nightly& n, std::string& error) {
  std::vector<uint8_t> cities = Encode_Cities(n.cities), counted = Counted_Bytes(n);
  Bind_Night(st, 1, night);
  int at = 2;
  for (int64_t v : {n.calls, n.callers, n.uploads, n.downloads})
    Bound(st, sqlite3_bind_int64(st.s, at++, v));
  Bind_Bytes(st, 6, cities.data(), cities.size());
  // The first 32 bytes are the four totals, which have columns of their own; the blob holds just
  // the cities' calls.
  Bind_Bytes(st, 7, counted.data() + 32, counted.size() - 32);
  Bound(st, sqlite3_bind_int64(st.s, 8, static_cast<int64_t>(Checksum(night, cities, counted))));
  return Step_Done(h, st, error);
}

// The row `st` stands on, when it is whole.
bool Read_Row(Statement& st, int64_t night, Nightly& n) {
  for (int c = 0; c < 4; ++c)
    (c == 0   ? n.calls
     : c == 1 ? n.callers
     : c == 2 ? n.uploads
              : n.downloads) = sqlite3_column_int64(st.s, 1 + c);
  auto blob = [&](int at) { return static_cast<const uint8_t*>(sqlite3_column_blob(st.s, at)); };
  const uint8_t* cities = blob(5);
  size_t city_bytes = static_cast<size_t>(sqlite3_column_bytes(st.s, 5));
  const uint8_t* calls = blob(6);
  size_t call_bytes = static_cast<size_t>(sqlite3_column_bytes(st.s, 6));
  // Checked before the loop below indexes the blob: three cities need exactly 24 bytes.
  if (!Decode_Cities(cities, city_bytes, n.cities) || call_bytes != 8 * n.cities.size())
    return false;
  for (size_t k = 0; k < n.cities.size(); ++k) {
    uint64_t v = 0;
    // From the highest byte down: 2C 01 and six zeros give 1, then 1 * 256 + 44 = 300.
    for (int b = 7; b >= 0; --b) v = v << 8 | calls[8 * k + static_cast<size_t>(b)];
    n.city_calls.push_back(static_cast<int64_t>(v));
  }
  std::vector<uint8_t> encoded(cities, cities + city_bytes);
  return static_cast<uint64_t>(sqlite3_column_int64(st.s, 7)) ==
         Checksum(night, encoded, Counted_Bytes(n));
}

}  // namespace

std::string Change_Activity_Columns() {
  return Count_Columns_Sql("", "") + ", was_night, " + Count_Columns_Sql("was_", "");
}

User_Counts Column_Activity(Statement& st, int at) {
  User_Counts now = Column_Counts(st, at), was{};
  // The column after the counts is was_night; when it is NULL, `was` stays all zero.
  if (sqlite3_column_type(st.s, at + Count_Columns) != SQLITE_NULL)
    was = Column_Counts(st, at + Count_Columns + 1);
  return Activity(now, was);
}

bool Build_Nightly(History& h, int64_t night, Nightly& n, std::string& error) {
  // Clears what Read_Row may have left of a damaged row, which the sums below would otherwise add
  // to.
  n = Nightly{};
  const int calls = Column_Of("times_on"), uploads = Column_Of("uploads"),
            downloads = Column_Of("downloads");
  Statement st;
  if (!Prepare(h, "SELECT city, " + Change_Activity_Columns() + " FROM changes WHERE night = ?1",
               st, error))
    return false;
  Bind_Night(st, 1, night);
  City_Index index(n.cities);
  int rc;
  while ((rc = Step(st)) == SQLITE_ROW) {
    User_Counts a = Column_Activity(st, 1);
    n.calls += a.count[calls];
    n.uploads += a.count[uploads];
    n.downloads += a.count[downloads];
    // A name without calls still adds its uploads and downloads above, but is no caller and brings
    // in no city.
    if (a.count[calls] <= 0) continue;
    ++n.callers;
    uint32_t city = index.Of(Column_City(st, 0));
    // Keeps city_calls as long as cities, which Read_Row demands of a stored row.
    if (city >= n.city_calls.size()) n.city_calls.resize(city + 1, 0);
    n.city_calls[city] += a.count[calls];
  }
  return rc == SQLITE_DONE || Fail_Sqlite(h, error);
}

// `nights` must ascend: its ends bound the query, and the walk never steps back.
bool Nightly_Of(History& h, const std::vector<int64_t>& nights, std::vector<Nightly>& out,
                std::string& error) {
  out.assign(nights.size(), Nightly{});
  if (nights.empty()) return true;
  Statement read, store;
  if (!Prepare(h,
               "SELECT night, calls, callers, uploads, downloads, cities, city_calls, checksum"
               " FROM nightly WHERE night >= ?1 AND night <= ?2 ORDER BY night",
               read, error) ||
      !Prepare(h, "INSERT OR REPLACE INTO nightly VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", store,
               error))
    return false;
  Bind_Night(read, 1, nights.front());
  Bind_Night(read, 2, nights.back());
  std::vector<bool> found(nights.size(), false);
  int rc;
  size_t k = 0;
  while ((rc = Step(read)) == SQLITE_ROW) {
    int64_t night = INT64_MIN;
    if (!Column_Night(read, 0, night)) continue;
    while (k < nights.size() && nights[k] < night) ++k;
    // For nights 3 and 7 and rows 3, 5 and 7, row 5 moves k on to 7 and is passed over; row 7 then
    // matches.
    if (k == nights.size() || nights[k] != night) continue;
    found[k] = Read_Row(read, night, out[k]);
    if (!found[k]) {
      std::string said =
          h.path + ": its nightly row of " + Iso_Text(night) + " was damaged: built again.\n";
      if (std::find(h.warnings.begin(), h.warnings.end(), said) == h.warnings.end())
        h.warnings.push_back(said);
    }
  }
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  // Runs after the read has ended, so no row is replaced under its cursor.
  for (size_t n = 0; n < nights.size(); ++n)
    if (!found[n] && (!Build_Nightly(h, nights[n], out[n], error) ||
                      !Store_Nightly(h, store, nights[n], out[n], error)))
      return false;
  return true;
}
