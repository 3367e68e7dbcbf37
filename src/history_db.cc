#include "history_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <unordered_map>

#include "history_states.h"
#include "name_list.h"
#include "new_file.h"
#include "platform.h"

namespace {

// "QTOP": a history, whatever its version.
constexpr int History_Application_Id = 0x51544F50;

bool Fail(History& h, std::string& error, const std::string& why) {
  error = h.path + ": " + why;
  return false;
}

bool Fail_Sqlite(History& h, std::string& error) {
  return Fail(h, error, h.db ? sqlite3_errmsg(h.db) : "out of memory");
}

// One statement, prepared once and finalized on every path.
struct Statement {
  sqlite3_stmt* s = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(s); }
};

bool Prepare(History& h, const std::string& sql, Statement& st, std::string& error) {
  if (sqlite3_prepare_v2(h.db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
    return Fail_Sqlite(h, error);
  return true;
}

bool Execute(History& h, const char* sql, std::string& error) {
  if (sqlite3_exec(h.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail_Sqlite(h, error);
  return true;
}

// Runs a statement that returns one integer.
bool Integer(History& h, const char* sql, int64_t& value, std::string& error) {
  Statement st;
  if (!Prepare(h, sql, st, error)) return false;
  int rc = sqlite3_step(st.s);
  if (rc != SQLITE_ROW)
    return rc == SQLITE_DONE ? Fail(h, error, "no answer") : Fail_Sqlite(h, error);
  value = sqlite3_column_int64(st.s, 0);
  return true;
}

bool Step_Done(History& h, Statement& st, std::string& error) {
  if (sqlite3_step(st.s) != SQLITE_DONE) return Fail_Sqlite(h, error);
  sqlite3_reset(st.s);
  return true;
}

// A city's text as the bytes the history stores.
const char* City_Chars(const City_Key& city) {
  return reinterpret_cast<const char*>(city.words);
}

void Bind_Bytes(Statement& st, int at, const char* bytes, size_t length) {
  sqlite3_bind_blob(st.s, at, bytes, static_cast<int>(length), SQLITE_STATIC);
}

// A BLOB column into a fixed-size field: what does not fit is cut, what is
// missing is 0.
size_t Column_Bytes(Statement& st, int at, char* out, size_t size) {
  const void* p = sqlite3_column_blob(st.s, at);
  size_t n = std::min(static_cast<size_t>(sqlite3_column_bytes(st.s, at)), size);
  std::memset(out, 0, size);
  if (p) std::memcpy(out, p, n);
  return n;
}

Name_Key Column_Name(Statement& st, int at) {
  Name_Key k;
  Column_Bytes(st, at, k.bytes, sizeof k.bytes);
  return k;
}

User_Counts Column_Counts(Statement& st, int at) {
  User_Counts counts;
  for (int c = 0; c < Count_Columns; ++c)
    counts.count[c] = static_cast<int16_t>(sqlite3_column_int(st.s, at + c));
  return counts;
}

void Bind_Counts(Statement& st, int at, const User_Counts& counts) {
  for (int c = 0; c < Count_Columns; ++c) sqlite3_bind_int(st.s, at + c, counts.count[c]);
}

// changes' columns: night, name, city, the counts, was_night, was_city,
// the counts before.
constexpr int Change_Columns = 5 + 2 * Count_Columns;
// latest's as a row is written: name, night, city, the counts.
constexpr int Latest_Columns = 3 + Count_Columns;
// Rows a statement inserts: one statement's work done for many.
constexpr int Changes_Per_Insert = 64;

// INSERT INTO `table` VALUES with `rows` rows of `columns` parameters.
std::string Values_Sql(const std::string& table, int columns, int rows) {
  std::string row = "(?";
  for (int c = 1; c < columns; ++c) row += ", ?";
  row += ")";
  std::string sql = std::string("INSERT INTO ") + table + " VALUES" + row;
  for (int k = 1; k < rows; ++k) sql += ", " + row;
  return sql;
}

// The count columns, each as `before` + its name + `after`, joined by
// `between`: "times_on INTEGER NOT NULL, uploads INTEGER NOT NULL, ...".
std::string Columns(const char* before, const char* after, const char* between = ", ") {
  std::string out;
  for (int c = 0; c < Count_Columns; ++c)
    out += std::string(c ? between : "") + before + Rankings[Column_Ranking(c)].column + after;
  return out;
}

// Version 2's: every name's state after the last night, and after the
// nights whose states the next night's baselines read (history_states.h).
constexpr const char* States_Sql =
    "CREATE TABLE states(night TEXT PRIMARY KEY, cities BLOB NOT NULL, names INTEGER NOT NULL,"
    " data BLOB NOT NULL);";

bool Day_Of(const char* text, int64_t& day) {
  Civil_Date d;
  if (!text || !Parse_Iso_Date(text, d)) return false;
  day = Day_Number(d);
  return true;
}

// A column for each count the tables rank; `version` 1's tables, or this
// version's.
const std::string& Schema_Sql(int version = History_Schema) {
  static const std::string first =
      "CREATE TABLE nights(night TEXT PRIMARY KEY, records INTEGER NOT NULL);"
      "CREATE TABLE latest(name BLOB PRIMARY KEY, night TEXT NOT NULL, city BLOB NOT NULL, " +
      Columns("", " INTEGER NOT NULL") +
      ") WITHOUT ROWID;"
      "CREATE TABLE changes(night TEXT NOT NULL, name BLOB NOT NULL, city BLOB NOT NULL, " +
      Columns("", " INTEGER NOT NULL") + ", was_night TEXT, was_city BLOB, " +
      Columns("was_", " INTEGER") +
      ", PRIMARY KEY(night, name)) WITHOUT ROWID;"
      "CREATE TABLE pruned(before TEXT NOT NULL);";
  static const std::string now = first + States_Sql;
  return version == 1 ? first : now;
}

// The file's change counter, which every commit of a rollback journal
// advances: 0 for a file with no header yet.
uint32_t Change_Counter(const History& h) {
  File_Handle file;
  int64_t length = 0;
  File_Identity identity;
  uint8_t header[28] = {};
  if (Open_Regular_File(h.file, file, length, identity)) {
    Read_File_At(file, 0, header, sizeof header);
    Close_File(file);
  }
  return static_cast<uint32_t>(header[24]) << 24 | header[25] << 16 | header[26] << 8 | header[27];
}

// A COMMIT that reported an error may still have happened (a lock let go
// of after the journal was gone): then it did, if the transaction is over,
// the file's counter moved, and no journal is left to roll it back.
bool Committed_After_All(History& h) {
  if (!sqlite3_get_autocommit(h.db)) return false;
  sqlite3_close_v2(h.db);
  h.db = nullptr;
  File_Handle journal;
  int64_t length = 0;
  File_Identity identity;
  bool hot = Open_Regular_File(h.file + "-journal", journal, length, identity) && length > 0;
  Close_File(journal);
  return !hot && Change_Counter(h) != h.counter;
}

// A query of one night of `table` that may be none (NULL): INT64_MIN then.
// `day`, when given, is bound as ?1.
bool Optional_Night(History& h, const char* table, const char* sql, const int64_t* day,
                    int64_t& night, std::string& error) {
  Statement st;
  if (!Prepare(h, sql, st, error)) return false;
  std::string bound = day ? Iso_Text(*day) : std::string();
  if (day) sqlite3_bind_text(st.s, 1, bound.c_str(), -1, SQLITE_STATIC);
  if (sqlite3_step(st.s) != SQLITE_ROW) return Fail_Sqlite(h, error);
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  night = INT64_MIN;
  if (text && !Day_Of(text, night))
    return Fail(h, error, std::string("a night that is no date in ") + table);
  return true;
}

// Every object of a schema, as one text each, in one order.
constexpr const char* Objects_Sql =
    "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || coalesce(sql, '')"
    " FROM sqlite_schema ORDER BY type, name";

// An SQLite file states its size in pages in its header; one shorter than
// that was cut, and SQLite would find out only on reading the pages lost.
// Read once SQLite has rolled back what a killed run left half written.
bool Whole_File(History& h, std::string& error) {
  File_Handle file;
  int64_t length = 0;
  File_Identity identity;
  if (!Open_Regular_File(h.file, file, length, identity)) return Fail(h, error, "cannot be opened");
  uint8_t header[100] = {};
  int64_t got = Read_File_At(file, 0, header, sizeof header);
  Close_File(file);
  if (got < 0) return Fail(h, error, "cannot be read");
  if (got < static_cast<int64_t>(sizeof header)) return true;
  uint32_t page_size = static_cast<uint32_t>(header[16]) << 8 | header[17];
  if (page_size == 1) page_size = 65536;
  uint32_t pages =
      static_cast<uint32_t>(header[28]) << 24 | header[29] << 16 | header[30] << 8 | header[31];
  if (static_cast<int64_t>(page_size) * pages > length)
    return Fail(h, error, "database disk image is malformed (shorter than its header says)");
  return true;
}

// The objects of a history as this program lays it out, in the form
// sqlite_schema holds them: made once in memory from the same statements.
bool Own_Objects(int version, std::vector<std::string>& objects) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, Schema_Sql(version).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, Objects_Sql, -1, &st, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(st) == SQLITE_ROW)
    objects.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

bool Only_Own_Objects(History& h, int version, bool& own, std::string& error) {
  std::vector<std::string> expected, found;
  if (!Own_Objects(version, expected)) return Fail(h, error, "out of memory");
  Statement st;
  if (!Prepare(h, Objects_Sql, st, error)) return false;
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
    found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  own = found == expected;
  return true;
}

}  // namespace

namespace {

bool Upgrade_History(History& h, std::string& error);

}  // namespace

bool Open_History(const std::string& path, History& h, std::string& error) {
  // Each connection is used by one thread at a time: no lock need be taken
  // at every call, nor memory counted for SQLite's statistics (a night of
  // 32,767 names took 60 ms instead of 70). Set before SQLite's first use,
  // as it must be, or never.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  h.path = path;
  h.file = path;
  if (!Open_Directory("", h.directory)) return Fail(h, error, "its directory cannot be opened");
  Remove_Leftovers(h.directory, path, true);
  Path_Target there;
  if (!Entry_Facts(h.directory, path, there)) return Fail(h, error, "cannot be looked at");
  // A link is followed only as a bulletin's is: this account's own, or the
  // directory owner's.
  Resolved_Name through;
  bool link = there.link;
  if (link && !(Resolve_Name(path, through) && through.target.regular)) {
    Close_Directory(through.directory);
    return Fail(h, error, "a link of another account's, or to no file");
  }
  Close_Directory(through.directory);
  // Nothing is ever created through a link or under a name another run may
  // be making: a new history gets a name of its own until its commit.
  int flags = link ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
  if (!there.exists) {
    File_Handle file;
    if (!Create_Beside(h.directory, path, New_Mark, History_Slot, file, h.file))
      return Fail(h, error, "cannot be created");
    Close_Output_File(file);
    Track_New_Entry(History_Slot + 1, h.directory, h.file + "-journal");
    h.created = true;
  }
  int rc = sqlite3_open_v2(h.file.c_str(), &h.db, flags, nullptr);
  if (rc != SQLITE_OK) return Fail_Sqlite(h, error);
  sqlite3_extended_result_codes(h.db, 1);
  // What the file holds is data, never code to run: no trigger or view of
  // its schema may call a function, and its own tables are not writable
  // in ways that could corrupt it.
  sqlite3_db_config(h.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(h.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Another program that holds the history (the sqlite3 shell, a second
  // run) gets two seconds to let go.
  sqlite3_busy_timeout(h.db, 2000);
  // A night writes its changes and latest's rows in name order, a page at
  // a time: 16 MB hold what it has not yet written. A board of a million
  // names took as long with it as with 64 MB, in 60 MB less memory.
  if (!Execute(h, "PRAGMA cache_size = -16384", error)) return false;
  // What a night deletes (pruned changes, a night recorded again) is
  // zeroed where that costs no writing of its own, as SQLite's FAST does,
  // not page by page through the journal.
  if (!Execute(h, "PRAGMA secure_delete = FAST", error)) return false;
  // A statement's own journal (the rows a statement of many rows would
  // take back) stays in memory: with 16 KiB pages it spilled 50 MB a night
  // to a temporary file.
  if (!Execute(h, "PRAGMA temp_store = MEMORY", error)) return false;
  // A new history's pages are 16 KiB: a night's states and rows took a
  // quarter less time than in 4 KiB pages.
  if (h.created && !Execute(h, "PRAGMA page_size = 16384", error)) return false;
  if (!Execute(h, "BEGIN IMMEDIATE", error)) return false;
  h.counter = Change_Counter(h);
  int64_t id = 0, version = 0, objects = 0;
  if (!Integer(h, "PRAGMA application_id", id, error) ||
      !Integer(h, "PRAGMA user_version", version, error) ||
      !Integer(h, "SELECT count(*) FROM sqlite_schema", objects, error) ||
      (!h.created && !Whole_File(h, error)))
    return false;
  if (id == 0 && version == 0 && objects == 0) {
    // A new file, or an empty database: ours to lay out.
    std::string sql = Schema_Sql() +
                      "PRAGMA application_id = " + std::to_string(History_Application_Id) +
                      ";PRAGMA user_version = " + std::to_string(History_Schema) + ";";
    return Execute(h, sql.c_str(), error);
  }
  if (id != History_Application_Id)
    return Fail(h, error, "not a QUINTARO history (it holds other data)");
  if (version > History_Schema)
    return Fail(h, error,
                "written by a newer QUINTARO (history version " + std::to_string(version) +
                    "; this one knows " + std::to_string(History_Schema) + ")");
  if (version != 1 && version != History_Schema)
    return Fail(h, error, "unknown history version " + std::to_string(version));
  bool own = false;
  if (!Only_Own_Objects(h, static_cast<int>(version), own, error)) return false;
  if (!own) return Fail(h, error, "it holds objects this program did not make");
  return version == History_Schema || Upgrade_History(h, error);
}

namespace {

// Takes back what recording `night` changed: each name it changed gets
// back its state before, a name it first saw is forgotten, its changes go.
bool Undo_Night(History& h, const std::string& night, std::string& error) {
  Statement forget, restore, drop;
  if (!Prepare(h,
               "DELETE FROM latest WHERE name IN"
               " (SELECT name FROM changes WHERE night = ?1 AND was_night IS NULL)",
               forget, error) ||
      !Prepare(h,
               "UPDATE latest SET (night, city, " + Columns("", "") +
                   ") = (SELECT was_night, was_city, " + Columns("was_", "") +
                   "  FROM changes c WHERE c.night = ?1 AND c.name = latest.name)"
                   " WHERE name IN (SELECT name FROM changes WHERE night = ?1)",
               restore, error) ||
      !Prepare(h, "DELETE FROM changes WHERE night = ?1", drop, error))
    return false;
  for (Statement* st : {&forget, &restore, &drop}) {
    sqlite3_bind_text(st->s, 1, night.c_str(), -1, SQLITE_STATIC);
    if (!Step_Done(h, *st, error)) return false;
  }
  return true;
}

}  // namespace

bool Last_Night(History& h, int64_t& night, std::string& error) {
  return Optional_Night(h, "nights", "SELECT max(night) FROM nights", nullptr, night, error);
}

bool First_Night_After(History& h, int64_t day, int64_t& night, std::string& error) {
  return Optional_Night(h, "nights", "SELECT min(night) FROM nights WHERE night > ?1", &day, night,
                        error);
}

bool Pruned_Before(History& h, int64_t& before, std::string& error) {
  return Optional_Night(h, "pruned", "SELECT max(before) FROM pruned", nullptr, before, error);
}

namespace {

int Compare_Names(const Name_Key& a, const Name_Key& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes);
}

// A city's bytes, as a key among a night's cities.
std::string City_Bytes(const City_Key& city) {
  return std::string(City_Chars(city), city.length);
}

// The states of a night as read: a row of states, its BLOB read in place
// while `row` holds it, or states built from latest.
struct Snapshot {
  Statement row;
  std::vector<uint8_t> built;
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t names = 0;
  std::vector<City_Key> cities;
  int64_t night = INT64_MIN;  // none: no night before
};

State_Reader Reader_Of(const Snapshot& s) {
  State_Reader r;
  r.p = s.data;
  r.end = s.data + s.size;
  r.night = s.night;
  r.cities = s.cities.size();
  r.left = s.names;
  return r;
}

bool Damaged_States(History& h, int64_t night, std::string& error) {
  return Fail(h, error, "its states of " + Iso_Text(night) + " are damaged");
}

// An empty BLOB is bound as one: a null pointer would bind NULL.
const char* Blob_Bytes(const void* bytes) {
  return bytes ? static_cast<const char*>(bytes) : "";
}

// The states of `night`, when the table has them (`found`).
bool Load_Snapshot(History& h, int64_t night, Snapshot& s, bool& found, std::string& error) {
  if (!Prepare(h, "SELECT cities, names, data FROM states WHERE night = ?1", s.row, error))
    return false;
  std::string text = Iso_Text(night);
  sqlite3_bind_text(s.row.s, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s.row.s);
  found = rc == SQLITE_ROW;
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) return Fail_Sqlite(h, error);
  s.night = night;
  int64_t names = sqlite3_column_int64(s.row.s, 1);
  const uint8_t* cities = static_cast<const uint8_t*>(sqlite3_column_blob(s.row.s, 0));
  if (sqlite3_column_type(s.row.s, 0) != SQLITE_BLOB ||
      sqlite3_column_type(s.row.s, 1) != SQLITE_INTEGER ||
      sqlite3_column_type(s.row.s, 2) != SQLITE_BLOB || names < 0 ||
      !Decode_Cities(cities, static_cast<size_t>(sqlite3_column_bytes(s.row.s, 0)), s.cities))
    return Damaged_States(h, night, error);
  s.names = static_cast<size_t>(names);
  s.data = static_cast<const uint8_t*>(sqlite3_column_blob(s.row.s, 2));
  s.size = static_cast<size_t>(sqlite3_column_bytes(s.row.s, 2));
  if (!s.data) s.size = 0;
  return true;
}

// Each city once, in the order first met.
struct City_Index {
  std::vector<City_Key>& cities;
  std::unordered_map<std::string, uint32_t> at;
  explicit City_Index(std::vector<City_Key>& c) : cities(c) {
    for (size_t k = 0; k < cities.size(); ++k)
      at.emplace(City_Bytes(cities[k]), static_cast<uint32_t>(k));
  }
  uint32_t Of(const City_Key& city) {
    auto [it, added] = at.emplace(City_Bytes(city), static_cast<uint32_t>(cities.size()));
    if (added) cities.push_back(city);
    return it->second;
  }
};

// The states of `night` as latest holds them, when states has none: the
// first night after an older release's history, or after forgetting.
bool Snapshot_From_Latest(History& h, int64_t night, Snapshot& s, std::string& error) {
  Statement rows;
  if (!Prepare(h, "SELECT name, night, city, " + Columns("", "") + " FROM latest ORDER BY name",
               rows, error))
    return false;
  State_Writer w;
  City_Index cities(s.cities);
  int rc;
  while ((rc = sqlite3_step(rows.s)) == SQLITE_ROW) {
    Name_Key name = Column_Name(rows, 0);
    // Two names that are one once cut to 25 bytes are one, as a night
    // compares them.
    if (w.names.count > 0 && name == w.names.last) continue;
    Stored_State state;
    if (!Day_Of(reinterpret_cast<const char*>(sqlite3_column_text(rows.s, 1)), state.night) ||
        state.night > night)
      return Fail(h, error, "a night that is no date in latest");
    City_Key city{};
    city.length = static_cast<uint32_t>(
        Column_Bytes(rows, 2, reinterpret_cast<char*>(city.words), sizeof city.words));
    state.city = cities.Of(city);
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

// The states after the last night before `day`: none before the first.
bool Snapshot_Before(History& h, int64_t day, Snapshot& s, std::string& error) {
  int64_t last = INT64_MIN;
  if (!Optional_Night(h, "nights", "SELECT max(night) FROM nights WHERE night < ?1", &day, last,
                      error))
    return false;
  if (last == INT64_MIN) return true;
  bool found = false;
  if (!Load_Snapshot(h, last, s, found, error)) return false;
  return found || Snapshot_From_Latest(h, last, s, error);
}

bool Store_Snapshot(History& h, int64_t night, const std::vector<City_Key>& cities,
                    const std::vector<uint8_t>& data, size_t names, std::string& error) {
  Statement drop, store;
  std::string text = Iso_Text(night);
  std::vector<uint8_t> city_bytes = Encode_Cities(cities);
  // Deleted, then inserted: one row written, no statement journal.
  if (!Prepare(h, "DELETE FROM states WHERE night = ?1", drop, error) ||
      !Prepare(h, "INSERT INTO states VALUES(?1, ?2, ?3, ?4)", store, error))
    return false;
  sqlite3_bind_text(drop.s, 1, text.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(store.s, 1, text.c_str(), -1, SQLITE_STATIC);
  Bind_Bytes(store, 2, Blob_Bytes(city_bytes.data()), city_bytes.size());
  sqlite3_bind_int64(store.s, 3, static_cast<int64_t>(names));
  // The bytes are written into the row's pages as they are: bound, they
  // would be copied whole into the row first (14 MB at a million names).
  sqlite3_bind_zeroblob64(store.s, 4, data.size());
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

// A name tonight whose state is not the one stored: its first record, and
// its state before when it was `seen`.
struct Changed_Name {
  int32_t record;
  bool seen;
  Stored_State was;
  Name_Key name;
};

// A run's rows of changes, `Changes_Per_Insert` to a statement (`many`)
// while there are as many left, then one at a time.
bool Write_Changes(History& h, const std::string& night, const Night_Board& board,
                   const std::vector<Changed_Name>& changed, const std::vector<City_Key>& cities,
                   Statement& many, Statement& one, std::string& error) {
  for (size_t k = 0; k < changed.size();) {
    bool batch = changed.size() - k >= Changes_Per_Insert;
    Statement& st = batch ? many : one;
    for (int row = 0; row < (batch ? Changes_Per_Insert : 1); ++row, ++k) {
      const Changed_Name& n = changed[k];
      size_t r = static_cast<size_t>(n.record);
      const City_Key& city = board.cities[board.city[r]];
      int at = row * Change_Columns;
      sqlite3_bind_text(st.s, at + 1, night.c_str(), -1, SQLITE_STATIC);
      Bind_Bytes(st, at + 2, n.name.bytes, sizeof n.name.bytes);
      Bind_Bytes(st, at + 3, City_Chars(city), city.length);
      Bind_Counts(st, at + 4, board.counts[r]);
      int was_at = at + 4 + Count_Columns;
      if (!n.seen) {
        for (int c = was_at; c < was_at + 2 + Count_Columns; ++c) sqlite3_bind_null(st.s, c);
      } else {
        const City_Key& was_city = cities[n.was.city];
        sqlite3_bind_text(st.s, was_at, Iso_Text(n.was.night).c_str(), -1, SQLITE_TRANSIENT);
        Bind_Bytes(st, was_at + 1, City_Chars(was_city), was_city.length);
        Bind_Counts(st, was_at + 2, n.was.counts);
      }
    }
    if (!Step_Done(h, st, error)) return false;
  }
  return true;
}

// The same names' rows of latest, each along its key: a name seen before
// is updated in place, no row removed and added, and no other row read.
// latest stays a table for the sysop: as a view of each name's last row of
// changes, a whole walk took 1.9 s after 3 nights and 20 s after 36 at a
// million names, and pruning would have had to keep each name's last row;
// upserted, it costs a night about 0.3 s there (its pages are most of what
// a night writes).
bool Write_Latest(History& h, const std::string& night, const Night_Board& board,
                  const std::vector<Changed_Name>& changed, Statement& many, Statement& one,
                  std::string& error) {
  for (size_t k = 0; k < changed.size();) {
    bool batch = changed.size() - k >= Changes_Per_Insert;
    Statement& st = batch ? many : one;
    for (int row = 0; row < (batch ? Changes_Per_Insert : 1); ++row, ++k) {
      size_t r = static_cast<size_t>(changed[k].record);
      const City_Key& city = board.cities[board.city[r]];
      int at = row * Latest_Columns;
      Bind_Bytes(st, at + 1, changed[k].name.bytes, sizeof(Name_Key));
      sqlite3_bind_text(st.s, at + 2, night.c_str(), -1, SQLITE_STATIC);
      Bind_Bytes(st, at + 3, City_Chars(city), city.length);
      Bind_Counts(st, at + 4, board.counts[r]);
    }
    if (!Step_Done(h, st, error)) return false;
  }
  return true;
}

// How many records ahead a walk in name order fetches the next record's
// entries.
constexpr size_t Fetch_Ahead = 16;

// Changed names held before their rows are written: a first night's
// million names are not all held at once.
constexpr size_t Changes_Per_Write = 8192;

}  // namespace

bool Record_Night(History& h, int64_t tonight, const Night_Board& board, std::string& error) {
  std::string night = Iso_Text(tonight);
  // A night recorded again replaces the first recording.
  if (!Undo_Night(h, night, error)) return false;
  Snapshot old;
  if (!Snapshot_Before(h, tonight, old, error)) return false;
  Statement many, one, store_many, store_one, count;
  std::string upsert = " ON CONFLICT(name) DO UPDATE SET (night, city, " + Columns("", "") +
                       ") = (excluded.night, excluded.city, " + Columns("excluded.", "") + ")";
  if (!Prepare(h, Values_Sql("changes", Change_Columns, Changes_Per_Insert), many, error) ||
      !Prepare(h, Values_Sql("changes", Change_Columns, 1), one, error) ||
      !Prepare(h, Values_Sql("latest", Latest_Columns, Changes_Per_Insert) + upsert, store_many,
               error) ||
      !Prepare(h, Values_Sql("latest", Latest_Columns, 1) + upsert, store_one, error) ||
      !Prepare(h, "INSERT OR REPLACE INTO nights VALUES(?1, ?2)", count, error))
    return false;
  // Tonight's cities among the states': those before keep their places.
  std::vector<City_Key> cities = old.cities;
  City_Index index(cities);
  std::vector<uint32_t> board_city(board.cities.size());
  for (size_t k = 0; k < board.cities.size(); ++k) board_city[k] = index.Of(board.cities[k]);
  // Tonight's names beside the states before, both in name order: no name
  // is looked up. An entry that stays is copied as its bytes are while the
  // name written before it is the one read before it.
  State_Writer w;
  // Room for what is likely: each name's bytes and about a dozen of its
  // state's, or the states before and as many again as are new.
  w.names.bytes.reserve(
      std::max(old.size + old.size / 8, board.names.bytes.size() + 12 * board.names.count) + 4096);
  State_Reader r = Reader_Of(old);
  bool more = Read_State(r), in_step = true;
  auto keep = [&] {
    if (in_step)
      Copy_State(w, r);
    else
      Add_State(w, r.name, r.state);
    in_step = true;
  };
  std::vector<Changed_Name> changed;
  changed.reserve(Changes_Per_Write);
  auto write = [&] {
    bool ok = Write_Changes(h, night, board, changed, cities, many, one, error) &&
              Write_Latest(h, night, board, changed, store_many, store_one, error);
    changed.clear();
    return ok;
  };
  Name_Reader names{&board.names};
  for (size_t at = 0; Read_Name(names); ++at) {
    // Records in name order are all over the board's arrays: fetched
    // ahead, their cache misses overlap.
    if (at + Fetch_Ahead < board.order.size()) {
      size_t ahead = static_cast<size_t>(board.order[at + Fetch_Ahead]);
      __builtin_prefetch(&board.city[ahead]);
      __builtin_prefetch(&board.counts[ahead]);
    }
    int c = 1;
    // A name not on the board tonight keeps its state.
    while (more && (c = Compare_Names(r.name, names.name)) < 0) {
      keep();
      more = Read_State(r);
    }
    int32_t record = board.order[at];
    size_t k = static_cast<size_t>(record);
    Stored_State now{tonight, board_city[board.city[k]], board.counts[k]};
    bool seen = more && c == 0;
    if (seen && r.state.city == now.city && r.state.counts == now.counts) {
      keep();
    } else {
      changed.push_back(Changed_Name{record, seen, seen ? r.state : Stored_State{}, names.name});
      Add_State(w, names.name, now);
      // A new name comes between two entries read: the next one is coded
      // again.
      in_step = seen;
      if (changed.size() == Changes_Per_Write && !write()) return false;
    }
    if (seen) more = Read_State(r);
  }
  while (more) {
    keep();
    more = Read_State(r);
  }
  if (r.damaged) return Damaged_States(h, old.night, error);
  if (!write()) return false;
  // The BLOB read is let go of before the new one is written.
  sqlite3_finalize(old.row.s);
  old.row.s = nullptr;
  std::vector<uint8_t>().swap(old.built);
  sqlite3_bind_text(count.s, 1, night.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_int(count.s, 2, board.records());
  return Step_Done(h, count, error) &&
         Store_Snapshot(h, tonight, cities, w.names.bytes, w.names.count, error);
}

namespace {

// The states of the last night as latest holds them, stored.
bool Store_From_Latest(History& h, int64_t night, std::string& error) {
  Snapshot s;
  return Snapshot_From_Latest(h, night, s, error) &&
         Store_Snapshot(h, night, s.cities, s.built, s.names, error);
}

// A history of version 1 gets its last night's states, built once from
// latest, in a transaction of its own: a run that stops later keeps them.
bool Upgrade_History(History& h, std::string& error) {
  int64_t last = INT64_MIN;
  if (!Execute(h, States_Sql, error) || !Last_Night(h, last, error) ||
      (last != INT64_MIN && !Store_From_Latest(h, last, error)))
    return false;
  std::string version = "PRAGMA user_version = " + std::to_string(History_Schema);
  if (!Execute(h, version.c_str(), error) || !Execute(h, "COMMIT", error) ||
      !Execute(h, "BEGIN IMMEDIATE", error))
    return false;
  h.counter = Change_Counter(h);
  return true;
}

// Each record's counts from `s`: a name on the board gets its state
// there, one not yet seen zeros; every later record of a name zeros.
bool Counts_From_Snapshot(History& h, const Snapshot& s, const Name_List& list,
                          const std::vector<int32_t>& order, size_t records,
                          std::vector<User_Counts>& before, std::string& error) {
  before.assign(records, User_Counts{});
  State_Reader r = Reader_Of(s);
  bool more = Read_State(r);
  Name_Reader names{&list};
  for (size_t i = 0; Read_Name(names); ++i) {
    if (i + Fetch_Ahead < order.size())
      __builtin_prefetch(&before[static_cast<size_t>(order[i + Fetch_Ahead])], 1);
    int c = 1;
    while (more && (c = Compare_Names(r.name, names.name)) < 0) more = Read_State(r);
    if (more && c == 0) before[static_cast<size_t>(order[i])] = r.state.counts;
  }
  // Read to its end: states damaged past the board's last name are not
  // used either.
  while (more) more = Read_State(r);
  return !r.damaged || Damaged_States(h, s.night, error);
}

}  // namespace

bool Keep_States(History& h, const std::vector<int64_t>& days, std::string& error) {
  std::set<int64_t> kept;
  int64_t last = INT64_MIN;
  if (!Last_Night(h, last, error)) return false;
  kept.insert(last);
  for (int64_t day : days) {
    int64_t night = INT64_MIN;
    if (!Optional_Night(h, "nights", "SELECT max(night) FROM nights WHERE night < ?1", &day, night,
                        error))
      return false;
    kept.insert(night);
  }
  Statement list, drop;
  std::vector<std::string> dropped;
  if (!Prepare(h, "SELECT night FROM states", list, error) ||
      !Prepare(h, "DELETE FROM states WHERE night = ?1", drop, error))
    return false;
  int rc;
  while ((rc = sqlite3_step(list.s)) == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(list.s, 0));
    int64_t night = INT64_MIN;
    if (!text || !Day_Of(text, night) || !kept.count(night)) dropped.emplace_back(text ? text : "");
  }
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  for (const std::string& night : dropped) {
    sqlite3_bind_text(drop.s, 1, night.c_str(), -1, SQLITE_STATIC);
    if (!Step_Done(h, drop, error)) return false;
  }
  return true;
}

namespace {

// The nights recorded on or after `day`, as their text: the earliest
// first, or the latest.
bool Nights_From(History& h, int64_t day, bool latest_first, std::vector<std::string>& nights,
                 std::string& error) {
  Statement st;
  if (!Prepare(h,
               std::string("SELECT night FROM nights WHERE night >= ?1 ORDER BY night") +
                   (latest_first ? " DESC" : ""),
               st, error))
    return false;
  std::string from = Iso_Text(day);
  sqlite3_bind_text(st.s, 1, from.c_str(), -1, SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
    nights.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  return true;
}

}  // namespace

bool Forget_Nights(History& h, int64_t from, std::vector<int64_t>& forgotten, std::string& error) {
  std::vector<std::string> nights;
  if (!Nights_From(h, from, true, nights, error)) return false;
  // The latest first: each night's states before are the next one's after.
  Statement drop;
  if (!Prepare(h, "DELETE FROM nights WHERE night = ?1", drop, error)) return false;
  for (const std::string& night : nights) {
    int64_t day = 0;
    if (!Day_Of(night.c_str(), day)) return Fail(h, error, "a night that is no date in nights");
    if (!Undo_Night(h, night, error)) return false;
    sqlite3_bind_text(drop.s, 1, night.c_str(), -1, SQLITE_TRANSIENT);
    if (!Step_Done(h, drop, error)) return false;
    forgotten.insert(forgotten.begin(), day);
  }
  if (nights.empty()) return true;
  // The states of the nights forgotten go; those of the last night left
  // are built from latest as it now is, unless they were kept.
  Statement states;
  std::string first = Iso_Text(from);
  if (!Prepare(h, "DELETE FROM states WHERE night >= ?1", states, error)) return false;
  sqlite3_bind_text(states.s, 1, first.c_str(), -1, SQLITE_STATIC);
  int64_t last = INT64_MIN;
  if (!Step_Done(h, states, error) || !Last_Night(h, last, error)) return false;
  if (last == INT64_MIN) return true;
  Snapshot kept;
  bool found = false;
  return Load_Snapshot(h, last, kept, found, error) && (found || Store_From_Latest(h, last, error));
}

bool Known_From(History& h, int64_t& day, std::string& error) {
  Statement st;
  if (!Prepare(h, "SELECT (SELECT min(night) FROM nights), (SELECT max(before) FROM pruned)", st,
               error))
    return false;
  if (sqlite3_step(st.s) != SQLITE_ROW) return Fail_Sqlite(h, error);
  int64_t first = 0, pruned = INT64_MIN;
  if (!Day_Of(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)), first))
    return Fail(h, error, "no night recorded");
  const char* before = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
  if (before && !Day_Of(before, pruned)) return Fail(h, error, "a night that is no date in pruned");
  day = std::max(first + 1, pruned);
  return true;
}

bool Counts_Before_Day(History& h, int64_t day, const Name_List& list,
                       const std::vector<int32_t>& order, const std::vector<User_Counts>& tonight,
                       std::vector<User_Counts>& before, std::string& error) {
  // The states after the last night before the day, when they were kept:
  // one walk of them.
  int64_t last = INT64_MIN;
  if (!Optional_Night(h, "nights", "SELECT max(night) FROM nights WHERE night < ?1", &day, last,
                      error))
    return false;
  if (last != INT64_MIN) {
    Snapshot s;
    bool found = false;
    if (!Load_Snapshot(h, last, s, found, error)) return false;
    if (found) return Counts_From_Snapshot(h, s, list, order, tonight.size(), before, error);
  }
  // Else each night's changes are in name order; merged, a name's row of
  // the earliest night from the day on is its first change then, and holds
  // its state before.
  std::vector<std::string> nights;
  if (!Nights_From(h, day, false, nights, error)) return false;
  std::vector<Statement> changes(nights.size());
  for (size_t n = 0; n < nights.size(); ++n) {
    if (!Prepare(
            h,
            "SELECT name, " + Columns("was_", "") + " FROM changes WHERE night = ?1 ORDER BY name",
            changes[n], error))
      return false;
    sqlite3_bind_text(changes[n].s, 1, nights[n].c_str(), -1, SQLITE_STATIC);
  }
  // The nights whose next row is the least name, the earliest first.
  struct Head {
    Name_Key name;
    size_t night;
  };
  auto later = [](const Head& a, const Head& b) {
    int c = Compare_Names(a.name, b.name);
    return c != 0 ? c > 0 : a.night > b.night;
  };
  std::vector<Head> heads;
  auto advance = [&](size_t n) {
    int rc = sqlite3_step(changes[n].s);
    if (rc == SQLITE_ROW) {
      heads.push_back(Head{Column_Name(changes[n], 0), n});
      std::push_heap(heads.begin(), heads.end(), later);
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  };
  for (size_t n = 0; n < nights.size(); ++n)
    if (!advance(n)) return Fail_Sqlite(h, error);
  // Then one walk of tonight's names with them: a name not on the board
  // tonight has rows only.
  before.assign(tonight.size(), User_Counts{});
  Name_Reader names{&list};
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + Fetch_Ahead < order.size()) {
      size_t ahead = static_cast<size_t>(order[i + Fetch_Ahead]);
      __builtin_prefetch(&before[ahead], 1);
      __builtin_prefetch(&tonight[ahead]);
    }
    int32_t r = order[i];
    Read_Name(names);
    int c = 1;
    while (!heads.empty() && (c = Compare_Names(heads.front().name, names.name)) < 0) {
      size_t n = heads.front().night;
      std::pop_heap(heads.begin(), heads.end(), later);
      heads.pop_back();
      if (!advance(n)) return Fail_Sqlite(h, error);
    }
    size_t k = static_cast<size_t>(r);
    before[k] =
        !heads.empty() && c == 0 ? Column_Counts(changes[heads.front().night], 1) : tonight[k];
  }
  return true;
}

bool Prune_History(History& h, int64_t tonight, int64_t last, int64_t today, int keep,
                   std::string& error) {
  // A night dated after today, or over a week after the last one (a
  // mistyped date, a clock that was wrong), prunes nothing: forgetting it
  // gives back the history as it was. A later night prunes what it would
  // have.
  if (tonight > today || (last != INT64_MIN && tonight - last > 7)) return true;
  // A period of `keep` days starts keep - 1 days before tonight and needs
  // the changes from then on.
  std::string before = Iso_Text(tonight - (keep - 1));
  Statement drop, mark;
  if (!Prepare(h, "DELETE FROM changes WHERE night < ?1", drop, error)) return false;
  sqlite3_bind_text(drop.s, 1, before.c_str(), -1, SQLITE_STATIC);
  if (!Step_Done(h, drop, error)) return false;
  if (sqlite3_changes(h.db) == 0) return true;
  if (!Execute(h, "DELETE FROM pruned", error) ||
      !Prepare(h, "INSERT INTO pruned VALUES(?1)", mark, error))
    return false;
  sqlite3_bind_text(mark.s, 1, before.c_str(), -1, SQLITE_STATIC);
  return Step_Done(h, mark, error);
}

bool Commit_History(History& h, std::string& error) {
  if (!Execute(h, "COMMIT", error) && !Committed_After_All(h)) return false;
  if (h.created) {
    sqlite3_close_v2(h.db);
    h.db = nullptr;
    if (!Move_To_Free_Entry(h.directory, h.file, h.path)) {
      Path_Target there;
      return Fail(h, error,
                  Entry_Facts(h.directory, h.path, there) && there.exists
                      ? "another run created it meanwhile; this night was not recorded"
                      : "it cannot be given its name; this night was not recorded");
    }
    Untrack_New_File(History_Slot);
    Untrack_New_File(History_Slot + 1);
  }
  h.committed = true;
  return true;
}

void Close_History(History& h) {
  if (h.db) {
    if (!h.committed) sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(h.db);
    h.db = nullptr;
  }
  if (h.created && !h.committed) {
    Remove_Entry(h.directory, h.file);
    Remove_Entry(h.directory, h.file + "-journal");
    Untrack_New_File(History_Slot);
    Untrack_New_File(History_Slot + 1);
  }
  Close_Directory(h.directory);
}
