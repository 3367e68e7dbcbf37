#include "history_schema.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "history_nightly.h"
#include "history_snapshot.h"
#include "history_sql.h"

namespace {

// "QTOP": a history, whatever its version.
constexpr int History_Application_Id = 0x51544F50;

// The count columns of this build, in its order.
std::vector<std::string> Build_Counts() {
  std::vector<std::string> names;
  for (int c = 0; c < Count_Columns; ++c) names.emplace_back(Rankings[Column_Ranking(c)].column);
  return names;
}

// `counts`, each as `before` + its name + `after`, joined by ", ".
std::string Columns(const std::vector<std::string>& counts, const char* before, const char* after) {
  std::string out;
  for (size_t c = 0; c < counts.size(); ++c)
    out += std::string(c ? ", " : "") + before + counts[c] + after;
  return out;
}

std::string Changes_Sql(const std::vector<std::string>& counts) {
  return "CREATE TABLE changes(night TEXT NOT NULL, name BLOB NOT NULL, city BLOB NOT NULL, " +
         Columns(counts, "", " INTEGER NOT NULL") + ", was_night TEXT, was_city BLOB, " +
         Columns(counts, "was_", " INTEGER") + ", PRIMARY KEY(night, name)) WITHOUT ROWID;";
}

// A name's last change is the one of its latest night; its other columns
// are that row's, as SQLite takes them beside a max().
std::string Latest_View_Sql(const std::vector<std::string>& counts) {
  return "CREATE VIEW latest(name, night, city, " + Columns(counts, "", "") +
         ") AS SELECT name, max(night), city, " + Columns(counts, "", "") +
         " FROM changes GROUP BY name;";
}

// The statements that lay out `version` with `counts`.
std::string Schema_Sql(int version, const std::vector<std::string>& counts) {
  std::string sql = "CREATE TABLE nights(night TEXT PRIMARY KEY, records INTEGER NOT NULL);";
  if (version < 3)
    sql += "CREATE TABLE latest(name BLOB PRIMARY KEY, night TEXT NOT NULL, city BLOB NOT NULL, " +
           Columns(counts, "", " INTEGER NOT NULL") + ") WITHOUT ROWID;";
  sql += Changes_Sql(counts) + "CREATE TABLE pruned(before TEXT NOT NULL);";
  if (version == 2)
    sql +=
        "CREATE TABLE states(night TEXT PRIMARY KEY, cities BLOB NOT NULL, names INTEGER NOT NULL,"
        " data BLOB NOT NULL);";
  if (version >= 3) sql += States_Table_Sql + Latest_View_Sql(counts);
  if (version >= 4) sql += Nightly_Table_Sql;
  return sql;
}

// Every object of a schema, as one text each, in one order.
constexpr const char* Objects_Sql =
    "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || coalesce(sql, '')"
    " FROM sqlite_schema ORDER BY type, name";

// The objects of a history as this program lays it out, in the form
// sqlite_schema holds them: made once in memory from the same statements.
bool Own_Objects(int version, const std::vector<std::string>& counts,
                 std::vector<std::string>& objects) {
  sqlite3* db = nullptr;
  bool ok =
      sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
          SQLITE_OK &&
      sqlite3_exec(db, Schema_Sql(version, counts).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, Objects_Sql, -1, &st, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(st) == SQLITE_ROW)
    objects.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

// The counts a history keeps: the columns of changes between city and
// was_night. None when it has no such table.
bool History_Counts(History& h, std::vector<std::string>& counts, std::string& error) {
  Statement st;
  if (!Prepare(h, "SELECT name FROM pragma_table_info('changes') ORDER BY cid", st, error))
    return false;
  std::vector<std::string> columns;
  int rc;
  while ((rc = Step(st)) == SQLITE_ROW)
    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  auto city = std::find(columns.begin(), columns.end(), "city");
  auto was = std::find(columns.begin(), columns.end(), "was_night");
  if (city < was) counts.assign(city + 1, was);
  return true;
}

bool Only_Own_Objects(History& h, int version, const std::vector<std::string>& counts, bool& own,
                      std::string& error) {
  std::vector<std::string> expected, found;
  if (!Own_Objects(version, counts, expected)) return Fail(h, error, "out of memory");
  Statement st;
  if (!Prepare(h, Objects_Sql, st, error)) return false;
  int rc;
  while ((rc = Step(st)) == SQLITE_ROW)
    found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  own = !counts.empty() && found == expected;
  return true;
}

bool Begin_Again(History& h, std::string& error) {
  if (!Execute(h, "COMMIT", error) || !Execute(h, "BEGIN IMMEDIATE", error)) return false;
  return Read_Change_Counter(h, h.counter, error);
}

// The states of the last night, built from changes as they now are.
bool Store_Last_States(History& h, std::string& error) {
  int64_t last = INT64_MIN;
  if (!Last_Night(h, last, error)) return false;
  Snapshot s;
  return last == INT64_MIN || (Build_States(h, last, s, error) &&
                               Store_States(h, last, s.cities, s.built, s.names, error));
}

// Versions 1 and 2 kept each name's state in a table latest, and pruned
// the changes behind it: each name's last change comes back from there (as
// a name first seen then, its state before it pruned), latest becomes the
// view, and states a cache with a checksum.
bool Upgrade_To_3(History& h, const std::vector<std::string>& counts, bool all_counts,
                  std::string& error) {
  std::string columns = Columns(counts, "", "");
  return Execute(h,
                 "INSERT OR IGNORE INTO changes(night, name, city, " + columns +
                     ") SELECT night, name, city, " + columns +
                     " FROM latest; DROP TABLE latest; DROP TABLE IF EXISTS states;" +
                     States_Table_Sql + Latest_View_Sql(counts) + "PRAGMA user_version = 3;",
                 error) &&
         (!all_counts || Store_Last_States(h, error)) && Begin_Again(h, error);
}

// A count this build ranks and the history has not kept starts tonight:
// every row of changes gets tonight's count of its name (0 for a name not
// on the board), so that no period counts it before tonight. changes is
// laid out again in this build's order of columns (also for a history
// that keeps them in another).
bool Add_Counts(History& h, const std::vector<std::string>& kept, const Night_Board* board,
                std::string& error) {
  std::vector<std::string> all = Build_Counts(), added;
  for (const std::string& c : all)
    if (std::find(kept.begin(), kept.end(), c) == kept.end()) added.push_back(c);
  Statement tonight;
  if (!Execute(h,
               "CREATE TEMP TABLE tonight(name BLOB PRIMARY KEY, " + Columns(all, "", "") +
                   ") WITHOUT ROWID;",
               error) ||
      !Prepare(h, Values_Sql("temp.tonight", 1 + Count_Columns, 1) + " ON CONFLICT DO NOTHING",
               tonight, error))
    return false;
  Name_Reader names{board ? &board->names : nullptr};
  for (size_t at = 0; board && Read_Name(names); ++at) {
    Bind_Bytes(tonight, 1, names.name.bytes, sizeof names.name.bytes);
    Bind_Counts(tonight, 2, board->counts[static_cast<size_t>(board->order[at])]);
    if (!Step_Done(h, tonight, error)) return false;
  }
  std::string now, was;
  for (const std::string& c : all) {
    bool new_count = std::find(added.begin(), added.end(), c) != added.end();
    std::string value = "coalesce((SELECT " + c + " FROM temp.tonight t WHERE t.name = o.name), 0)";
    now += ", " + (new_count ? value : c);
    was += ", " + (new_count ? "CASE WHEN was_night IS NULL THEN NULL ELSE " + value + " END"
                             : "was_" + c);
  }
  return Execute(h,
                 "CREATE TEMP TABLE old_changes AS SELECT * FROM changes; DROP VIEW latest;"
                 " DROP TABLE changes;" +
                     Changes_Sql(all) + "INSERT INTO changes SELECT night, name, city" + now +
                     ", was_night, was_city" + was +
                     " FROM temp.old_changes o; DROP TABLE temp.old_changes;"
                     " DROP TABLE temp.tonight; DELETE FROM states; DELETE FROM nightly;" +
                     Latest_View_Sql(all),
                 error) &&
         Store_Last_States(h, error) && Begin_Again(h, error);
}

}  // namespace

bool Check_Header(History& h, const uint8_t* header, int64_t got, std::string& error) {
  auto number = [&](int at) {
    return static_cast<uint32_t>(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 |
           header[at + 3];
  };
  static const char magic[] = "SQLite format 3";
  if (got < 100 || std::memcmp(header, magic, sizeof magic) != 0)
    return got == 0 || Fail(h, error, "file is not a database");
  uint32_t id = number(68), version = number(60), pages = number(28);
  // An empty database (one page, no table) is ours to lay out.
  if (id != History_Application_Id && (id != 0 || pages > 1))
    return Fail(h, error, "not a QUINTARO history (it holds other data)");
  if (id == History_Application_Id && version > History_Schema)
    return Fail(h, error,
                "written by a newer QUINTARO (history version " + std::to_string(version) +
                    "; this one knows " + std::to_string(History_Schema) + ")");
  return true;
}

bool Lay_Out_History(History& h, std::string& error) {
  return Execute(h,
                 Schema_Sql(History_Schema, Build_Counts()) +
                     "PRAGMA application_id = " + std::to_string(History_Application_Id) +
                     ";PRAGMA user_version = " + std::to_string(History_Schema) + ";",
                 error);
}

bool Check_History(History& h, const Night_Board* board, std::string& error) {
  int64_t id = 0, version = 0;
  if (!Integer(h, "PRAGMA application_id", id, error) ||
      !Integer(h, "PRAGMA user_version", version, error))
    return false;
  if (id != History_Application_Id)
    return Fail(h, error, "not a QUINTARO history (it holds other data)");
  if (version > History_Schema)
    return Fail(h, error,
                "written by a newer QUINTARO (history version " + std::to_string(version) +
                    "; this one knows " + std::to_string(History_Schema) + ")");
  if (version < 1) return Fail(h, error, "unknown history version " + std::to_string(version));
  std::vector<std::string> counts;
  bool own = false;
  if (!History_Counts(h, counts, error) ||
      !Only_Own_Objects(h, static_cast<int>(version), counts, own, error))
    return false;
  if (!own) return Fail(h, error, "it holds objects this program did not make");
  std::vector<std::string> all = Build_Counts(), unknown;
  for (const std::string& c : counts)
    if (std::find(all.begin(), all.end(), c) == all.end()) unknown.push_back(c);
  if (!unknown.empty()) {
    std::string names;
    for (const std::string& c : unknown) names += (names.empty() ? "" : ", ") + c;
    return Fail(h, error, "it keeps counts this program does not know (" + names + ")");
  }
  // What a run would upgrade cannot be read as this version is; version 3
  // lacks only the nightly cache, which a check does not read.
  if (h.read_only && (version < 3 || counts != all)) {
    h.unread = "of history version " + std::to_string(version) +
               (version < 3 ? "" : " without every count") + ", which a run upgrades first";
    return true;
  }
  if (version < 3 && !Upgrade_To_3(h, counts, counts == all, error)) return false;
  // Version 4 adds the nightly cache, filled as runs draw the nights.
  if (version < 4 && !h.read_only &&
      !(Execute(h, std::string(Nightly_Table_Sql) + "PRAGMA user_version = 4;", error) &&
        Begin_Again(h, error)))
    return false;
  if (counts == all) return true;
  if (counts.size() < all.size() && !board)
    return Fail(h, error, "it has not kept every count yet: a night's run adds them");
  return Add_Counts(h, counts, board, error);
}
