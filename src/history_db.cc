#include "history_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>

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

// The count columns, each as `before` + its name + `after`, joined by
// `between`: "times_on INTEGER NOT NULL, uploads INTEGER NOT NULL, ...".
std::string Columns(const char* before, const char* after, const char* between = ", ") {
  std::string out;
  for (int c = 0; c < Count_Columns; ++c)
    out += std::string(c ? between : "") + before + Rankings[Column_Ranking(c)].column + after;
  return out;
}

// Parameters ?from to ?(from + Count_Columns - 1), or each with its column.
std::string Parameters(int from, const char* prefix = "") {
  std::string out;
  for (int c = 0; c < Count_Columns; ++c)
    out += std::string(c ? ", " : "") + prefix +
           (*prefix ? std::string(Rankings[Column_Ranking(c)].column) + " = " : "") + "?" +
           std::to_string(from + c);
  return out;
}

bool Day_Of(const char* text, int64_t& day) {
  Civil_Date d;
  if (!text || !Parse_Iso_Date(text, d)) return false;
  day = Day_Number(d);
  return true;
}

// A column for each count the tables rank.
const std::string& Schema_Sql() {
  static const std::string sql =
      "CREATE TABLE nights(night TEXT PRIMARY KEY, records INTEGER NOT NULL);"
      "CREATE TABLE latest(name BLOB PRIMARY KEY, night TEXT NOT NULL, city BLOB NOT NULL, " +
      Columns("", " INTEGER NOT NULL") +
      ") WITHOUT ROWID;"
      "CREATE TABLE changes(night TEXT NOT NULL, name BLOB NOT NULL, city BLOB NOT NULL, " +
      Columns("", " INTEGER NOT NULL") + ", was_night TEXT, was_city BLOB, " +
      Columns("was_", " INTEGER") +
      ", PRIMARY KEY(night, name)) WITHOUT ROWID;"
      "CREATE TABLE pruned(before TEXT NOT NULL);";
  return sql;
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
bool Own_Objects(std::vector<std::string>& objects) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, Schema_Sql().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, Objects_Sql, -1, &st, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(st) == SQLITE_ROW)
    objects.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

bool Only_Own_Objects(History& h, bool& own, std::string& error) {
  std::vector<std::string> expected, found;
  if (!Own_Objects(expected)) return Fail(h, error, "out of memory");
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

bool Open_History(const std::string& path, History& h, std::string& error) {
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
  // A night touches pages all over the tables: room for them all, so that
  // none is read or written twice.
  if (!Execute(h, "PRAGMA cache_size = -65536", error)) return false;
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
  if (version != History_Schema)
    return Fail(h, error, "unknown history version " + std::to_string(version));
  bool own = false;
  if (!Only_Own_Objects(h, own, error)) return false;
  if (!own) return Fail(h, error, "it holds objects this program did not make");
  return true;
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

bool Record_Night(History& h, int64_t tonight, const std::vector<Night_User>& users,
                  int32_t records, std::string& error) {
  std::string night = Iso_Text(tonight);
  // A night recorded again replaces the first recording.
  if (!Undo_Night(h, night, error)) return false;
  // Each name's last stored state, the night as its text.
  struct Stored {
    char night[11];
    City_Key city;
    User_Counts counts;
  };
  std::unordered_map<Name_Key, Stored, Name_Hash> latest;
  latest.reserve(users.size() + users.size() / 4);
  {
    Statement st;
    if (!Prepare(h, "SELECT name, night, city, " + Columns("", "") + " FROM latest", st, error))
      return false;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      Stored s{};
      const unsigned char* was = sqlite3_column_text(st.s, 1);
      if (was) std::strncpy(s.night, reinterpret_cast<const char*>(was), 10);
      s.city.length = static_cast<uint32_t>(
          Column_Bytes(st, 2, reinterpret_cast<char*>(s.city.words), sizeof s.city.words));
      s.counts = Column_Counts(st, 3);
      latest.emplace(Column_Name(st, 0), s);
    }
    if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  }
  Statement change, store, update, count;
  // night, name, city, the counts, was_night, was_city, the counts before.
  constexpr int Was_At = 4 + Count_Columns, Name_At = 3 + Count_Columns;
  if (!Prepare(h,
               "INSERT INTO changes VALUES(?1, ?2, ?3, " + Parameters(4) + ", ?" +
                   std::to_string(Was_At) + ", ?" + std::to_string(Was_At + 1) + ", " +
                   Parameters(Was_At + 2) + ")",
               change, error) ||
      !Prepare(h,
               "INSERT INTO latest(night, city, " + Columns("", "") + ", name) VALUES(?1, ?2, " +
                   Parameters(3) + ", ?" + std::to_string(Name_At) + ")",
               store, error) ||
      !Prepare(h,
               "UPDATE latest SET night = ?1, city = ?2, " + Parameters(3, " ") +
                   " WHERE name = ?" + std::to_string(Name_At),
               update, error) ||
      !Prepare(h, "INSERT OR REPLACE INTO nights VALUES(?1, ?2)", count, error))
    return false;
  // The changed names in name order: each table's new rows then go in
  // along its key, a page at a time.
  std::vector<std::pair<const Night_User*, const Stored*>> changed;
  for (const Night_User& u : users) {
    auto was = latest.find(u.name);
    if (was == latest.end())
      changed.emplace_back(&u, nullptr);
    else if (!(was->second.city == u.city) || !(was->second.counts == u.counts))
      changed.emplace_back(&u, &was->second);
  }
  std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) {
    return std::memcmp(a.first->name.bytes, b.first->name.bytes, sizeof a.first->name.bytes) < 0;
  });
  for (const auto& [user, stored] : changed) {
    const Night_User& u = *user;
    sqlite3_bind_text(change.s, 1, night.c_str(), -1, SQLITE_STATIC);
    Bind_Bytes(change, 2, u.name.bytes, sizeof u.name.bytes);
    Bind_Bytes(change, 3, City_Chars(u.city), u.city.length);
    Bind_Counts(change, 4, u.counts);
    if (!stored) {
      for (int k = Was_At; k < Was_At + 2 + Count_Columns; ++k) sqlite3_bind_null(change.s, k);
    } else {
      sqlite3_bind_text(change.s, Was_At, stored->night, -1, SQLITE_STATIC);
      Bind_Bytes(change, Was_At + 1, City_Chars(stored->city), stored->city.length);
      Bind_Counts(change, Was_At + 2, stored->counts);
    }
    if (!Step_Done(h, change, error)) return false;
    // An update in place where the name is there: no row removed and added.
    Statement& st = stored ? update : store;
    sqlite3_bind_text(st.s, 1, night.c_str(), -1, SQLITE_STATIC);
    Bind_Bytes(st, 2, City_Chars(u.city), u.city.length);
    Bind_Counts(st, 3, u.counts);
    Bind_Bytes(st, Name_At, u.name.bytes, sizeof u.name.bytes);
    if (!Step_Done(h, st, error)) return false;
  }
  sqlite3_bind_text(count.s, 1, night.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_int(count.s, 2, records);
  return Step_Done(h, count, error);
}

bool Forget_Nights(History& h, int64_t from, std::vector<int64_t>& forgotten, std::string& error) {
  std::vector<std::string> nights;
  {
    Statement st;
    if (!Prepare(h, "SELECT night FROM nights WHERE night >= ?1 ORDER BY night DESC", st, error))
      return false;
    std::string first = Iso_Text(from);
    sqlite3_bind_text(st.s, 1, first.c_str(), -1, SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
      nights.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  }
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
  return true;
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

bool Changed_Since(History& h, int64_t day, Baselines& base, std::string& error) {
  // The table is kept in night order: the first row of a name from the day
  // on is its first change then, and holds its state before.
  Statement st;
  if (!Prepare(
          h,
          "SELECT name, " + Columns("was_", "") + " FROM changes WHERE night >= ?1 ORDER BY night",
          st, error))
    return false;
  std::string from = Iso_Text(day);
  sqlite3_bind_text(st.s, 1, from.c_str(), -1, SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
    base.try_emplace(Column_Name(st, 0), Column_Counts(st, 1));
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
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
