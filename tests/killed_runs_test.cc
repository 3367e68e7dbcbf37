// A run killed outright while it puts its files in place leaves some new
// and some old, and last night's under kept names: the next run of either
// program puts that set back first, whatever it does after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Before period_helpers.h, whose Table_Rows() would hide the tables' type.
#include "run.h"

#include "period_helpers.h"
#include "period_run.h"
#include "platform.h"

namespace {

// Killed at an exact step: in a child of this process, running the program
// in-process, when a hook of the system layer is called for the
// `kill_at`th time (0: before the first rename).
int Countdown;
void Kill_When_Due() {
  if (Countdown-- == 0) raise(SIGKILL);
}

enum class Keeping { Swapped, Linked, Copied };

void Kill_Run_At(const Test_Dir& dir, int kill_at, Keeping keeping,
                 const std::function<int(Console&)>& run) {
  pid_t pid = fork();
  if (pid == 0) {
    Countdown = kill_at;
    Faults.before_replacing = Kill_When_Due;
    Faults.after_putting_in_place = Kill_When_Due;
    Faults.no_exchange = keeping != Keeping::Swapped;
    Faults.no_links = keeping == Keeping::Copied;
    Run_In_Process(dir, run);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// A template whose row is too wide: refused once every file of the run is
// made, before any is written.
std::string Refusing_Templates(const Test_Dir& outside) {
  std::string dir = In(outside, "t");
  std::filesystem::create_directories(dir);
  Write_File(dir + "/CALLERS.TPL", "@ROWS@\n" + std::string(300, '-') + "\n@END@\n");
  return dir;
}

bool Any_Kept(const Test_Dir& dir) {
  for (const std::string& name : Directory_Listing(dir))
    if (name.find(".quintaro-old.") != std::string::npos) return true;
  return false;
}

const char* Keeping_Name(Keeping k) {
  return k == Keeping::Swapped ? "swapped" : k == Keeping::Linked ? "linked" : "copied";
}

TEST(KilledRuns, TheNextRunPutsBackEveryBulletinAKilledRunReplaced) {
  Test_Dir dir = Make_Test_Dir(), outside = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"})
    Write_File(In(dir, name), std::string("last night's ") + name);
  const std::map<std::string, std::string> before = Files(dir);
  const std::string templates = Refusing_Templates(outside);
  auto run = [](Console& console) { return Run_Plain(console, Bulletin_Date{12, 22, 2026}); };
  for (Keeping keeping : {Keeping::Swapped, Keeping::Linked, Keeping::Copied}) {
    // Before the first rename, after each of the four.
    for (int kill_at = 0; kill_at <= 4; ++kill_at) {
      SCOPED_TRACE(std::string(Keeping_Name(keeping)) + ", killed at " + std::to_string(kill_at));
      Kill_Run_At(dir, kill_at, keeping, run);
      EXPECT_EQ(Read_File(In(dir, "TOP1")) == before.at("TOP1"), kill_at == 0);
      EXPECT_EQ(Any_Kept(dir), kill_at > 0);
      Program_Result r = Run_With(dir, {"--templates", templates});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.output.find("CALLERS.TPL:2: row 1 of the table would be"), std::string::npos)
          << r.output;
      EXPECT_EQ(Files(dir), before);
    }
  }
  Remove_Test_Dir(dir);
  Remove_Test_Dir(outside);
}

// A kept file that cannot be put back stops the next run before it makes
// any file of its own, and stays for the run after it.
TEST(KilledRuns, AKeptFileThatCannotGoBackStopsTheRunAndStays) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"})
    Write_File(In(dir, name), std::string("last night's ") + name);
  const std::map<std::string, std::string> before = Files(dir);
  auto run = [](Console& console) { return Run_Plain(console, Bulletin_Date{12, 22, 2026}); };
  Kill_Run_At(dir, 2, Keeping::Swapped, run);
  const std::map<std::string, std::string> killed = Files(dir);
  In_Process_Run r = Run_In_Process(dir, [&](Console& console) {
    Faults.rename_failure_in = 0;
    return run(console);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.console.ends_with("Cannot create TOP1!\n")) << r.console;
  // Nothing the killed run left is touched.
  EXPECT_EQ(Files(dir), killed);
  EXPECT_EQ(Run_In_Process(dir, run).status, 0);
  for (const std::string& name : Directory_Listing(dir))
    EXPECT_EQ(name.find(".quintaro-"), std::string::npos) << name;
  EXPECT_NE(Read_File(In(dir, "TOP1")), before.at("TOP1"));
  Remove_Test_Dir(dir);
}

// Kept files as a killed run or an earlier version leaves them, and names
// of that form that are no kept bulletin: each as the next run takes it.
TEST(KilledRuns, OnlyAKilledRunsOwnKeptBulletinIsPutBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make another account's file";
  Test_Dir dir = Make_Test_Dir(), outside = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  const std::string dead = ".quintaro-old.999999999", random = ".0123456789abcdef";
  const std::string kept = dead + random;
  // Its second name made, the killed run's own not yet in place.
  Write_File(In(dir, "TOP1"), "last night's TOP1");
  ASSERT_EQ(link(In(dir, "TOP1").c_str(), In(dir, "TOP1" + kept).c_str()), 0);
  // An earlier version's, without the random part.
  Write_File(In(dir, "TOP2"), "the killed run's TOP2");
  Write_File(In(dir, "TOP2" + dead), "last night's TOP2");
  // Another account's, and a second name of a file only root may read.
  Write_File(In(dir, "TOP3"), "last night's TOP3");
  Write_File(In(dir, "TOP3" + kept), "another account's");
  ASSERT_EQ(chown(In(dir, "TOP3" + kept).c_str(), 12345, 12345), 0);
  Write_File(In(outside, "secret"), "root's own");
  chmod(In(outside, "secret").c_str(), 0600);
  const std::string linked = "TOP3.quintaro-old.999999999.fedcba9876543210";
  ASSERT_EQ(link(In(outside, "secret").c_str(), In(dir, linked).c_str()), 0);
  // The kept name a second name of the killed run's new file, not yet
  // swapped in.
  Write_File(In(dir, "TOP4"), "last night's TOP4");
  const std::string fresh = "TOP4.quintaro-new.999999999" + random;
  Write_File(In(dir, fresh), "the killed run's TOP4");
  ASSERT_EQ(link(In(dir, fresh).c_str(), In(dir, "TOP4" + kept).c_str()), 0);
  Program_Result r = Run_With(dir, {"--templates", Refusing_Templates(outside)});
  EXPECT_EQ(r.status, 1) << r.output;
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"})
    EXPECT_EQ(Read_File(In(dir, name)), std::string("last night's ") + name);
  for (const std::string& gone : {"TOP1" + kept, "TOP2" + dead, "TOP4" + kept, fresh})
    EXPECT_FALSE(std::filesystem::exists(In(dir, gone))) << gone;
  EXPECT_EQ(Read_File(In(dir, "TOP3" + kept)), "another account's");
  EXPECT_EQ(Read_File(In(dir, linked)), "root's own");
  Remove_Test_Dir(dir);
  Remove_Test_Dir(outside);
}

// quintaro-period in this process, for the hooks.
int Period_Here(Console& console, const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"quintaro-period"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Period_Options options = Parse_Period_Arguments(static_cast<int>(argv.size()), argv.data());
  Period_Report report;
  return Run_Period(console, options, Civil_Date{2026, 12, 23}, report);
}

// Two periods' eight bulletins, killed before the night is committed: the
// next run finds the history and every bulletin as they were.
TEST(KilledRuns, TheNextPeriodRunPutsBackEveryBulletinAKilledRunReplaced) {
  Test_Dir dir = Make_Test_Dir(), outside = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  for (int night = 0; night < 2; ++night) {
    Write_Board(dir, Small_Board(night));
    ASSERT_EQ(
        Run_Period(dir, {"week", "month", "--date", night ? "2026-12-02" : "2026-12-01"}).status,
        0);
  }
  Write_Board(dir, Small_Board(2));
  const std::map<std::string, std::string> before = Files(dir);
  const std::string templates = Refusing_Templates(outside);
  auto run = [](Console& console) {
    return Period_Here(console, {"week", "month", "--date", "2026-12-03"});
  };
  for (int kill_at : {0, 1, 5, 8}) {
    SCOPED_TRACE("killed at " + std::to_string(kill_at));
    Kill_Run_At(dir, kill_at, Keeping::Swapped, run);
    EXPECT_EQ(Any_Kept(dir), kill_at > 0);
    Program_Result r = Run_Period(
        dir, {"week", "month", "--date", "2026-12-03", "--templates", templates.c_str()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("CALLERS.TPL:2: row 1 of the table would be"), std::string::npos)
        << r.output;
    EXPECT_EQ(Files(dir), before);
  }
  // Then the night is recorded and its bulletins written as any night's.
  EXPECT_EQ(Run_Period(dir, {"week", "month", "--date", "2026-12-03"}).status, 0);
  EXPECT_FALSE(Any_Kept(dir));
  Remove_Test_Dir(dir);
  Remove_Test_Dir(outside);
}

}  // namespace
