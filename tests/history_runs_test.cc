// Runs that overlap, and history files that are not the run's own: a run
// waits for the one before it and never writes under it; a journal or
// history of another account's, or with a second name, stops the run
// before SQLite reads it; a build that ranks one more count takes an older
// history on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "civil_date.h"
#include "period_helpers.h"
#include "test_text.h"

namespace {

constexpr uid_t Another_Account = 12345;

// A board large enough that three runs started together overlap.
Board Busy_Board(int night) {
  Board b;
  for (int k = 0; k < 20000; ++k) {
    Fixture_User u;
    u.name = "CALLER " + std::to_string(k);
    u.city = "Town " + std::to_string(k % 300);
    u.times_on = static_cast<int16_t>(k % 200 + (k % 7 == night % 7 ? night : 0));
    u.uploads = static_cast<int16_t>(k % 13);
    b.push_back(u);
  }
  return b;
}
}  // namespace

// Three nights' runs started together, round after round: each run that
// says its night is recorded has it recorded, or is refused for its date
// (status 2), the history stays whole, and the bulletins are the last
// night's.
TEST(Overlapping_Runs, EveryNightSaidRecordedIsRecorded) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Busy_Board(0));
  const int64_t first = Day_Number(Civil_Date{2026, 9, 1});
  ASSERT_EQ(Run_Period(dir, {"week", "month", "--date", Iso_Text(first)}).status, 0);
  std::set<int64_t> recorded = {first};
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    Write_Board(dir, Busy_Board(round + 1));
    std::map<int, int64_t> runs;
    for (int k = 1; k <= 3; ++k) {
      int64_t night = first + 3 * round + k;
      runs[Start_Program(dir, QUINTARO_PERIOD_BINARY,
                         {"week", "month", "--date", Iso_Text(night)})] = night;
    }
    for (auto [pid, night] : runs) {
      Program_Result r = Wait_Program(dir, pid);
      ASSERT_TRUE(r.status == 0 || r.status == 2) << r.status << r.output;
      if (r.status == 0) recorded.insert(night);
    }
    EXPECT_EQ(History_Text(dir, "PRAGMA integrity_check"), "ok");
    std::set<int64_t> nights;
    for (int64_t n = first; n <= first + 3 * round + 3; ++n)
      if (History_Number(dir, "SELECT count(*) FROM nights WHERE night = '" + Iso_Text(n) + "'") ==
          1)
        nights.insert(n);
    EXPECT_EQ(nights, recorded);
    Civil_Date d = From_Day_Number(*recorded.rbegin());
    std::string last = "Bulletins for " + std::to_string(d.month) + "/" + std::to_string(d.day) +
                       "/" + std::to_string(d.year);
    for (const char* name : {"WEEK1", "MONTH1"})
      EXPECT_NE(Read_File(In(dir, name)).find(last), std::string::npos) << name << " " << last;
  }
  Remove_Test_Dir(dir);
}

// Three first nights at once, each from a board of its own: they wait for
// each other as on any night, each records the night (the later ones
// again over it), and the bulletins in place are those of the run whose
// night the history keeps, as that run alone would write them.
TEST(Overlapping_Runs, FirstNightsAtOnceWaitForEachOther) {
  Test_Dir dir = Make_Test_Dir(), alone = Make_Test_Dir();
  chmod(dir.path.c_str(), 01777);
  for (const Test_Dir* d : {&dir, &alone}) Write_Period_Config(*d, 5, 5);
  auto board = [](int k) {
    Board b = Small_Board(k);
    b.resize(b.size() - static_cast<size_t>(k));
    return b;
  };
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    for (const std::string& name : Directory_Listing(dir))
      if (name.starts_with("QUINTARO.DB") || name.starts_with("WEEK"))
        std::filesystem::remove(In(dir, name));
    std::vector<int> pids;
    // Each run reads a users file of its own: U0, U1, U2.
    const std::string users[] = {"U0", "U1", "U2"};
    for (int k = 0; k < 3; ++k) {
      Write_Board(dir, board(k));
      std::filesystem::rename(In(dir, "USERS"), In(dir, users[k]));
    }
    for (int k = 0; k < 3; ++k)
      pids.push_back(Start_Program(dir, QUINTARO_PERIOD_BINARY,
                                   {"week", "--date", "2026-12-01", "--users", users[k]}));
    for (int pid : pids) EXPECT_EQ(Wait_Program(dir, pid).status, 0);
    EXPECT_EQ(History_Text(dir, "PRAGMA integrity_check"), "ok");
    int64_t records = History_Number(dir, "SELECT records FROM nights");
    ASSERT_TRUE(records >= 28 && records <= 30) << records;
    Write_Board(alone, board(static_cast<int>(30 - records)));
    std::filesystem::remove(In(alone, "QUINTARO.DB"));
    std::filesystem::remove(In(alone, "QUINTARO.DB-journal"));
    ASSERT_EQ(Run_Period(alone, {"week", "--date", "2026-12-01"}).status, 0);
    for (const char* name : {"WEEK1", "WEEK2", "WEEK3", "WEEK4"})
      EXPECT_EQ(Read_File(In(dir, name)), Read_File(In(alone, name))) << name;
  }
  Remove_Test_Dir(dir);
  Remove_Test_Dir(alone);
}

// The history's journal stays beside it, this account's own and empty: in
// a directory every account may write, no other account can put a journal
// of its own in its place between two runs.
TEST(Own_History_Files, TheJournalIsKeptAndNoOtherAccountsCanTakeItsPlace) {
  Test_Dir dir = Make_Test_Dir();
  chmod(dir.path.c_str(), 01777);
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  ASSERT_EQ(Run_Period(dir, {"week", "--date", "2026-12-01"}).status, 0);
  struct stat journal {};
  ASSERT_EQ(lstat(In(dir, "QUINTARO.DB-journal").c_str(), &journal), 0);
  EXPECT_EQ(journal.st_uid, geteuid());
  EXPECT_EQ(journal.st_size, 0);
  EXPECT_EQ(journal.st_nlink, 1u);
  Write_File(In(dir, "theirs"), std::string(512, 'x'));
  ASSERT_EQ(chown(In(dir, "theirs").c_str(), Another_Account, Another_Account), 0);
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(Another_Account) != 0 || setuid(Another_Account) != 0) _exit(125);
    _exit(rename(In(dir, "theirs").c_str(), In(dir, "QUINTARO.DB-journal").c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1) << "another account replaced the journal";
  Write_Board(dir, Small_Board(1));
  EXPECT_EQ(Run_Period(dir, {"week", "--date", "2026-12-02"}).status, 0);
  Remove_Test_Dir(dir);
}

// In a directory every account may write, a journal, history or second
// name that is not this account's own stops the run before SQLite opens
// anything: a planted journal is never rolled back into the history, nor
// is the file it names removed.
TEST(Own_History_Files, AnotherAccountsOrASecondNameStopsTheRun) {
  struct Case {
    const char* name;
    const char* file;
    bool hard_link;  // a second name of the history, not another's file
    const char* reason;
  };
  const Case cases[] = {
      {"a planted journal", "QUINTARO.DB-journal", false, "its journal belongs to another account"},
      {"a planted write-ahead log", "QUINTARO.DB-wal", false,
       "its journal belongs to another account"},
      {"another account's history", "QUINTARO.DB", false, "it belongs to another account"},
      {"a second name of the history", "QUINTARO.DB", true, "it has another name as well"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Test_Dir dir = Make_Test_Dir();
    chmod(dir.path.c_str(), 01777);
    Write_Period_Config(dir, 5, 5);
    Write_Board(dir, Small_Board(0));
    ASSERT_EQ(Run_Period(dir, {"week", "--date", "2026-12-01"}).status, 0);
    // What the planted journal names as its super-journal: a file SQLite
    // would remove.
    std::filesystem::create_directory(In(dir, "closed"));
    chmod(In(dir, "closed").c_str(), 0700);
    Write_File(In(dir, "closed/victim"), "the sysop's own");
    if (c.hard_link) {
      ASSERT_EQ(link(In(dir, "QUINTARO.DB").c_str(), In(dir, "closed/copy").c_str()), 0);
    } else if (std::string(c.file) == "QUINTARO.DB") {
      ASSERT_EQ(chown(In(dir, c.file).c_str(), Another_Account, Another_Account), 0);
    } else {
      std::string journal(28, '\0');
      journal += In(dir, "closed/victim");
      journal.resize(42, '\0');
      Write_File(In(dir, c.file), journal);
      ASSERT_EQ(chown(In(dir, c.file).c_str(), Another_Account, Another_Account), 0);
    }
    Write_Board(dir, Small_Board(1));
    std::map<std::string, std::string> before = Files(dir);
    Program_Result r = Run_Period(dir, {"week", "--date", "2026-12-02"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(std::string("Cannot use the history QUINTARO.DB: ") + c.reason + "!"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(Files(dir), before);
    EXPECT_EQ(Read_File(In(dir, "closed/victim")), "the sysop's own");
    Remove_Test_Dir(dir);
  }
}
