// Whole period bulletins and console output for one fixed history, compared
// byte for byte with files checked by hand. Tonight is given, so the header
// shows it and the files hold it as it is.
#include <gtest/gtest.h>

#include "period_helpers.h"
#include "test_text.h"

namespace {

// Ten nights from Tuesday 12/01/2026: one caller a night, a few files.
Board Night(int n) {
  const Fixture_User users[] = {
      {"KARO VENTIMAL", "Brenlow, QX", "112526", 255, 310, 12, 900},
      {"ANSEL DORBRI", "Brenlow, QX", "010226", 10, 120, 0, 45},
      {"SYSOP", "Quillmere, VR", "063025", 100, 999, 99, 999},
      {"MERA STAFEN", "Ulgrave, NL", "122126", 20, 120, 7, 3},
      {"PIZO HARNE", "Quillmere, VR", "070425", 0, 45, 12, 12},
      {"COTWIL YSBER", "Fenmark, TB", "090924", 30, 2, 31000, 0},
      {"SEL ANQUI", "Brenlow, QX", "111125", 50, 120, 1, 45},
  };
  Board board(std::begin(users), std::end(users));
  for (int k = 1; k <= n; ++k) {
    Fixture_User& u = board[static_cast<size_t>(k % 7)];
    u.times_on = static_cast<int16_t>(u.times_on + 1 + k % 3);
    u.downloads = static_cast<int16_t>(u.downloads + k % 4);
    if (k % 3 == 0) u.uploads = static_cast<int16_t>(u.uploads + 1);
  }
  if (n >= 8) board[1].downloads = 2;  // reset by the sysop
  return board;
}

std::string Golden(const std::string& name) {
  return Read_File(GOLDEN_DIR "/period/" + name);
}

TEST(PeriodGolden, AWeekAndAMonthOfAFixedHistory) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 4);
  for (int n = 0; n < 9; ++n) {
    Write_Board(dir, Night(n));
    std::string date = "2026-12-0" + std::to_string(n + 1);
    ASSERT_EQ(Run_Period(dir, {"week", "--date", date}).status, 0) << date;
  }
  Write_Board(dir, Night(9));
  Program_Result r = Run_Period(dir, {"week", "--date", "2026-12-10", "--no-movement"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, Golden("console.txt"));
  for (const char* name : {"WEEK1", "WEEK2", "WEEK3", "WEEK4"})
    EXPECT_EQ(Read_File(In(dir, name)), Golden(name)) << name;
  // The week's movement since the days of the week before that the
  // history has; the console as without it.
  r = Run_Period(dir, {"week", "--date", "2026-12-10"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, Golden("console.txt"));
  for (const char* name : {"WEEK1", "WEEK2", "WEEK3", "WEEK4"})
    EXPECT_EQ(Read_File(In(dir, name)), Golden(std::string("moved/") + name)) << name;
  // All four tables in one, and a history that began inside the month: no
  // month before it to compare with, a blank column.
  Write_Period_Config(dir, 5, 4, "TOGETHER");
  ASSERT_EQ(
      Run_Period(dir, {"month", "--date", "2026-12-10", "--out", "HOT", "--no-movement"}).status,
      0);
  EXPECT_EQ(Read_File(In(dir, "HOT1")), Golden("HOT1"));
  EXPECT_EQ(Read_File(In(dir, "HOT2")), "<missing>");
  ASSERT_EQ(Run_Period(dir, {"month", "--date", "2026-12-10", "--out", "HOT"}).status, 0);
  EXPECT_EQ(Read_File(In(dir, "HOT1")), Golden("moved/HOT1"));
  Remove_Test_Dir(dir);
}

// Three-digit sizes, the longest period with its since, a date of ten
// characters: every line of every bulletin fits 79 columns.
TEST(PeriodGolden, NoLineIsWiderThan79Columns) {
  for (const char* mode : {"SEPARATE", "TOGETHER"}) {
    Test_Dir dir = Make_Test_Dir();
    // Three characters leave no room for a line end: both sizes and the
    // mode on one line.
    std::vector<std::string> lines = Default_Config_Lines();
    lines[Cities_Line] = std::string("100100") + mode;
    lines.erase(lines.begin() + Users_Line, lines.begin() + Mode_Line + 1);
    Write_File(In(dir, "QUINTARO.CFG"), Config_Text(lines));
    Write_Board(dir, Night(0));
    ASSERT_EQ(Run_Period(dir, {"days", "366", "--date", "2026-12-21"}).status, 0);
    Write_Board(dir, Night(9));
    ASSERT_EQ(Run_Period(dir, {"days", "366", "--date", "2026-12-22"}).status, 0);
    std::string all;
    for (const std::string& name : Directory_Listing(dir)) {
      if (name.rfind("DAYS366", 0) != 0) continue;
      std::string bulletin = Read_File(In(dir, name));
      EXPECT_LE(Widest_Line(bulletin), 79u) << mode << " " << name;
      all += bulletin;
    }
    EXPECT_NE(all.find("Top 100 Downloaders - Last 366 Days, since 12/21/2026"), std::string::npos)
        << mode;
    Remove_Test_Dir(dir);
  }
}

}  // namespace
