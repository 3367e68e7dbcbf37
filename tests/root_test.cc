// The nightly event run by root in the board's directory, which belongs to
// the board's account: the run goes on as that account, after giving it the
// files earlier root runs left there, so that no link or second name the
// account placed can lead it to a file of root's alone. In root's own
// directory, and for any other account, a run is as it always was.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "period_helpers.h"
#include "test_dir.h"

namespace {

// A uid no account has.
constexpr uid_t No_Account = 12345;

struct Root_Run : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();    // the board's
  Test_Dir vault = Make_Test_Dir();  // root's alone
  uid_t uid = 0;
  gid_t gid = 0;
  std::string account;
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a run by root";
    const passwd* pw = getpwnam("nobody");
    if (!pw) GTEST_SKIP() << "no account nobody to give the board to";
    uid = pw->pw_uid;
    gid = pw->pw_gid;
    account = pw->pw_name;
    Write_Period_Config(dir, 10, 10);
    Write_Board(dir, Small_Board(0));
    for (const char* name : {"secret", "other"}) {
      Write_File(In(vault, name), std::string("root's ") + name);
      chmod(In(vault, name).c_str(), 0600);
    }
  }
  ~Root_Run() override {
    Remove_Test_Dir(dir);
    Remove_Test_Dir(vault);
  }
  // The board's directory and users file, as the board's account has them.
  void Give_Board(uid_t owner, gid_t group) {
    ASSERT_EQ(chown(dir.path.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chown(In(dir, "USERS").c_str(), owner, group), 0);
  }
  // A file a root run left.
  void Root_Leftover(const std::string& name) { Write_File(In(dir, name), "root's " + name); }
  struct stat Facts(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
  }
  uid_t Owner(const std::string& name) { return Facts(In(dir, name)).st_uid; }
  void Expect_Vault_Untouched() {
    for (const char* name : {"secret", "other"}) {
      EXPECT_EQ(Read_File(In(vault, name)), std::string("root's ") + name);
      struct stat st = Facts(In(vault, name));
      EXPECT_EQ(st.st_uid, 0u) << name;
      EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
  }
  // Every file of the board (the harness's own output aside): its bytes and
  // its owner.
  std::map<std::string, std::pair<std::string, uid_t>> Board_Files() {
    std::map<std::string, std::pair<std::string, uid_t>> files;
    for (const std::string& name : Directory_Listing(dir))
      if (name != ".stdout" && name != ".stderr")
        files[name] = {Read_File(In(dir, name)), Owner(name)};
    return files;
  }
  std::string Running_Line(const std::string& program) {
    return program + ": running as " + account + " (uid " + std::to_string(uid) +
           "), the owner of this directory\n";
  }
};

// The attack: the account's link TOP1 to a file of root's alone, and TOP3 a
// second name of another: neither file is touched, TOP3 is named, and the
// leftovers are the account's. Without them the run completes, every file
// of it the account's.
TEST_F(Root_Run, ARunInTheAccountsDirectoryIsTheAccounts) {
  for (const char* name : {"TOP2", "TOP2.ANS", "tops.html"}) Root_Leftover(name);
  ASSERT_EQ(link(In(vault, "other").c_str(), In(dir, "TOP3").c_str()), 0);
  ASSERT_EQ(symlink(In(vault, "secret").c_str(), In(dir, "TOP1").c_str()), 0);
  ASSERT_EQ(lchown(In(dir, "TOP1").c_str(), uid, gid), 0);
  Give_Board(uid, gid);
  const std::vector<std::string> arguments = {"--ansi", "--html", "tops.html"};

  Program_Result r = Run_With(dir, QUINTARO_BINARY, arguments);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.ends_with("Cannot create TOP1!\n")) << r.output;
  EXPECT_EQ(r.errors, "quintaro: TOP3 is root's and has another name too: left as it is\n" +
                          Running_Line("quintaro"));
  Expect_Vault_Untouched();
  EXPECT_EQ(Facts(In(vault, "other")).st_nlink, 2u);
  for (const char* name : {"TOP2", "TOP2.ANS", "tops.html"}) {
    EXPECT_EQ(Owner(name), uid) << name;
    EXPECT_EQ(Facts(In(dir, name)).st_gid, gid) << name;
    EXPECT_EQ(Read_File(In(dir, name)), std::string("root's ") + name);
  }
  EXPECT_EQ(Owner("QUINTARO.CFG"), uid);

  std::filesystem::remove(In(dir, "TOP1"));
  std::filesystem::remove(In(dir, "TOP3"));
  r = Run_With(dir, QUINTARO_BINARY, arguments);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.errors, Running_Line("quintaro"));
  EXPECT_NE(Read_File(In(dir, "TOP1")).find("Cities"), std::string::npos);
  for (const char* name :
       {"TOP1", "TOP2", "TOP3", "TOP4", "TOP1.ANS", "TOP4.ANS", "tops.html", "QUINTARO.CFG"})
    EXPECT_EQ(Owner(name), uid) << name;
  Expect_Vault_Untouched();
}

// The history and the period bulletins a root run made in the directory,
// when it was still root's, are the account's from the next run on, and
// those that forget reads too.
TEST_F(Root_Run, AnEarlierRootRunsHistoryIsGivenToTheAccount) {
  Program_Result r = Run_Period(dir, {"week"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(Owner("QUINTARO.DB"), 0u);
  Give_Board(uid, gid);
  r = Run_Period(dir, {"week"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.errors, Running_Line("quintaro-period"));
  for (const char* name : {"QUINTARO.DB", "WEEK1", "WEEK2", "WEEK3", "WEEK4"})
    EXPECT_EQ(Owner(name), uid) << name;

  ASSERT_EQ(chown(In(dir, "QUINTARO.DB").c_str(), 0, 0), 0);
  r = Run_Period(dir, {"forget", "2999-01-01"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.errors, Running_Line("quintaro-period"));
  EXPECT_EQ(Owner("QUINTARO.DB"), uid);
}

// In root's own directory a root run is root's, and another account's run
// is that account's, as they always were: nothing said, nothing given.
TEST_F(Root_Run, OtherRunsAreAsTheyWere) {
  struct Case {
    const char* what;
    uid_t directory, runner;
    std::function<void()> in_child;
  };
  const Case cases[] = {{"root in root's directory", 0, 0, {}},
                        {"the account in its own", uid, uid, [this] {
                           if (setgid(gid) != 0 || setuid(uid) != 0) _exit(125);
                         }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give_Board(c.directory, c.directory == 0 ? 0 : gid);
    Root_Leftover("TOP2");
    ASSERT_EQ(chmod(In(dir, "TOP2").c_str(), 0666), 0);
    Program_Result r = Run_Program(dir, Program_For_All(QUINTARO_BINARY), c.in_child);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.errors, "");
    for (const char* name : {"TOP1", "TOP3", "TOP4"}) EXPECT_EQ(Owner(name), c.runner) << name;
    EXPECT_EQ(Owner("QUINTARO.CFG"), 0u);
    for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"})
      std::filesystem::remove(In(dir, name));
  }
}

// A directory of a uid no account has: there is no name to take the groups
// of, and the directory's group would be a guess. Every path of both
// programs that opens a file stops before it, and writes nothing.
TEST_F(Root_Run, NoAccountToRunAsStopsEveryRun) {
  if (getpwuid(No_Account)) GTEST_SKIP() << "uid " << No_Account << " has an account here";
  for (const char* name : {"TOP2", "WEEK2", "QUINTARO.DB"}) Root_Leftover(name);
  Give_Board(No_Account, No_Account);
  const auto before = Board_Files();
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {{QUINTARO_BINARY, {}},
                        {QUINTARO_BINARY, {"--check"}},
                        {QUINTARO_PERIOD_BINARY, {"week"}},
                        {QUINTARO_PERIOD_BINARY, {"forget", "2026-01-01"}}};
  for (const Case& c : cases) {
    std::string name = std::filesystem::path(c.program).filename().string();
    SCOPED_TRACE(name + (c.arguments.empty() ? "" : " " + c.arguments[0]));
    Program_Result r = Run_With(dir, c.program, c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, name + ": this directory belongs to uid " + std::to_string(No_Account) +
                            ", for which no account is found to run as: stopped\n");
    EXPECT_EQ(Board_Files(), before);
  }
}

// Each step of the change failed in turn (the superuser's rights it needs
// taken away before the program starts, or the one it must lose kept): the
// run stops there, says which step, and writes no bulletin.
TEST_F(Root_Run, EachStepOfTheChangeThatFailsStopsTheRun) {
  Root_Leftover("TOP2");
  Give_Board(uid, gid);
  const std::string as = account + " (uid " + std::to_string(uid) + ")";
  struct Case {
    const char* what;
    std::function<void()> in_child;
    std::string said;
    bool given = true;  // the leftovers given before the step that failed
  };
  auto without = [](int capability) {
    return [capability] {
      if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(125);
    };
  };
  const Case cases[] = {
      {"giving the leftovers", without(CAP_CHOWN),
       "cannot give TOP2 to " + account + ": Operation not permitted", false},
      {"the groups", without(CAP_SETGID),
       "cannot take the groups of " + as + ": Operation not permitted"},
      {"the user", without(CAP_SETUID), "cannot run as " + as + ": Operation not permitted"},
      {"the superuser's rights kept",
       [] {
         if (prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP, 0, 0, 0) != 0) _exit(125);
       },
       "cannot run as " + as + " alone: the superuser's rights remain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"TOP2", "QUINTARO.CFG"})
      ASSERT_EQ(chown(In(dir, name).c_str(), 0, 0), 0);
    auto expected = Board_Files();
    if (c.given)
      for (const char* name : {"TOP2", "QUINTARO.CFG"}) expected[name].second = uid;
    Program_Result r = Run_Program(dir, QUINTARO_BINARY, c.in_child);
    ASSERT_NE(r.status, 125) << "the test cannot take the rights away";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "quintaro: " + c.said + ": stopped\n");
    EXPECT_EQ(Board_Files(), expected);
  }
}

// TOP2 swapped back and forth between a leftover of root's and a second
// name of a file of root's alone while root runs start, that name made
// again each time (more than the account could do: it may not link a file
// of root's it cannot read): only a leftover is ever given, never the file
// it was swapped for, not even while a rename that takes that name away
// is half made.
TEST_F(Root_Run, ASwappedLeftoverNeverGivesAwayAnotherFile) {
  Give_Board(uid, gid);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    std::string next = In(dir, "TOP2.next");
    for (bool leftover = true; !done; leftover = !leftover) {
      if (leftover)
        Write_File(next, "root's TOP2");
      else if (link(In(vault, "other").c_str(), next.c_str()) != 0)
        continue;
      rename(next.c_str(), In(dir, "TOP2").c_str());
    }
  });
  for (int run = 0; run < 40; ++run) {
    Program_Result r = Run_Program(dir);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.output;
    if (Facts(In(vault, "other")).st_uid != 0) {
      ADD_FAILURE() << "root's file given away in run " << run;
      break;
    }
  }
  done = true;
  swapper.join();
  Expect_Vault_Untouched();
}

}  // namespace
