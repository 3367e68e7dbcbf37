// The cache of changes: every name's state after a night, one row of the
// table states a night, read and written in one go. It is never trusted:
// a row that fails its checksum or does not decode is built again from
// changes, which the run says once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "history_sql.h"
#include "history_states.h"

constexpr const char* States_Table_Sql =
    "CREATE TABLE states(night TEXT PRIMARY KEY, cities BLOB NOT NULL, names INTEGER NOT NULL,"
    " data BLOB NOT NULL, checksum INTEGER NOT NULL);";

// The states of a night as read: a row of states, its BLOB read in place
// while `row` holds it, or states built from changes.
struct Snapshot {
  Statement row;
  std::vector<uint8_t> built;
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t names = 0;
  std::vector<City_Key> cities;
  int64_t night = INT64_MIN;  // none: no night before
  bool damaged = false;       // the cache had a row, which was not used
};

State_Reader Reader_Of(const Snapshot& s);

// Each city once, in the order first met.
struct City_Index {
  std::vector<City_Key>& cities;
  std::unordered_map<std::string, uint32_t> at;
  explicit City_Index(std::vector<City_Key>& c);
  uint32_t Of(const City_Key& city);
};

// The cached states of `night`, when the cache has them whole (`found`).
bool Load_States(History& h, int64_t night, Snapshot& s, bool& found, std::string& error);
// Says once that the cache of `night` is `what` ("damaged"): it is built
// again or done without.
void Damaged_Cache(History& h, int64_t night, const char* what = "damaged");
// Every name's state after `night`, from changes: each name's last change
// on or before it.
bool Build_States(History& h, int64_t night, Snapshot& s, std::string& error);
// The cache's states of `night`, or those built from changes when it has
// none whole (said when it should have had them: `expected`).
bool States_Of(History& h, int64_t night, bool expected, Snapshot& s, std::string& error);
bool Store_States(History& h, int64_t night, const std::vector<City_Key>& cities,
                  const std::vector<uint8_t>& data, size_t names, std::string& error);
