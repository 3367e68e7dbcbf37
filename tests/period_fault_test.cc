// Faults injected into whole period nights, in this process, each read of
// the night failed in turn: a night that cannot read its users file stops
// with the file's name and changes no file; a read the night can get past
// changes nothing in what it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "period_helpers.h"
#include "period_run.h"
#include "platform.h"

namespace {

using File_Bytes = std::map<std::string, std::string>;

const std::vector<const char*> Tonight = {"week",  "month",  "--html",
                                          "P.HTM", "--date", "2026-12-04"};

// quintaro-period in this process; `fired` whether the read fault injected
// came to its turn.
In_Process_Run Run_Here(const Test_Dir& dir, const std::vector<const char*>& arguments,
                        bool* fired = nullptr) {
  std::vector<const char*> argv{"quintaro-period"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Period_Options options = Parse_Period_Arguments(static_cast<int>(argv.size()), argv.data());
  return Run_In_Process(dir, [&](Console& console) {
    int status = Run_Period(console, options, Civil_Date{2026, 12, 23});
    if (fired) *fired = Faults.read_failure_in < 0;
    return status;
  });
}

void Write_Night_Board(const Test_Dir& dir, int64_t records, int night) {
  Board_Options board;
  board.records = records;
  board.nights = night;
  board.per_mille = 200;
  if (!Write_Board(In(dir, "USERS"), board)) std::abort();
}

// Three nights of a board whose counts move night by night, recorded with
// their bulletins, and tonight's board in place: the first night before
// last week, so that the week and the month each have the previous period
// their movement is measured against.
Test_Dir Night_Dir(int64_t records) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  const char* nights[] = {"2026-11-25", "2026-11-29", "2026-12-02"};
  for (int n = 0; n < 3; ++n) {
    Write_Night_Board(dir, records, n);
    In_Process_Run r = Run_Here(dir, {"week", "month", "--html", "P.HTM", "--date", nights[n]});
    EXPECT_EQ(r.status, 0) << r.console;
  }
  Write_Night_Board(dir, records, 3);
  return dir;
}

void Put_Back(const Test_Dir& dir, const File_Bytes& files) {
  for (const std::string& name : Directory_Listing(dir)) std::filesystem::remove(In(dir, name));
  for (const auto& [name, bytes] : files) Write_File(In(dir, name), bytes);
}

// Every read of a night failed in turn, until the night makes no more.
// A read of the users file, the whole board's or a ranked user's fields
// for a table's row, stops the night as quintaro stops: its message,
// status 1, no bulletin written, no night recorded.
TEST(PeriodFaults, EachReadOfTheUsersFileThatFailsStopsTheNight) {
  constexpr int64_t Records = 700;  // three reads of the whole board
  Test_Dir dir = Night_Dir(Records), reference = Night_Dir(Records);
  const File_Bytes before = Files(dir);
  ASSERT_EQ(Run_Here(reference, Tonight).status, 0);
  const File_Bytes complete = Files(reference);
  int board_reads = 0, ranked_reads = 0;
  bool fired = true;
  for (int64_t k = 0; fired; ++k) {
    SCOPED_TRACE("read " + std::to_string(k));
    ASSERT_LT(k, 1000) << "the reads never end";
    Faults.read_failure_in = k;
    In_Process_Run r = Run_Here(dir, Tonight, &fired);
    if (!fired || r.status == 0) {
      // Past the last read, or a read the night gets past (the history's
      // change counter, looked at once more when a commit fails).
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(Files(dir), complete);
      Put_Back(dir, before);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Files(dir), before);
    bool users = r.console.ends_with("Cannot read USERS!\n");
    if (users && r.console.find("users found.") == std::string::npos) ++board_reads;
    if (users && r.console.find("Recording 2026-12-04") != std::string::npos) ++ranked_reads;
    // Any other read is the configuration's or the history's header.
    EXPECT_TRUE(users || r.console.ends_with("or QUINTARO.CFG not found!\n") ||
                r.console.ends_with("Cannot use the history QUINTARO.DB: cannot be read!\n"))
        << r.console;
  }
  EXPECT_EQ(board_reads, 3);
  // Each row of a users table was read, the week's and the month's, and
  // so were the previous periods' rows.
  size_t rows = 0;
  for (const char* name : {"WEEK2", "WEEK3", "WEEK4", "MONTH2", "MONTH3", "MONTH4"})
    rows += Table_Rows(complete.at(name)).size();
  EXPECT_GT(rows, 0u);
  EXPECT_GT(static_cast<size_t>(ranked_reads), rows);
  Remove_Test_Dir(dir);
  Remove_Test_Dir(reference);
}

}  // namespace
