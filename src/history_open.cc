// Opening the history, and its end: committed, or rolled back and a new
// one removed.
#include <climits>

#include "history_db.h"
#include "history_schema.h"
#include "history_sql.h"
#include "new_file.h"
#include "platform.h"

namespace {

// The history and its journals are used only as this account's own
// regular files, each of one name: in a directory others may write, a
// journal planted there would be rolled back into the history, or name a
// file that SQLite would remove; a second name would let another account
// read or change it.
bool Own_Files(History& h, const Directory_Handle& directory, const std::string& entry,
               std::string& error) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::string whose = *suffix ? "its journal" : "it";
    Path_Target facts;
    if (!Entry_Facts(directory, entry + suffix, facts))
      return Fail(h, error, whose + " cannot be looked at");
    if (!facts.exists) continue;
    if (facts.link || !facts.regular) return Fail(h, error, whose + " is no regular file");
    if (facts.owner != Account_Id()) return Fail(h, error, whose + " belongs to another account");
    if (facts.links != 1) return Fail(h, error, whose + " has another name as well");
  }
  return true;
}

// Makes `entry` in `directory` as this account's own empty file, unless
// something is there: never through a link. Whatever is there then is
// checked as any other. True when this call made it.
bool Make_Own_Entry(const Directory_Handle& directory, const std::string& entry,
                    File_Identity* made = nullptr) {
  Path_Target facts;
  if (!Entry_Facts(directory, entry, facts) || facts.exists) return false;
  File_Handle file;
  if (!Create_Entry(directory, entry, file)) return false;
  if (made) File_Identity_Of(file, *made);
  Close_Output_File(file);
  return true;
}

// Whether the file SQLite holds is no longer the one of the history's
// name: the sysop may have moved a backup in its place meanwhile.
// (A system whose SQLite cannot tell, Windows, keeps an open file at its
// name.)
bool Moved(History& h) {
  int moved = 0;
  int rc = sqlite3_file_control(h.db, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
  return rc != SQLITE_NOTFOUND && (rc != SQLITE_OK || moved != 0);
}

// The first bytes of the history, read before SQLite holds it.
bool Header_Fits(History& h, const Directory_Handle& directory, const std::string& entry,
                 std::string& error) {
  File_Handle file;
  if (!Open_Entry_For_Reading(directory, entry, file)) return true;
  uint8_t header[100] = {};
  int64_t got = Read_File_At(file, 0, header, sizeof header);
  Close_File(file);
  if (got < 0) return Fail(h, error, "cannot be read");
  return Check_Header(h, header, got, error);
}

// How long a run waits for another that holds the history: the run before
// it, started by hand while the nightly event's runs, or the sqlite3 shell.
constexpr int Wait_For_Another_Ms = 60000;

// Each connection is used by one thread at a time: no lock need be taken
// at every call, nor memory counted for SQLite's statistics (a night of
// 32,767 names took 60 ms instead of 70). Set before SQLite's first use,
// as it must be, or never.
void Configure_Sqlite() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

// The name the history is opened by: a link is followed only when it is
// this account's own, to a file; `through` then holds the directory of the
// file it leads to.
bool Follow_Own_Link(History& h, const Path_Target& there, Resolved_Name& through,
                     std::string& error) {
  if (!there.link || (Resolve_Name(h.path, through, true) && through.target.regular)) return true;
  Close_Directory(through.directory);
  return Fail(h, error, "a link of another account's, or to no file");
}

// A check reads the history as a night would find it, in one transaction
// that takes no lock but SQLite's shared one.
bool Set_Up_Reading(History& h, std::string& error) {
  sqlite3_extended_result_codes(h.db, 1);
  sqlite3_db_config(h.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(h.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(h.db, Wait_For_Another_Ms);
  return Execute(h, "PRAGMA cache_size = -16384; PRAGMA temp_store = MEMORY; BEGIN", error);
}

bool Set_Up_Connection(History& h, std::string& error) {
  sqlite3_extended_result_codes(h.db, 1);
  // What the file holds is data, never code to run: no trigger or view of
  // its schema may call a function, and its own tables are not writable
  // in ways that could corrupt it.
  sqlite3_db_config(h.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(h.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(h.db, Wait_For_Another_Ms);
  // A night writes its changes in name order, a page at a time: 16 MB hold
  // what it has not yet written. A board of a million names took as long
  // with it as with 64 MB, in 60 MB less memory.
  // What a night deletes (pruned changes, a night recorded again) is
  // zeroed where that costs no writing of its own, as SQLite's FAST does,
  // not page by page through the journal.
  // A statement's own journal (the rows a statement of many rows would
  // take back) stays in memory: with 16 KiB pages it spilled 50 MB a night
  // to a temporary file.
  if (!Execute(h,
               "PRAGMA cache_size = -16384; PRAGMA secure_delete = FAST;"
               " PRAGMA temp_store = MEMORY",
               error))
    return false;
  // A new history's pages are 16 KiB: a night's states and rows took a
  // quarter less time than in 4 KiB pages (an existing one keeps its own).
  // The journal is never removed, only emptied: the file stays this
  // account's own from one run to the next, and no other account can put
  // one of its own in its place between two runs or two transactions.
  return Execute(h, "PRAGMA page_size = 16384; PRAGMA journal_mode = TRUNCATE", error);
}

// A COMMIT that reported an error may still have happened (a lock let go
// of after the journal was gone): then it did, if the transaction is over,
// the file's counter moved, and no journal is left to roll it back.
bool Committed_After_All(History& h) {
  uint32_t now = 0;
  std::string error;
  return sqlite3_get_autocommit(h.db) && !Journal_Left(h) && Read_Change_Counter(h, now, error) &&
         now != h.counter;
}

}  // namespace

bool Open_History(const std::string& path, History& h, const Night_Board* board,
                  std::string& error) {
  Configure_Sqlite();
  h.path = path;
  if (!Open_Directory("", h.directory)) return Fail(h, error, "its directory cannot be opened");
  Remove_Leftovers(h.directory, path, true);
  Path_Target there;
  if (!Entry_Facts(h.directory, path, there)) return Fail(h, error, "cannot be looked at");
  Resolved_Name through;
  bool link = there.link;
  if (!Follow_Own_Link(h, there, through, error)) return false;
  // A new history is an empty file of this account's, made only where
  // nothing is: a second run at the same time opens the same file and
  // waits for the first, as on any other night. Its journal is made the
  // same way, before SQLite looks for one.
  const Directory_Handle& directory = link ? through.directory : h.directory;
  const std::string& entry = link ? through.entry : path;
  bool made = false;
  for (int attempt = 0;; ++attempt) {
    if (!Header_Fits(h, directory, entry, error)) {
      Close_Directory(through.directory);
      return false;
    }
    made = Make_Own_Entry(directory, entry, &h.made);
    h.made_journal = Make_Own_Entry(directory, entry + "-journal");
    if (!Own_Files(h, directory, entry, error)) {
      Close_Directory(through.directory);
      return false;
    }
    int flags = link ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
    bool opened =
        sqlite3_open_v2(path.c_str(), &h.db, flags, nullptr) == SQLITE_OK || Fail_Sqlite(h, error);
    // Once it has the history, the run holds it to its close, between
    // transactions too (a run waiting meanwhile holds nothing): no other run
    // comes between an upgrade and the night, nor between a rollback and
    // the removal of a history this run made.
    if (!opened || !Set_Up_Connection(h, error) || !Execute(h, "BEGIN IMMEDIATE", error) ||
        !Execute(h, "PRAGMA locking_mode = EXCLUSIVE", error)) {
      Close_Directory(through.directory);
      return false;
    }
    // A run that made the history and stopped removed it while this one
    // waited: this one makes it again.
    if (!Moved(h)) break;
    sqlite3_close_v2(h.db);
    h.db = nullptr;
    if (attempt == 2) {
      Close_Directory(through.directory);
      return Fail(h, error, "it was removed while this run waited for it");
    }
  }
  Close_Directory(through.directory);
  int64_t objects = 0, length = 0;
  if (!Read_Change_Counter(h, h.counter, error) || !File_Length(h, length, error) ||
      !Integer(h, "SELECT count(*) FROM sqlite_schema", objects, error))
    return false;
  h.fresh = made && !link && length == 0;
  int64_t id = 0, version = 0;
  if (!Integer(h, "PRAGMA application_id", id, error) ||
      !Integer(h, "PRAGMA user_version", version, error))
    return false;
  // A new file, or an empty database: ours to lay out.
  if (id == 0 && version == 0 && objects == 0) return Lay_Out_History(h, error);
  return Whole_File(h, error) && Check_History(h, board, error);
}

bool Open_History_To_Read(const std::string& path, History& h, bool& found, std::string& error) {
  Configure_Sqlite();
  h.path = path;
  h.read_only = true;
  found = false;
  if (!Open_Directory("", h.directory)) return Fail(h, error, "its directory cannot be opened");
  Path_Target there;
  if (!Entry_Facts(h.directory, path, there)) return Fail(h, error, "cannot be looked at");
  // A first night's run stops at journals it cannot use as well.
  if (!there.exists) return Own_Files(h, h.directory, path, error);
  found = true;
  Resolved_Name through;
  if (!Follow_Own_Link(h, there, through, error)) return false;
  const Directory_Handle& directory = there.link ? through.directory : h.directory;
  const std::string& entry = there.link ? through.entry : path;
  Path_Target wal;
  bool checked =
      Header_Fits(h, directory, entry, error) && Own_Files(h, directory, entry, error) &&
      (Entry_Facts(directory, entry + "-wal", wal) || Fail(h, error, "cannot be looked at"));
  Close_Directory(through.directory);
  if (!checked) return false;
  // SQLite would read a write-ahead log beside it only with the shared
  // memory it makes beside it too.
  if (wal.exists) {
    h.unread = "with a write-ahead log beside it, which a run takes in first";
    return true;
  }
  int flags = there.link ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(path.c_str(), &h.db, flags, nullptr) != SQLITE_OK)
    return Fail_Sqlite(h, error);
  int64_t id = 0, version = 0, objects = 0;
  if (!Set_Up_Reading(h, error) ||
      !Integer(h, "SELECT count(*) FROM sqlite_schema", objects, error)) {
    // Read only, SQLite rolls back no journal a stopped run left.
    if (sqlite3_extended_errcode(h.db) != SQLITE_READONLY_ROLLBACK) return false;
    h.unread = "with a stopped run's journal, which a run rolls back first";
    error.clear();
    return true;
  }
  if (!Integer(h, "PRAGMA application_id", id, error) ||
      !Integer(h, "PRAGMA user_version", version, error))
    return false;
  // An empty file: a run lays it out as a new history.
  if (id == 0 && version == 0 && objects == 0) {
    found = false;
    return true;
  }
  return Whole_File(h, error) && Check_History(h, nullptr, error);
}

bool Commit_History(History& h, std::string& error) {
  // A night recorded into a file no longer the history's would be lost.
  if (Moved(h))
    return Fail(h, error,
                "another file was put in its place meanwhile; this night was not recorded");
  if (!Execute(h, "COMMIT", error) && !Committed_After_All(h)) return false;
  h.committed = true;
  return true;
}

void Close_History(History& h) {
  h.kept_states.reset();
  if (h.db) {
    if (!h.committed) sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A history this run made, and nothing recorded in it: gone again,
    // while this run still holds it (another run waiting for it sees that
    // it was removed, and makes its own).
    Path_Target now;
    if (h.fresh && !h.committed && !Moved(h) && Entry_Facts(h.directory, h.path, now) &&
        now.identity == h.made) {
      Remove_Entry(h.directory, h.path);
      if (h.made_journal) Remove_Entry(h.directory, h.path + "-journal");
    }
    sqlite3_close_v2(h.db);
    h.db = nullptr;
  }
  Close_Directory(h.directory);
}
