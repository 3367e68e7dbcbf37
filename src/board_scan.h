// One read of the users file for either program, on up to Worker_Threads
// threads that each claim the next run of records as they are free. Each
// program asks for what it needs of every record: the lifetime tables'
// entries and the cities' sums, a period's counts, cities and names, a
// check's count of the records each excluded name matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "city_tally.h"
#include "name_list.h"
#include "ranking.h"
#include "rankings.h"
#include "record_array.h"
#include "user_counts.h"
#include "users_file.h"

// A record's name as the names are sorted: its 25 bytes as four numbers
// compared in turn, the last one's high half its last byte and its low
// half the record, so that one name's records sort in record order. The
// sort then never reaches for a name elsewhere.
struct Name_Entry {
  uint64_t words[4];
  auto operator<=>(const Name_Entry&) const = default;
};
Name_Entry Name_Entry_Of(const Name_Key& name, int32_t record);

// A record's counts, one for each of the tables' count columns.
User_Counts Record_Counts(RecordBytes record);

struct Board_Scan {
  // What is asked for.
  bool lifetime = false;  // `entries` and `tallies`
  bool period = false;    // `counts`, `city`, `cities` and `names`
  // The excluded names whose records `excluded` counts; none when null.
  const char (*exclude)[5][25] = nullptr;

  // For each users table (by its place in Rankings), entry r is {the count
  // of record r, r}; the cities' stays empty.
  Record_Array<IntArray> entries[Ranking_Count];
  // The cities' sums, one table per reading thread.
  std::vector<City_Tally> tallies;

  std::vector<User_Counts> counts;  // a record's own, as the history stores them
  std::vector<uint32_t> city;       // a record's city among `cities`
  std::vector<City_Key> cities;     // each city text once
  std::vector<Name_Entry> names;    // every record's name, in record order

  // The records each excluded name matches (a misspelt name matches none).
  int64_t excluded[5] = {};
};

// The stop when the file cannot be read.
std::string Cannot_Read(const std::string& name);

// Reads the `file.NumberOfUsers` records of `name`; records that a writer
// cut off meanwhile are read as far as they are there. False with the
// stop's message in `error` when the reading failed or memory ran out.
bool Scan_Board(const Users_File& file, const std::string& name, Board_Scan& scan,
                std::string& error);
