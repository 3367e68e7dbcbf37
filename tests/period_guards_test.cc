// The guard rails of quintaro-period's command line and of its nights: a
// date no board has had yet, quintaro's own bulletins, a backup taken for
// tonight's users file; and --check, which reads all of it and writes
// nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "civil_date.h"
#include "period_helpers.h"
#include "test_board.h"
#include "test_text.h"

namespace {

const std::string Usage_Line =
    "usage: quintaro-period week|month|days N [--out NAME] [more periods ...]\n";

// 1,500 callers, each with `calls` calls plus its number; `down` of them,
// from the first, with one call fewer instead.
Board Callers(int calls, int down = 0) {
  Board board;
  for (int k = 0; k < 1500; ++k) {
    Fixture_User u;
    u.name = "CALLER " + std::to_string(k);
    u.city = k % 2 ? "Brenlow, QX" : "Ulgrave, NL";
    u.last_on = "120126";
    u.times_on = static_cast<int16_t>(calls == 0 ? 0 : calls + k - (k < down ? 2 : 0));
    board.push_back(u);
  }
  return board;
}

// Two nights recorded, the second yesterday, with 10 and 11 calls and more.
Test_Dir Two_Nights_Before(int64_t today) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  for (int n = 0; n < 2; ++n) {
    Write_Board(dir, Callers(10 + n));
    EXPECT_EQ(Run_Period(dir, {"week", "--date", Iso_Text(today - 2 + n)}).status, 0);
  }
  return dir;
}

// Each wrong command line is refused before any file is looked at: no
// QUINTARO.CFG written where there is none, no history made or read.
TEST(PeriodGuards, WrongCommandLinesTouchNoFile) {
  const int64_t today = Machine_Today();
  Test_Dir board = Two_Nights_Before(today), empty = Make_Test_Dir();
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  std::string late = Iso_Text(today + 2), year = Iso_Text(today + 365);
  const Case cases[] = {
      {{"week", "--date", late},
       "quintaro-period: --date " + late + " is after tomorrow: no such night yet\n"},
      {{"month", "days", "3", "--date", year, "--check"},
       "quintaro-period: --date " + year + " is after tomorrow: no such night yet\n"},
      {{"week", "--out", "TOP"},
       "quintaro-period: --out TOP would write TOP1 to TOP4, quintaro's own bulletins\n" +
           Usage_Line},
      {{"--out", "top", "month"},
       "quintaro-period: --out top would write top1 to top4, quintaro's own bulletins\n" +
           Usage_Line},
      {{"week", "days", "7", "--out", "Top"},
       "quintaro-period: --out Top would write Top1 to Top4, quintaro's own bulletins\n" +
           Usage_Line},
      {{"week", "--strict", "--check"},
       "quintaro-period: --strict and --check do not go together\n" + Usage_Line},
      {{"week", "--check", "--strict"},
       "quintaro-period: --check and --strict do not go together\n" + Usage_Line},
      {{"week", "--chek"}, "quintaro-period: unknown argument '--chek'\n" + Usage_Line},
  };
  for (const Test_Dir* d : {&board, &empty}) {
    std::map<std::string, std::string> before = Files(*d);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.errors);
      Program_Result r = Run_Period(*d, c.arguments);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.output, "");
      EXPECT_EQ(r.errors, c.errors);
    }
    EXPECT_EQ(Files(*d), before);
  }
  // Tomorrow is a night: an event run just before midnight with its date.
  Write_Board(board, Callers(12));
  EXPECT_EQ(Run_Period(board, {"week", "--date", Iso_Text(today + 1)}).status, 0);
  EXPECT_EQ(History_Text(board, "SELECT max(night) FROM nights"), Iso_Text(today + 1));
  Remove_Test_Dir(board);
  Remove_Test_Dir(empty);
}

// A backup given for tonight (no --date) has fewer calls than the last
// night for most names that changed: warned, and --strict writes nothing.
// A board reset to zero, or a few names down among many up, is no backup.
TEST(PeriodGuards, AUsersFileOlderThanTheLastNightIsWarnedOf) {
  const int64_t today = Machine_Today();
  Test_Dir dir = Two_Nights_Before(today);
  // The first night's board; and one with 1,000 of them down since
  // yesterday, the others up.
  ASSERT_TRUE(Write_Users_File(In(dir, "USERS.BAK"), User_Records(Callers(10))));
  ASSERT_TRUE(Write_Users_File(In(dir, "USERS.MIX"), User_Records(Callers(12, 1000))));
  const std::string warning = "USERS.BAK looks older than the night of " + Iso_Text(today - 1) +
                              ": 1,500 of 1,500 users whose calls changed have fewer; is it a "
                              "backup? (--date gives its night)\n";
  std::map<std::string, std::string> before = Files(dir);
  Program_Result r = Run_Period(dir, {"week", "--users", "USERS.BAK", "--strict"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, warning);
  EXPECT_TRUE(r.output.ends_with("USERS.BAK looks older than the history: nothing written.\n"))
      << r.output;
  EXPECT_EQ(r.output.find("Recording"), std::string::npos);
  EXPECT_EQ(Files(dir), before);

  // 1,000 of 1,500 changed names are down: over half.
  r = Run_Period(dir, {"week", "--users", "USERS.MIX", "--check"});
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.output.starts_with("USERS.MIX looks older than the night of " +
                                   Iso_Text(today - 1) + ": 1,000 of 1,500 users"))
      << r.output;
  EXPECT_EQ(Files(dir), before);

  // Without --strict the night is recorded, the warning said.
  r = Run_Period(dir, {"week", "--users", "USERS.BAK"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, warning);
  EXPECT_EQ(History_Text(dir, "SELECT max(night) FROM nights"), Iso_Text(today));

  // A night recorded again is compared with the night it followed, not
  // with the one it replaces: here one with more calls than either.
  Write_Board(dir, Callers(13));
  ASSERT_EQ(Run_Period(dir, {"week"}).status, 0);
  Write_Board(dir, Callers(12));
  r = Run_Period(dir, {"week", "--strict"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.errors, "");
  Remove_Test_Dir(dir);

  struct Case {
    const char* what;
    Board board;
  };
  const Case quiet[] = {
      {"reset to zero", Callers(0)},
      {"half of them down, half up", Callers(12, 750)},  // not over half
      {"the same again", Callers(11)},                   // nothing changed
  };
  for (const Case& c : quiet) {
    SCOPED_TRACE(c.what);
    Test_Dir board = Two_Nights_Before(today);
    Write_Board(board, c.board);
    r = Run_Period(board, {"week", "--strict"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.errors, "");
    Remove_Test_Dir(board);
  }
}

// A check reads the configuration, the users file and the history as a run
// would, and says what the run would record and write: every file of the
// directory as it was, no history or journal made where there is none.
TEST(PeriodGuards, ACheckSaysWhatARunWouldDoAndWritesNothing) {
  const int64_t today = Machine_Today();
  const std::string tonight = Iso_Text(today);
  Test_Dir fresh = Make_Test_Dir();
  Write_Period_Config(fresh, 5, 5);
  Write_Board(fresh, Callers(10));
  std::map<std::string, std::string> before = Files(fresh);
  Program_Result r = Run_Period(fresh, {"--check", "week", "--json", "p.json", "--no-movement"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "Users file:  USERS, 1500 records\n"
            "Mode:        separate (one table in each of a period's four bulletins)\n"
            "History:     QUINTARO.DB, none yet: a run would make it\n"
            "Tonight:     " +
                tonight +
                ", the history's first night\n"
                "Period:      This Week, since " +
                Us_Text(today) +
                "\n"
                "             " +
                Iso_Text(today - Weekday(today)) + " to " + tonight +
                ": nothing counted yet, the history begins tonight\n"
                "             no movement column (--no-movement)\n"
                "Bulletins:   WEEK1 WEEK2 WEEK3 WEEK4\n"
                "And:         p.json\n"
                "A run would complete.\n");
  EXPECT_EQ(Files(fresh), before);
  Remove_Test_Dir(fresh);

  Test_Dir dir = Two_Nights_Before(today);
  Write_Board(dir, Callers(12));
  before = Files(dir);
  r = Run_Period(dir, {"days", "2", "--check"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "Users file:  USERS, 1500 records\n"
            "Mode:        separate (one table in each of a period's four bulletins)\n"
            "History:     QUINTARO.DB, last night recorded " +
                Iso_Text(today - 1) +
                "\n"
                "Tonight:     " +
                tonight + ", after the last night recorded, " + Iso_Text(today - 1) +
                "\n"
                "Period:      Last 2 Days\n"
                "             " +
                Iso_Text(today - 1) + " to " + tonight +
                "\n"
                "             movement against " +
                Iso_Text(today - 3) + " to " + Iso_Text(today - 2) +
                "\n"
                "Bulletins:   DAYS21 DAYS22 DAYS23 DAYS24\n"
                "A run would complete.\n");
  EXPECT_EQ(Files(dir), before);

  struct Case {
    std::vector<std::string> arguments;
    std::string stop;
  };
  const Case stops[] = {
      {{"week", "--check", "--date", Iso_Text(today - 5)},
       "A run would stop: " + Iso_Text(today - 5) + " is before the last night in QUINTARO.DB, " +
           Iso_Text(today - 1) + ": refused: quintaro-period forget " + Iso_Text(today - 2) +
           " removes the nights from then on.\n"},
      {{"week", "--check", "--users", "NOPE"},
       "A run would stop: Cannot open NOPE or NOPE not found!\n"},
      {{"week", "--check", "--json", "USERS"}, "A run would stop: Cannot create USERS!\n"},
  };
  for (const Case& c : stops) {
    SCOPED_TRACE(c.stop);
    r = Run_Period(dir, c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.ends_with(c.stop)) << r.output;
    EXPECT_EQ(Files(dir), before);
  }
  // Tonight recorded again: a check says so.
  ASSERT_EQ(Run_Period(dir, {"week"}).status, 0);
  before = Files(dir);
  r = Run_Period(dir, {"week", "--check"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Tonight:     " + tonight +
                          " again: a run would record it over the night recorded\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(Files(dir), before);
  Remove_Test_Dir(dir);
}

// A run's log ends with every file it put in place.
TEST(PeriodGuards, ARunNamesTheFilesItWrote) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5, "TOGETHER");
  Write_Board(dir, Callers(10));
  Program_Result r =
      Run_Period(dir, {"week", "days", "3", "--out", "D3", "--ansi", "--json", "p.json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      r.output.ends_with("Writing Reports to disk....   \n\n"
                         "Written: WEEK1 D31 WEEK1.ANS D31.ANS p.json\n"))
      << r.output;
  Remove_Test_Dir(dir);
}

}  // namespace
