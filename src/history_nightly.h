// Each night's activity on the whole board, kept in the table nightly: a
// cache of changes, as states is, so that the charts read a period's
// nights without reading every change of them. A night's row is made from
// that night's changes the first time a run draws it, and goes with them:
// when the night is recorded again or forgotten, or pruned. One that fails
// its checksum or does not decode is built again, and said.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history_db.h"

constexpr const char* Nightly_Table_Sql =
    "CREATE TABLE nightly(night TEXT PRIMARY KEY, calls INTEGER NOT NULL,"
    " callers INTEGER NOT NULL, uploads INTEGER NOT NULL, downloads INTEGER NOT NULL,"
    " cities BLOB NOT NULL, city_calls BLOB NOT NULL, checksum INTEGER NOT NULL);";

// A night's activity: the calls (with the reset rule of the period
// tables), the names whose calls count, the uploads and downloads; and the
// calls of each city that has any, by the city its names had that night.
struct Nightly {
  int64_t calls = 0, callers = 0, uploads = 0, downloads = 0;
  std::vector<City_Key> cities;
  std::vector<int64_t> city_calls;  // one for each of `cities`
  bool operator==(const Nightly&) const = default;
};

// The activity of each of `nights` (recorded, each with a night before
// it), from the cache, or from changes and then cached.
bool Nightly_Of(History& h, const std::vector<int64_t>& nights, std::vector<Nightly>& out,
                std::string& error);

// A change's activity, with the reset rule of the period tables, a name
// first seen that night counting from 0: its columns as the SQL of a
// SELECT lists them, then read from the row at column `at`.
std::string Change_Activity_Columns();
struct Statement;
User_Counts Column_Activity(Statement& st, int at);

// From changes alone.
bool Build_Nightly(History& h, int64_t night, Nightly& n, std::string& error);
