// The SQL plumbing the history's files share: statements that are always
// finalized, failures that name the file, and a history's rows as the
// program's values. A night is a day number everywhere else; here it meets
// SQL as its ISO text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "history_db.h"

bool Fail(History& h, std::string& error, const std::string& why);
bool Fail_Sqlite(History& h, std::string& error);

// One statement, prepared once and finalized on every path.
struct Statement {
  sqlite3_stmt* s = nullptr;
  bool unbound = false;  // a value could not be bound: it is never run
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Moved, with a row it stands on (a night's states kept for a later step).
  Statement(Statement&& o) noexcept : s(o.s), unbound(o.unbound) { o.s = nullptr; }
  Statement& operator=(Statement&& o) noexcept {
    std::swap(s, o.s);
    std::swap(unbound, o.unbound);
    return *this;
  }
  ~Statement() { sqlite3_finalize(s); }
};

bool Prepare(History& h, const std::string& sql, Statement& st, std::string& error);
// Takes a bind's result: a statement a value could not be bound to (out of
// memory) would run with NULL in its place.
void Bound(Statement& st, int rc);
// sqlite3_step, or SQLITE_NOMEM for a statement with a value not bound.
int Step(Statement& st);
bool Execute(History& h, const std::string& sql, std::string& error);
// Runs a statement that returns one integer.
bool Integer(History& h, const char* sql, int64_t& value, std::string& error);
// Steps a statement that returns no row, and resets it for the next.
bool Step_Done(History& h, Statement& st, std::string& error);

// A night as SQL holds it, bound as parameter `at`; and read back: false
// when the text is no date.
void Bind_Night(Statement& st, int at, int64_t night);
bool Column_Night(Statement& st, int at, int64_t& night);
void Bind_Bytes(Statement& st, int at, const void* bytes, size_t length);
// A BLOB column into a fixed-size field: what does not fit is cut, what is
// missing is 0.
size_t Column_Bytes(Statement& st, int at, void* out, size_t size);
Name_Key Column_Name(Statement& st, int at);
City_Key Column_City(Statement& st, int at);
User_Counts Column_Counts(Statement& st, int at);
void Bind_Counts(Statement& st, int at, const User_Counts& counts);

// The count columns, each as `before` + its name + `after`, joined by ", ":
// "times_on INTEGER NOT NULL, uploads INTEGER NOT NULL, ...".
std::string Count_Columns_Sql(const char* before, const char* after);
// INSERT INTO `table` VALUES with `rows` rows of `columns` parameters.
std::string Values_Sql(const std::string& table, int columns, int rows);

// A query of one night that may be none (NULL): INT64_MIN then. `day`,
// when not INT64_MIN, is bound as ?1.
bool Optional_Night(History& h, const char* sql, int64_t day, int64_t& night, std::string& error);
// The last night recorded before `day`, INT64_MIN for none: the night whose
// states are the baseline of a period that starts on `day`.
bool Night_Before(History& h, int64_t day, int64_t& night, std::string& error);
// The nights recorded from `from` on and before `before` (INT64_MIN and
// INT64_MAX for no bound), the earliest first or the latest.
bool Nights_Between(History& h, int64_t from, int64_t before, bool latest_first,
                    std::vector<int64_t>& nights, std::string& error);

// The history's file as SQLite holds it, read through SQLite's own handle:
// a descriptor of ours closed while SQLite holds a lock on the file would
// let go of that lock (POSIX locks are the process's, not the
// descriptor's), and another run would write under this one.
// The change counter, which every commit of a rollback journal advances: 0
// for a file with no header yet.
bool Read_Change_Counter(History& h, uint32_t& counter, std::string& error);
// False when the file is shorter than its header says: it was cut, and
// SQLite would find out only on reading the pages lost.
bool Whole_File(History& h, std::string& error);
// The file's length in bytes.
bool File_Length(History& h, int64_t& length, std::string& error);
// Whether a journal is left beside the file, which would roll a commit
// back.
bool Journal_Left(History& h);
