#include "history_snapshot.h"

#include <climits>

#include "civil_date.h"

State_Reader Reader_Of(const Snapshot& s) {
  State_Reader r;
  r.p = s.data;
  r.end = s.data + s.size;
  r.night = s.night;
  r.cities = s.cities.size();
  r.left = s.names;
  return r;
}

void Damaged_Cache(History& h, int64_t night, const char* what) {
  std::string said = h.path + ": its states of " + Iso_Text(night) + " were " + what +
                     ": built again from its changes.\n";
  for (const std::string& w : h.warnings)
    if (w == said) return;
  h.warnings.push_back(said);
}

namespace {

// The fewest bytes a name's entry takes: its two lengths, its night, its
// city and each count a byte at least.
constexpr int64_t Least_Entry = 4 + Count_Columns;
// The most a city takes in the list: its length and its bytes.
constexpr int64_t Most_City = 1 + sizeof(City_Words::words);

// Whether the sizes of the states of `night` are what as many names as it
// says could take: told from the row's header, before its BLOBs are read.
bool Sizes_Fit(History& h, int64_t night, bool& fit, std::string& error) {
  Statement st;
  if (!Prepare(h,
               "SELECT length(cities), names, length(data), typeof(names) FROM states"
               " WHERE night = ?1",
               st, error))
    return false;
  Bind_Night(st, 1, night);
  int rc = Step(st);
  fit = true;
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) return Fail_Sqlite(h, error);
  int64_t cities = sqlite3_column_int64(st.s, 0), names = sqlite3_column_int64(st.s, 1),
          data = sqlite3_column_int64(st.s, 2);
  const unsigned char* type = sqlite3_column_text(st.s, 3);
  fit = type && std::string(reinterpret_cast<const char*>(type)) == "integer" && names >= 0 &&
        names <= data / Least_Entry && cities <= names * Most_City;
  return true;
}

// A row of the cache found damaged goes: said once, it is built again
// where it is needed, and is never read again.
bool Drop_States(History& h, int64_t night, Snapshot& s, std::string& error) {
  sqlite3_reset(s.row.s);
  s.data = nullptr;
  s.size = 0;
  s.cities.clear();
  if (h.read_only) return true;
  Statement drop;
  if (!Prepare(h, "DELETE FROM states WHERE night = ?1", drop, error)) return false;
  Bind_Night(drop, 1, night);
  return Step_Done(h, drop, error);
}

}  // namespace

bool Load_States(History& h, int64_t night, Snapshot& s, bool& found, std::string& error) {
  found = false;
  bool fit = true;
  if (!Sizes_Fit(h, night, fit, error)) return false;
  if (!fit) {
    s.damaged = true;
    Damaged_Cache(h, night);
    return Drop_States(h, night, s, error);
  }
  if (!Prepare(h, "SELECT cities, names, data, checksum FROM states WHERE night = ?1", s.row,
               error))
    return false;
  Bind_Night(s.row, 1, night);
  int rc = Step(s.row);
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) return Fail_Sqlite(h, error);
  int64_t names = sqlite3_column_int64(s.row.s, 1);
  const uint8_t* cities = static_cast<const uint8_t*>(sqlite3_column_blob(s.row.s, 0));
  size_t city_bytes = static_cast<size_t>(sqlite3_column_bytes(s.row.s, 0));
  s.data = static_cast<const uint8_t*>(sqlite3_column_blob(s.row.s, 2));
  s.size = s.data ? static_cast<size_t>(sqlite3_column_bytes(s.row.s, 2)) : 0;
  // A city list holds the cities in use: no more than there are names.
  bool whole = sqlite3_column_type(s.row.s, 0) == SQLITE_BLOB &&
               sqlite3_column_type(s.row.s, 1) == SQLITE_INTEGER &&
               sqlite3_column_type(s.row.s, 2) == SQLITE_BLOB &&
               sqlite3_column_type(s.row.s, 3) == SQLITE_INTEGER && names >= 0 &&
               static_cast<uint64_t>(sqlite3_column_int64(s.row.s, 3)) ==
                   States_Checksum(night, static_cast<uint64_t>(names), cities, city_bytes, s.data,
                                   s.size) &&
               Decode_Cities(cities, city_bytes, s.cities) &&
               s.cities.size() <= static_cast<uint64_t>(names);
  if (!whole) {
    s.damaged = true;
    Damaged_Cache(h, night);
    return Drop_States(h, night, s, error);
  }
  s.night = night;
  s.names = static_cast<size_t>(names);
  found = true;
  return true;
}

namespace {

// A city's bytes, as a key among a night's cities.
std::string City_Bytes(const City_Key& city) {
  return std::string(reinterpret_cast<const char*>(city.words), city.length);
}

}  // namespace

City_Index::City_Index(std::vector<City_Key>& c) : cities(c) {
  for (size_t k = 0; k < cities.size(); ++k)
    at.emplace(City_Bytes(cities[k]), static_cast<uint32_t>(k));
}

uint32_t City_Index::Of(const City_Key& city) {
  auto [it, added] = at.emplace(City_Bytes(city), static_cast<uint32_t>(cities.size()));
  if (added) cities.push_back(city);
  return it->second;
}

bool Build_States(History& h, int64_t night, Snapshot& s, std::string& error) {
  Statement rows;
  if (!Prepare(h,
               "SELECT name, max(night), city, " + Count_Columns_Sql("", "") +
                   " FROM changes WHERE night <= ?1 GROUP BY name ORDER BY name",
               rows, error))
    return false;
  Bind_Night(rows, 1, night);
  State_Writer w;
  s.cities.clear();
  City_Index cities(s.cities);
  int rc;
  while ((rc = Step(rows)) == SQLITE_ROW) {
    Name_Key name = Column_Name(rows, 0);
    // Two names that are one once cut to 25 bytes are one, as a night
    // compares them.
    if (w.names.count > 0 && name == w.names.last) continue;
    Stored_State state;
    if (!Column_Night(rows, 1, state.night)) return Fail(h, error, "a night that is no date");
    state.city = cities.Of(Column_City(rows, 2));
    state.counts = Column_Counts(rows, 3);
    Add_State(w, name, state);
  }
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  s.built = std::move(w.names.bytes);
  s.data = s.built.data();
  s.size = s.built.size();
  s.names = w.names.count;
  s.night = night;
  return true;
}

bool States_Of(History& h, int64_t night, bool expected, Snapshot& s, std::string& error) {
  if (h.kept_states && h.kept_states->night == night) {
    s = std::move(*h.kept_states);
    h.kept_states.reset();
    return true;
  }
  bool found = false;
  if (!Load_States(h, night, s, found, error)) return false;
  if (found) return true;
  if (expected && !s.damaged) Damaged_Cache(h, night, "missing");
  // Built again, it is kept again.
  return Build_States(h, night, s, error) &&
         (!expected || h.read_only || Store_States(h, night, s.cities, s.built, s.names, error));
}

bool Store_States(History& h, int64_t night, const std::vector<City_Key>& cities,
                  const std::vector<uint8_t>& data, size_t names, std::string& error) {
  Statement drop, store;
  std::vector<uint8_t> city_bytes = Encode_Cities(cities);
  // Deleted, then inserted: one row written, no statement journal.
  if (!Prepare(h, "DELETE FROM states WHERE night = ?1", drop, error) ||
      !Prepare(h, "INSERT INTO states VALUES(?1, ?2, ?3, ?4, ?5)", store, error))
    return false;
  Bind_Night(drop, 1, night);
  Bind_Night(store, 1, night);
  Bind_Bytes(store, 2, city_bytes.data(), city_bytes.size());
  Bound(store, sqlite3_bind_int64(store.s, 3, static_cast<int64_t>(names)));
  // The bytes are written into the row's pages as they are: bound, they
  // would be copied whole into the row first (14 MB at a million names).
  Bound(store, sqlite3_bind_zeroblob64(store.s, 4, data.size()));
  sqlite3_bind_int64(
      store.s, 5,
      static_cast<int64_t>(States_Checksum(night, names, city_bytes.data(), city_bytes.size(),
                                           data.data(), data.size())));
  if (!Step_Done(h, drop, error) || !Step_Done(h, store, error)) return false;
  if (data.empty()) return true;
  sqlite3_blob* blob = nullptr;
  bool ok = sqlite3_blob_open(h.db, "main", "states", "data", sqlite3_last_insert_rowid(h.db), 1,
                              &blob) == SQLITE_OK &&
            sqlite3_blob_write(blob, data.data(), static_cast<int>(data.size()), 0) == SQLITE_OK;
  if (!ok) Fail_Sqlite(h, error);
  sqlite3_blob_close(blob);
  return ok;
}
