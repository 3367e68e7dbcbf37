// A board directory shared with other accounts (sticky and writable by
// all, as door programs need it), the run as root: no link, swap, planted
// name or failing rename makes the run write anywhere but its bulletins, or
// leave some bulletins new and others old.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "run.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

constexpr uid_t Attacker = 12345, Sysop = 23456;
const char* const Bulletins[] = {"TOP1", "TOP2", "TOP3", "TOP4"};

std::string Last_Night(const std::string& name) {
  return "last night's " + name + "\r\n";
}

struct Shared_Dir : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  void SetUp() override {
    chmod(dir.path.c_str(), 01777);
    std::vector<Fixture_User> callers;
    for (int k = 0; k < 40; ++k)
      callers.push_back({std::string("U") + std::to_string(k),
                         std::string("Town") + std::to_string(k % 9), "010126", 10,
                         static_cast<int16_t>(k), 3, 4});
    ASSERT_TRUE(Put_Board(dir, {{Mode_Line, "SEPARATE"}}, callers));
    users = File("USERS");
    for (const char* name : Bulletins) Write_File(In(dir, name), Last_Night(name));
  }
  ~Shared_Dir() override { Remove_Test_Dir(dir); }
  std::string File(const std::string& name) { return Read_File(In(dir, name)); }
  // A link made by `owner`.
  void Link(const std::string& target, const std::string& name, uid_t owner) {
    std::filesystem::remove(In(dir, name));
    ASSERT_EQ(symlink(target.c_str(), In(dir, name).c_str()), 0);
    ASSERT_EQ(lchown(In(dir, name).c_str(), owner, owner), 0);
  }
  void Expect_All_As_Last_Night() {
    for (const char* name : Bulletins) {
      if (std::filesystem::is_symlink(In(dir, name))) continue;
      EXPECT_EQ(File(name), Last_Night(name)) << name;
    }
    EXPECT_EQ(File("USERS"), users);
  }
  std::string users;
};

// The run in this process, for the faults and hooks of the system layer.
In_Process_Run Run_Here(const Test_Dir& dir) {
  return Run_In_Process(dir, [](Console& console) {
    return Run_Plain(console, Bulletin_Date{12, 22, 2026});
  });
}

// Another account's links lead nowhere: not into a directory it cannot
// enter, not through a directory link, not to a file the run would create.
TEST_F(Shared_Dir, AnotherAccountsLinksAreNotFollowed) {
  std::filesystem::create_directory(In(dir, "victim"));
  chmod(In(dir, "victim").c_str(), 0700);
  Write_File(In(dir, "victim/secret"), "the sysop's own");
  chmod(In(dir, "victim/secret").c_str(), 0400);
  std::filesystem::create_directory(In(dir, "decoy"));
  Write_File(In(dir, "decoy/USERS"), "decoy");
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::vector<std::string> arguments{};
    const char* refused = "TOP1";
  };
  const Case cases[] = {
      {"a link to a file in a closed directory", [&] { Link("victim/secret", "TOP1", Attacker); }},
      {"a link to nothing", [&] { Link("victim/planted", "TOP1", Attacker); }},
      {"a directory link on the way",
       [&] {
         Link("decoy", "d", Attacker);
         Link("d/USERS", "TOP1", getuid());
       }},
      {"a link in a later bulletin", [&] { Link("victim/secret", "TOP3", Attacker); }, {}, "TOP3"},
      {"a link as an ANSI screen",
       [&] { Link("victim/secret", "TOP2.ANS", Attacker); },
       {"--ansi"},
       "TOP2.ANS"},
      {"a link as the JSON document",
       [&] { Link("victim/planted", "tops.json", Attacker); },
       {"--json", "tops.json"},
       "tops.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : Bulletins) {
      std::filesystem::remove(In(dir, name));
      Write_File(In(dir, name), Last_Night(name));
    }
    c.plant();
    const std::vector<std::string> listing = Directory_Listing(dir);
    Program_Result r = Run_With(dir, c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.ends_with(std::string("Cannot create ") + c.refused + "!\n")) << r.output;
    EXPECT_EQ(Read_File(In(dir, "victim/secret")), "the sysop's own");
    EXPECT_FALSE(std::filesystem::exists(In(dir, "victim/planted")));
    EXPECT_EQ(File("decoy/USERS"), "decoy");
    EXPECT_EQ(Directory_Listing(dir), listing);
    Expect_All_As_Last_Night();
    for (const char* planted : {"d", "TOP2.ANS", "tops.json"})
      std::filesystem::remove(In(dir, planted));
  }
}

// The running account's links are followed, and stay links; the owner's
// of a directory on the way is not, though the directory is theirs.
TEST_F(Shared_Dir, OnlyTheRunningAccountsLinksAreFollowed) {
  std::filesystem::create_directory(In(dir, "shown"));
  Write_File(In(dir, "shown/TOP1"), "old");
  Write_File(In(dir, "shown/TOP2"), "old");
  Link("shown/TOP1", "TOP1", getuid());
  std::filesystem::create_directory(In(dir, "theirs"));
  chown(In(dir, "theirs").c_str(), Sysop, Sysop);
  Write_File(In(dir, "theirs/TOP2"), "old");
  ASSERT_EQ(symlink("../shown/TOP2", In(dir, "theirs/link").c_str()), 0);
  ASSERT_EQ(lchown(In(dir, "theirs/link").c_str(), Sysop, Sysop), 0);
  Link("theirs/link", "TOP2", getuid());
  Program_Result r = Run_Program(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.ends_with("Cannot create TOP2!\n")) << r.output;
  for (const char* name : {"shown/TOP1", "shown/TOP2", "theirs/TOP2"}) EXPECT_EQ(File(name), "old");

  ASSERT_EQ(lchown(In(dir, "theirs/link").c_str(), getuid(), getgid()), 0);
  ASSERT_EQ(Run_Program(dir).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(In(dir, "TOP1")));
  EXPECT_NE(File("shown/TOP1").find("Cities"), std::string::npos);
  EXPECT_NE(File("shown/TOP2").find("Uploaders"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(In(dir, "theirs/link")));
}

// A link on the way swapped between the name's resolution and the rename,
// once by a hook at that very moment and then by a loop racing real runs:
// the rename is made in the directory resolved, and the users file the
// swap points at is never written.
std::string Swap_Dir;
void Swap_To_Here() {
  std::string link = Swap_Dir + "/d", next = Swap_Dir + "/d.next";
  if (symlink(".", next.c_str()) != 0 || rename(next.c_str(), link.c_str()) != 0) std::abort();
}

TEST_F(Shared_Dir, ADirectorySwappedMidRunCannotRedirectTheRename) {
  std::filesystem::create_directory(In(dir, "decoy"));
  Write_File(In(dir, "decoy/USERS"), "decoy");
  Link("decoy", "d", getuid());
  Link("d/USERS", "TOP1", getuid());
  Swap_Dir = dir.path;
  Faults.before_replacing = Swap_To_Here;
  In_Process_Run r = Run_Here(dir);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(File("USERS"), users);
  EXPECT_NE(File("decoy/USERS").find("Cities"), std::string::npos);

  std::atomic<bool> done{false};
  std::thread flipper([&] {
    for (bool here = true; !done; here = !here) {
      std::string next = In(dir, "d.next");
      symlink(here ? "." : "decoy", next.c_str());
      rename(next.c_str(), In(dir, "d").c_str());
    }
  });
  for (int run = 0; run < 40; ++run) {
    Program_Result p = Run_Program(dir);
    EXPECT_TRUE(p.status == 0 || p.status == 1) << p.output;
    ASSERT_EQ(File("USERS"), users) << "run " << run;
  }
  done = true;
  flipper.join();
}

// The entry become the users file (a second name of it) just before the
// rename: the run stops, every bulletin as it was.
void Users_File_As_Top2() {
  std::string next = Swap_Dir + "/TOP2.next";
  if (link((Swap_Dir + "/USERS").c_str(), next.c_str()) != 0 ||
      rename(next.c_str(), (Swap_Dir + "/TOP2").c_str()) != 0)
    std::abort();
}

TEST_F(Shared_Dir, TheUsersFileIsLookedForAgainJustBeforeTheRename) {
  Swap_Dir = dir.path;
  Faults.before_replacing = Users_File_As_Top2;
  In_Process_Run r = Run_Here(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.console.ends_with("Cannot write TOP2!\n")) << r.console;
  EXPECT_EQ(File("USERS"), users);
  EXPECT_EQ(File("TOP2"), users);
  for (const char* name : {"TOP1", "TOP3", "TOP4"}) EXPECT_EQ(File(name), Last_Night(name));
}

// A rename that fails at any position puts every bulletin back, one that
// did not exist before included, and leaves no file of the run: with the
// names swapped in one step, and where the file system cannot swap them.
TEST_F(Shared_Dir, ARenameThatFailsPutsEveryBulletinBack) {
  std::filesystem::remove(In(dir, "TOP3"));
  const std::vector<std::string> listing = Directory_Listing(dir);
  for (bool swaps : {true, false}) {
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::string(Bulletins[k]) + (swaps ? "" : ", no swaps"));
      Faults.rename_failure_in = k;
      Faults.no_exchange = !swaps;
      In_Process_Run r = Run_Here(dir);
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.console.ends_with(std::string("Cannot write ") + Bulletins[k] + "!\n"))
          << r.console;
      for (const char* name : {"TOP1", "TOP2", "TOP4"}) EXPECT_EQ(File(name), Last_Night(name));
      EXPECT_EQ(Directory_Listing(dir), listing);
    }
  }
}

// When putting an old bulletin back fails too, it is not lost: the run
// says where it is.
TEST_F(Shared_Dir, AnOldBulletinThatCannotBePutBackIsKeptAndNamed) {
  Faults.renames_fail_from = 1;
  In_Process_Run r = Run_Here(dir);
  EXPECT_EQ(r.status, 1);
  const std::string said = "Cannot put TOP1 back: last night's is ";
  size_t at = r.console.find(said);
  ASSERT_NE(at, std::string::npos) << r.console;
  std::string kept = r.console.substr(at + said.size());
  kept = kept.substr(0, kept.find(','));
  EXPECT_EQ(File(kept), Last_Night("TOP1"));
  EXPECT_NE(r.console.find("Cannot write TOP2!\n"), std::string::npos) << r.console;
  for (const char* name : {"TOP2", "TOP3", "TOP4"}) EXPECT_EQ(File(name), Last_Night(name));
}

// Another run's bulletin where there was none when this run looked: kept,
// and put back when this run stops.
void Another_Runs_Top3() {
  Write_File(Swap_Dir + "/TOP3", "another run's TOP3");
}

TEST_F(Shared_Dir, ABulletinAnotherRunMadeMeanwhileIsPutBack) {
  std::filesystem::remove(In(dir, "TOP3"));
  Swap_Dir = dir.path;
  for (bool swaps : {true, false}) {
    std::filesystem::remove(In(dir, "TOP3"));
    Faults.before_replacing = Another_Runs_Top3;
    Faults.rename_failure_in = 3;
    Faults.no_exchange = !swaps;
    In_Process_Run r = Run_Here(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(File("TOP3"), "another run's TOP3");
  }
}

// Another run's TOP1 put in place after this run's, before this run has
// to put its own back: the other's stays.
void Another_Runs_Top1_Now() {
  Write_File(Swap_Dir + "/other.tmp", "another run's TOP1");
  if (rename((Swap_Dir + "/other.tmp").c_str(), (Swap_Dir + "/TOP1").c_str()) != 0) std::abort();
  Faults.after_putting_in_place = nullptr;
}

TEST_F(Shared_Dir, PuttingBackNeverRemovesAnotherRunsBulletin) {
  Swap_Dir = dir.path;
  const std::vector<std::string> listing = Directory_Listing(dir);
  Faults.after_putting_in_place = Another_Runs_Top1_Now;
  Faults.rename_failure_in = 1;
  In_Process_Run r = Run_Here(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(File("TOP1"), "another run's TOP1");
  for (const char* name : {"TOP2", "TOP3", "TOP4"}) EXPECT_EQ(File(name), Last_Night(name));
  EXPECT_EQ(Directory_Listing(dir), listing);
}

// A bulletin written in place that fails puts back every bulletin already
// replaced, and its own old bytes.
int In_Place_Countdown;
void Fail_The_In_Place_Write() {
  if (--In_Place_Countdown == 0) Faults.write_failure_in = 0;
}

TEST_F(Shared_Dir, AnInPlaceBulletinThatFailsPutsEveryBulletinBack) {
  ASSERT_EQ(link(In(dir, "TOP2").c_str(), In(dir, "TOP2.bbs").c_str()), 0);
  const std::vector<std::string> listing = Directory_Listing(dir);
  // After the three renames, the next write is TOP2's.
  In_Place_Countdown = 3;
  Faults.after_putting_in_place = Fail_The_In_Place_Write;
  In_Process_Run r = Run_Here(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.console.ends_with("Cannot write TOP2!\n")) << r.console;
  for (const char* name : Bulletins) EXPECT_EQ(File(name), Last_Night(name)) << name;
  EXPECT_EQ(File("TOP2.bbs"), Last_Night("TOP2"));
  EXPECT_EQ(Directory_Listing(dir), listing);
}

// An in-place bulletin (it has a second name) swapped for the users file
// between its resolution and its opening is refused.
void Users_File_As_Top2_Now() {
  std::string next = Swap_Dir + "/TOP2.next";
  if (link((Swap_Dir + "/USERS").c_str(), next.c_str()) != 0 ||
      rename(next.c_str(), (Swap_Dir + "/TOP2").c_str()) != 0)
    std::abort();
  Faults.after_resolving = nullptr;
}

TEST_F(Shared_Dir, AnInPlaceBulletinIsTheFileResolved) {
  ASSERT_EQ(link(In(dir, "TOP2").c_str(), In(dir, "TOP2.bbs").c_str()), 0);
  Swap_Dir = dir.path;
  // The second resolution is TOP2's.
  Faults.after_resolving = [] { Faults.after_resolving = Users_File_As_Top2_Now; };
  In_Process_Run r = Run_Here(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.console.ends_with("Cannot create TOP2!\n")) << r.console;
  EXPECT_EQ(File("USERS"), users);
  EXPECT_EQ(File("TOP2.bbs"), Last_Night("TOP2"));
}

// In a directory of its own, a run may replace an old bulletin it cannot
// even read (root's, mode 0600), as a rename always could.
TEST_F(Shared_Dir, AnOldBulletinTheRunCannotReadIsReplaced) {
  Test_Dir own = Make_Test_Dir();
  chown(own.path.c_str(), Attacker, Attacker);
  chmod(own.path.c_str(), 0755);
  for (const char* name : {"QUINTARO.CFG", "USERS"})
    std::filesystem::copy_file(In(dir, name), In(own, name));
  Write_File(In(own, "TOP1"), "root's");
  chmod(In(own, "TOP1").c_str(), 0600);
  Program_Result r = Run_Program(own, Program_For_All(QUINTARO_BINARY), [] {
    if (setgid(Attacker) != 0 || setuid(Attacker) != 0) _exit(125);
  });
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(Read_File(In(own, "TOP1")).find("Cities"), std::string::npos);
  Remove_Test_Dir(own);
}

// Run by an account of its own in the shared directory, where TOP2 belongs
// to another: known before any rename, TOP2 is written in place where that
// account may write it, and otherwise nothing is replaced.
TEST_F(Shared_Dir, ABulletinOnlyItsOwnerMayReplaceIsKnownBeforeAnyRename) {
  for (const char* name : Bulletins) chown(In(dir, name).c_str(), Attacker, Attacker);
  chown(In(dir, "TOP2").c_str(), Sysop, Sysop);
  auto as_attacker = [] {
    if (setgid(Attacker) != 0 || setuid(Attacker) != 0) _exit(125);
  };
  chmod(In(dir, "TOP2").c_str(), 0644);
  Program_Result r = Run_Program(dir, Program_For_All(QUINTARO_BINARY), as_attacker);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.ends_with("Cannot create TOP2!\n")) << r.output;
  Expect_All_As_Last_Night();

  chmod(In(dir, "TOP2").c_str(), 0666);
  r = Run_Program(dir, Program_For_All(QUINTARO_BINARY), as_attacker);
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* name : Bulletins) EXPECT_NE(File(name), Last_Night(name)) << name;
  struct stat st;
  ASSERT_EQ(stat(In(dir, "TOP2").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, Sysop);
}

// Leftovers: only regular files of this account, of exactly the run's own
// form and a process no longer running, are removed; whatever else is
// planted under such names stays, and the run goes on.
TEST_F(Shared_Dir, OnlyTheRunsOwnLeftoversAreRemoved) {
  const std::string dead = "TOP1.quintaro-new.999999999.0123456789abcdef";
  Write_File(In(dir, dead), "left by a killed run");
  Write_File(In(dir, "TOP2.quintaro-old.999999999.0123456789abcdef"), "kept by a killed run");
  Write_File(In(dir, "TOP3.quintaro-new.999999999"), "an earlier version's");
  const std::vector<std::string> planted = {
      "TOP1.quintaro-new.999999998.0123456789abcdef",          // another account's
      "TOP1.quintaro-new.999999997.0123456789abcdef",          // a directory
      "TOP1.quintaro-new.999999996.0123456789abcdef",          // a link
      "TOP1.quintaro-new.1.0123456789abcdef",                  // a running process's
      "TOP1.quintaro-new.999999999.0123456789ABCDEF",          // not the form
      "TOP1.quintaro-new.0999999999.0123456789abcdef",         // nor this
      "TOP1.quintaro-new.999999999.0123456789abcdef-journal",  // a history's only
  };
  Write_File(In(dir, planted[0]), "theirs");
  chown(In(dir, planted[0]).c_str(), Attacker, Attacker);
  std::filesystem::create_directory(In(dir, planted[1]));
  Write_File(In(dir, "target"), "the link's");
  Link("target", planted[2], getuid());
  Write_File(In(dir, planted[3]), "init's");
  for (size_t k = 4; k < planted.size(); ++k) Write_File(In(dir, planted[k]), "other");
  ASSERT_EQ(Run_Program(dir).status, 0);
  for (const std::string& name : planted) EXPECT_TRUE(std::filesystem::exists(In(dir, name)));
  EXPECT_EQ(File("target"), "the link's");
  for (const char* gone :
       {"TOP1.quintaro-new.999999999.0123456789abcdef",
        "TOP2.quintaro-old.999999999.0123456789abcdef", "TOP3.quintaro-new.999999999"})
    EXPECT_FALSE(std::filesystem::exists(In(dir, gone))) << gone;
}

}  // namespace
