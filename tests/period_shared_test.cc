// The night and its bulletins as one step: a rename that fails, or a
// history that cannot be committed, leaves the bulletins and the history
// both as they were; two first nights at once never lose the history; a
// name on every record is warned about in a few lines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "board.h"
#include "period_helpers.h"
#include "period_run.h"
#include "platform.h"

namespace {

// quintaro-period in this process, for the system layer's faults and hooks.
In_Process_Run Run_Here(const Test_Dir& dir, const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"quintaro-period"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Period_Options options = Parse_Period_Arguments(static_cast<int>(argv.size()), argv.data());
  return Run_In_Process(dir, [&](Console& console) {
    Period_Report report;
    return Run_Period(console, options, Civil_Date{2026, 12, 23}, report);
  });
}

TEST(PeriodShared, ARenameThatFailsLeavesTheBulletinsAndTheHistoryAsTheyWere) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  for (int night = 0; night < 2; ++night) {
    Write_Board(dir, Small_Board(night));
    ASSERT_EQ(Run_Period(dir, {"week", "--date", night ? "2026-12-02" : "2026-12-01"}).status, 0);
  }
  std::filesystem::remove(In(dir, "WEEK3"));
  Write_Board(dir, Small_Board(2));
  const std::map<std::string, std::string> before = Files(dir);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // The four renames in turn, then a bulletin's flush.
    if (k < 4)
      Faults.rename_failure_in = k;
    else
      Faults.write_failure_in = 0;
    In_Process_Run r = Run_Here(dir, {"week", "--date", "2026-12-03"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.console.ends_with("Cannot write WEEK" + std::to_string(k < 4 ? k + 1 : 1) + "!\n"))
        << r.console;
    EXPECT_EQ(Files(dir), before);
  }
  // Two periods' eight bulletins are one step too: none is replaced.
  Faults.rename_failure_in = 6;
  In_Process_Run r = Run_Here(dir, {"week", "month", "--date", "2026-12-03"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.console.ends_with("Cannot write MONTH3!\n")) << r.console;
  EXPECT_EQ(Files(dir), before);
  EXPECT_EQ(Run_Period(dir, {"week", "--date", "2026-12-03"}).status, 0);
  Remove_Test_Dir(dir);
}

// When another history is put in the place of the one the run holds (a
// backup moved over it, with its bulletins where this run found none), the
// night is not recorded into a file no longer the history: this run's
// bulletins go back, and the other history and its bulletins stay.
std::string Other_Dir;
void Another_Run_Finishes_First() {
  std::filesystem::rename(Other_Dir + "/other/QUINTARO.DB", Other_Dir + "/QUINTARO.DB");
  std::filesystem::copy_file(Other_Dir + "/QUINTARO.DB", Other_Dir + "/other/QUINTARO.DB");
  for (std::string name : {"WEEK1", "WEEK2", "WEEK3", "WEEK4"}) {
    std::string other = Read_File(Other_Dir + "/other/" + name);
    FILE* f = std::fopen((Other_Dir + "/" + name).c_str(), "wbx");
    if (!f) std::abort();
    std::fwrite(other.data(), 1, other.size(), f);
    std::fclose(f);
  }
}

TEST(PeriodShared, AHistoryThatCannotBeCommittedPutsTheBulletinsBack) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  ASSERT_EQ(Run_Period(dir, {"week", "--date", "2026-12-01"}).status, 0);
  std::filesystem::create_directory(In(dir, "other"));
  for (const char* name : {"QUINTARO.DB", "WEEK1", "WEEK2", "WEEK3", "WEEK4"})
    std::filesystem::rename(In(dir, name), In(dir, std::string("other/") + name));
  Other_Dir = dir.path;
  Faults.before_replacing = Another_Run_Finishes_First;
  In_Process_Run r = Run_Here(dir, {"week", "--date", "2026-12-02"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.console.ends_with("Cannot use the history QUINTARO.DB: another file was put in its "
                          "place meanwhile; this night was not recorded!\n"))
      << r.console;
  for (const char* name : {"QUINTARO.DB", "WEEK1", "WEEK2", "WEEK3", "WEEK4"})
    EXPECT_EQ(Read_File(In(dir, name)), Read_File(In(dir, std::string("other/") + name))) << name;
  EXPECT_EQ(Directory_Listing(dir),
            (std::vector<std::string>{"QUINTARO.CFG", "QUINTARO.DB", "QUINTARO.DB-journal", "USERS",
                                      "WEEK1", "WEEK2", "WEEK3", "WEEK4", "other"}));
  Remove_Test_Dir(dir);
}

// Two runs on the first night, over and over: one complete night at least,
// the other run's clear message, never a lost history or a leftover.
TEST(PeriodShared, TwoFirstNightsAtOnceNeverLoseTheHistory) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Board_Options board;
  board.records = 3000;
  ASSERT_TRUE(Write_Board(In(dir, "USERS"), board));
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    for (const std::string& name : Directory_Listing(dir))
      if (name.starts_with("QUINTARO.DB")) std::filesystem::remove(In(dir, name));
    // Each its own output files: both run in one directory.
    Test_Dir out_a = Make_Test_Dir(), out_b = Make_Test_Dir();
    auto start = [&](const Test_Dir& out, std::vector<const char*> args) {
      pid_t pid = fork();
      if (pid == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        std::freopen(In(out, "stdout").c_str(), "w", stdout);
        std::freopen(In(out, "stderr").c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(QUINTARO_PERIOD_BINARY)};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        execv(QUINTARO_PERIOD_BINARY, argv.data());
        _exit(127);
      }
      return pid;
    };
    pid_t a = start(out_a, {"week"}), b = start(out_b, {"week", "--date", "2020-01-01"});
    int status_a = 0, status_b = 0;
    waitpid(a, &status_a, 0);
    waitpid(b, &status_b, 0);
    int results[2] = {WEXITSTATUS(status_a), WEXITSTATUS(status_b)};
    const Test_Dir* outs[2] = {&out_a, &out_b};
    for (int k = 0; k < 2; ++k) {
      std::string console = Read_File(In(*outs[k], "stdout"));
      if (results[k] == 1)
        EXPECT_NE(console.find("database is locked"), std::string::npos) << console;
      else
        EXPECT_TRUE(results[k] == 0 || results[k] == 2) << results[k] << console;
    }
    EXPECT_TRUE(results[0] == 0 || results[1] == 0);
    EXPECT_GE(History_Number(dir, "SELECT count(*) FROM nights"), 1);
    // The complete run's bulletins stay, whatever the other did.
    for (const char* name : {"WEEK1", "WEEK2", "WEEK3", "WEEK4"})
      EXPECT_TRUE(std::filesystem::exists(In(dir, name))) << name;
    for (const std::string& name : Directory_Listing(dir))
      EXPECT_EQ(name.find("quintaro-"), std::string::npos) << name;
    Remove_Test_Dir(out_a);
    Remove_Test_Dir(out_b);
  }
  Remove_Test_Dir(dir);
}

// Every record one name: ten warnings and a count of the rest. A realistic
// board's log stays short.
TEST(PeriodShared, ANameOnEveryRecordIsWarnedAboutInAFewLines) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Board same(1000, Small_Board(0)[0]);
  Write_Board(dir, same);
  Program_Result r = Run_Period(dir, {"week"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = r.errors.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(r.errors.substr(at, end - at));
  ASSERT_EQ(lines.size(), 11u) << r.errors;
  EXPECT_EQ(lines[0],
            "The name \"CALLER 0\" is on record 1 and on record 2: record 2 counts from 0.");
  EXPECT_EQ(lines[10], "... and 989 more names on several records.");

  Board_Options realistic;
  realistic.records = 32767;
  ASSERT_TRUE(Write_Board(In(dir, "USERS"), realistic));
  r = Run_Period(dir, {"week"});
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(r.errors.size(), 1024u) << r.errors;
  Remove_Test_Dir(dir);
}

}  // namespace
