#include "board_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "board.h"
#include "exclusion.h"
#include "test_dir.h"
#include "top_users.h"

namespace {

std::string City_String(const City_Key& city) {
  return std::string(reinterpret_cast<const char*>(city.words), city.length);
}

// What each program should get from `bytes`, a users file of `records`
// that may have been cut short, record by record in order on one thread.
void Expect_Scan_Of(const std::string& bytes, int32_t records, const char (&exclude)[5][25],
                    Board_Scan& scan) {
  std::map<std::string, std::pair<int64_t, int64_t>> cities;  // callers, calls
  int64_t excluded[5] = {};
  ASSERT_EQ(scan.counts.size(), static_cast<size_t>(records));
  for (int32_t r = 0; r < records; ++r) {
    SCOPED_TRACE("record " + std::to_string(r + 1));
    int64_t at = static_cast<int64_t>(r) * UserRecordSize;
    int there = static_cast<int>(
        std::clamp<int64_t>(static_cast<int64_t>(bytes.size()) - at, 0, UserRecordSize));
    RecordBytes record{
        reinterpret_cast<const uint8_t*>(bytes.data()) + std::min<int64_t>(at, bytes.size()),
        there};
    for (int k = 0; k < Ranking_Count; ++k)
      if (Rankings[k].kind == Table_Kind::Users) {
        EXPECT_EQ(scan.entries[k][static_cast<size_t>(r)].Value,
                  Read_Count(record, Rankings[k].count_offset));
        EXPECT_EQ(scan.entries[k][static_cast<size_t>(r)].Place, r);
      }
    City_Key city = City_Text(record);
    int16_t calls = Read_Count(record, Rankings[0].count_offset);
    auto& sums = cities[City_String(city)];
    ++sums.first;
    sums.second += calls;

    EXPECT_EQ(scan.counts[static_cast<size_t>(r)], Record_Counts(record));
    EXPECT_EQ(City_String(scan.cities[scan.city[static_cast<size_t>(r)]]), City_String(city));
    Name_Key name{};
    for (int k = 0; k < NameLimit; ++k) name.bytes[k] = static_cast<char>(Read_Byte(record, k));
    EXPECT_EQ(scan.names[static_cast<size_t>(r)], Name_Entry_Of(name, r));

    char text[NameLimit + 1];
    Read_Text(record, NameOffset, NameLimit, text);
    for (int k = 0; k < 5; ++k) excluded[k] += Matches_Exclusion(text, exclude[k]) ? 1 : 0;
  }
  // Each city once among the period's, and summed once over the threads'
  // tables for the lifetime's.
  EXPECT_EQ(scan.cities.size(), cities.size());
  Record_Array<HomeTown> distinct = Distinct_Cities(scan.tallies, 1);
  ASSERT_EQ(distinct.size, cities.size());
  for (size_t c = 0; c < distinct.size; ++c) {
    auto found = cities.find(distinct[c].CityState);
    ASSERT_NE(found, cities.end()) << distinct[c].CityState;
    EXPECT_EQ(distinct[c].Callers, found->second.first) << distinct[c].CityState;
    EXPECT_EQ(distinct[c].Calls, found->second.second) << distinct[c].CityState;
  }
  for (int k = 0; k < 5; ++k) EXPECT_EQ(scan.excluded[k], excluded[k]) << "entry " << k;
}

// Entries of the first two records' names, one of them in lower case, a
// name no record has, and the empty name of every record cut off.
void Exclusions_Of(const std::string& bytes, char (&exclude)[5][25]) {
  std::memset(exclude, ' ', sizeof exclude);
  for (char(&entry)[25] : exclude) entry[24] = '\0';
  std::memcpy(exclude[0], bytes.data(), 24);
  for (int k = 0; k < 24; ++k)
    exclude[1][k] = static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[400 + k])));
  std::memcpy(exclude[2], "NO SUCH USER", 12);
  exclude[3][0] = '\0';
}

// Every program's part of every record comes out as one thread reading
// the file in order would have it: on one thread and on several, through
// reads that come back short, with a thread that cannot be started, and
// from a file that a writer cuts short after it was opened.
TEST(BoardScan, EachRecordAsOneThreadInOrderReadsIt) {
  struct Case {
    const char* what;
    int64_t records;
    int64_t short_read_in = -1;
    int64_t thread_start_fails = -1;
    int64_t cut_to = -1;  // bytes left once the file is open
  } cases[] = {
      {"a small board", 250},
      {"threads", 140000},
      {"short reads", 140000, 3},
      {"a thread that cannot start", 140000, -1, 1},
      {"cut within a record", 140000, -1, -1, 123456L * UserRecordSize + 60},
      {"cut within the name", 1000, -1, -1, 17L * UserRecordSize + 10},
  };
  Test_Dir dir = Make_Test_Dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board_Options options;
    options.records = c.records;
    std::string path = In(dir, "USERS");
    ASSERT_TRUE(Write_Board(path, options));
    Users_File file;
    ASSERT_TRUE(Open_Users_File(path, file));
    if (c.cut_to >= 0) {
      ASSERT_EQ(truncate(path.c_str(), c.cut_to), 0);
    }
    std::string bytes = Read_File(path);
    char exclude[5][25];
    Exclusions_Of(bytes, exclude);
    Board_Scan scan;
    scan.lifetime = scan.period = true;
    scan.exclude = &exclude;
    Faults.short_read_in = c.short_read_in;
    Faults.thread_start_fails = c.thread_start_fails;
    std::string error;
    bool read = Scan_Board(file, "USERS", scan, error);
    Clear_Injected_Faults();
    Close_Users_File(file);
    ASSERT_TRUE(read) << error;
    Expect_Scan_Of(bytes, static_cast<int32_t>(c.records), exclude, scan);
    EXPECT_GE(scan.excluded[0], 1);
    EXPECT_GE(scan.excluded[1], 1);
  }
  Remove_Test_Dir(dir);
}

// A read that fails anywhere stops with the file's name, for each
// program's pass alike; an empty file is read at once.
TEST(BoardScan, AFailedReadStopsWithTheFilesName) {
  Test_Dir dir = Make_Test_Dir();
  Board_Options options;
  options.records = 140000;
  std::string path = In(dir, "BOARD.DAT");
  ASSERT_TRUE(Write_Board(path, options));
  for (int64_t fails_in : {0, 1, 7, 14}) {
    for (bool lifetime : {true, false}) {
      SCOPED_TRACE("read " + std::to_string(fails_in) + (lifetime ? ", lifetime" : ", period"));
      Users_File file;
      ASSERT_TRUE(Open_Users_File(path, file));
      Board_Scan scan;
      scan.lifetime = lifetime;
      scan.period = !lifetime;
      Faults.read_failure_in = fails_in;
      std::string error;
      bool read = Scan_Board(file, "BOARD.DAT", scan, error);
      bool fired = Faults.read_failure_in < 0;
      Clear_Injected_Faults();
      Close_Users_File(file);
      EXPECT_TRUE(fired);
      EXPECT_FALSE(read);
      EXPECT_EQ(error, "Cannot read BOARD.DAT!\n");
    }
  }
  Write_File(path, "");
  Users_File file;
  ASSERT_TRUE(Open_Users_File(path, file));
  Board_Scan scan;
  scan.lifetime = scan.period = true;
  std::string error;
  EXPECT_TRUE(Scan_Board(file, "BOARD.DAT", scan, error)) << error;
  EXPECT_TRUE(scan.names.empty());
  EXPECT_TRUE(scan.tallies.empty());
  Close_Users_File(file);
  Remove_Test_Dir(dir);
}

SysRecord User_Named(const std::string& name) {
  SysRecord u{};
  std::snprintf(u.UserName, sizeof u.UserName, "%-25s", name.c_str());
  return u;
}

// The first rows not excluded: each excluded candidate lets the table
// reach one further, never past the ranked ones; a ranking with no more
// users to show ends the rows; a candidate that cannot be read stops.
TEST(FirstNotExcluded, ReachesPastExcludedCandidatesOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> ranked;  // "-" has no more users to show
    int size;
    std::vector<int32_t> rows;  // the records shown
    int32_t fails_at = -1;      // the candidate that cannot be read
    int32_t fetched = 0;        // how many candidates were fetched
  } cases[] = {
      {"none excluded", {"ANN", "BOB", "CY"}, 2, {0, 1}, -1, 2},
      {"excluded ones", {"SYSOP", "ANN", "GUEST", "BOB", "CY"}, 2, {1, 3}, -1, 4},
      {"fewer than the size", {"SYSOP", "ANN", "GUEST"}, 5, {1}, -1, 3},
      {"no more to show", {"ANN", "SYSOP", "-", "BOB"}, 3, {0}, -1, 3},
      {"a candidate that cannot be read", {"ANN", "SYSOP", "BOB"}, 2, {0}, 2, 3},
      {"a size of none", {"ANN"}, 0, {}, -1, 0},
  };
  char exclude[5][25] = {};
  std::snprintf(exclude[0], 25, "%-24s", "SYSOP");
  std::snprintf(exclude[1], 25, "%-24s", "GUEST");
  for (int k = 2; k < 5; ++k) std::snprintf(exclude[k], 25, "%-24s", "NOBODY");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t fetched = 0;
    Fetch_Candidate fetch = [&](int32_t k, Candidate& candidate, std::string& error) {
      ++fetched;
      if (k == c.fails_at) {
        error = "Cannot read USERS!\n";
        return false;
      }
      candidate.none = c.ranked[static_cast<size_t>(k)] == "-";
      candidate.user = User_Named(c.ranked[static_cast<size_t>(k)]);
      candidate.record = k;
      return true;
    };
    Table_Rows rows{1};
    rows.size = c.size;
    std::string error;
    bool done =
        First_Not_Excluded(static_cast<int32_t>(c.ranked.size()), exclude, fetch, rows, error);
    EXPECT_EQ(done, c.fails_at < 0);
    EXPECT_EQ(error, c.fails_at < 0 ? "" : "Cannot read USERS!\n");
    EXPECT_EQ(rows.records, c.rows);
    ASSERT_EQ(rows.users.size(), c.rows.size());
    for (size_t k = 0; k < c.rows.size(); ++k)
      EXPECT_EQ(std::string(rows.users[k].UserName),
                std::string(User_Named(c.ranked[static_cast<size_t>(c.rows[k])]).UserName));
    EXPECT_EQ(fetched, c.fetched);
  }
}

}  // namespace
