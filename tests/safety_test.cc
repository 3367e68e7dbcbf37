// A run never leaves a worse bulletin than last night's and never writes the
// users file: whatever stops it, every bulletin is last night's or tonight's,
// whole, and the run leaves no file of its own behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board.h"
#include "platform.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

const char* const Bulletins[] = {"TOP1", "TOP2", "TOP3", "TOP4"};
// An allocation no run reaches: the run counts them.
constexpr int64_t Never = int64_t{1} << 62;

std::string Last_Night(const std::string& name) {
  return "@X1F last night's " + name + "\r\n" + std::string(70000, '.') + "\r\n";
}

std::string Config_For(const std::string& path, const std::string& mode,
                       const std::string& cities = "20", const std::string& users = "10") {
  return Config_Text_Of(
      {{Path_Line, path}, {Cities_Line, cities}, {Users_Line, users}, {Mode_Line, mode}});
}

std::vector<std::string> Few_Users() {
  std::vector<std::string> records;
  for (int k = 0; k < 60; ++k)
    records.push_back(User_Record(Fixture_User{
        std::string("U") + std::to_string(k), std::string("Town") + std::to_string(k % 40),
        "010126", 10, static_cast<int16_t>(k), static_cast<int16_t>(k), static_cast<int16_t>(k)}));
  return records;
}

struct Stop_Case {
  const char* what;
  std::function<void(const Test_Dir&)> set_up;  // after last night's bulletins
  std::string ends_with;
  std::function<void()> in_child = {};
};

// Every early stop, over bulletins of known bytes: each stays byte for byte,
// the users file too, and nothing new is left in the directory.
TEST(Stops, EveryStopLeavesEveryFileAsItWas) {
  auto users = [](const Test_Dir& d, const std::string& name) {
    ASSERT_TRUE(Write_Users_File(In(d, name), Few_Users()));
  };
  const Stop_Case cases[] = {
      {"users file missing",
       [](const Test_Dir& d) { Write_File(In(d, "QUINTARO.CFG"), Config_For("GONE", "SEPARATE")); },
       "Cannot open GONE or GONE not found!\n"},
      {"no user array",
       [&](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("USERS", "SEPARATE", "-5", "-7"));
         users(d, "USERS");
       },
       "Insufficient main memory!"},
      {"empty users file",
       [](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("USERS", "SEPARATE"));
         Write_File(In(d, "USERS"), "");
       },
       "Insufficient Main Memory!"},
      {"a directory named TOP3",
       [&](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("USERS", "SEPARATE"));
         users(d, "USERS");
         std::filesystem::remove(In(d, "TOP3"));
         mkdir(In(d, "TOP3").c_str(), 0700);
       },
       "Cannot create TOP3!\n"},
      {"users file named TOP1",
       [&](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("TOP1", "TOGETHER"));
         users(d, "TOP1");
       },
       "Cannot create TOP1!\n"},
      {"users file named TOP3",
       [&](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("TOP3", "SEPARATE"));
         users(d, "TOP3");
       },
       "Cannot create TOP3!\n"},
      {"TOP2 a link to the users file",
       [&](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("data/USERS", "SEPARATE"));
         std::filesystem::create_directory(In(d, "data"));
         users(d, "data/USERS");
         std::filesystem::remove(In(d, "TOP2"));
         std::filesystem::create_symlink("data/USERS", In(d, "TOP2"));
       },
       "Cannot create TOP2!\n"},
      {"TOP2 a link to TOP1",
       [&](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("USERS", "SEPARATE"));
         users(d, "USERS");
         std::filesystem::remove(In(d, "TOP2"));
         std::filesystem::create_symlink("TOP1", In(d, "TOP2"));
       },
       "Cannot create TOP2!\n"},
      {"a file size limit",
       [&](const Test_Dir& d) {
         Write_File(In(d, "QUINTARO.CFG"), Config_For("USERS", "SEPARATE", "50"));
         users(d, "USERS");
       },
       "100%Cannot write TOP1!\n",
       [] {
         // Over the console's text, under the cities bulletin.
         rlimit limit{3000, 3000};
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
  };
  for (const Stop_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Test_Dir dir = Make_Test_Dir();
    for (const char* name : Bulletins) Write_File(In(dir, name), Last_Night(name));
    c.set_up(dir);
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
      if (entry.is_regular_file() && !entry.is_symlink())
        before.emplace_back(entry.path().string(), Read_File(entry.path().string()));
    std::vector<std::string> listing = Directory_Listing(dir);

    Program_Result r = Run_Program(dir, QUINTARO_BINARY, c.in_child);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.ends_with(c.ends_with)) << r.output;
    for (const auto& [path, bytes] : before) EXPECT_EQ(Read_File(path), bytes) << path;
    EXPECT_EQ(Directory_Listing(dir), listing);
    Remove_Test_Dir(dir);
  }
}

// Memory that runs out at each allocation of a run on a board large enough
// for threads, those of the threads included: a stop with its message,
// every file as it was, or a complete run (an allocation it can do
// without); never a crash.
TEST(Stops, MemoryRunningOutAnywhere) {
  // LeakSanitizer takes what a stopped run still holds as it exits for leaks.
  if (QUINTARO_SANITIZED) GTEST_SKIP() << "a sanitizer build reports a stopped run's memory";
  Test_Dir dir = Make_Test_Dir();
  const std::string config = Config_For("USERS", "SEPARATE");
  Write_File(In(dir, "QUINTARO.CFG"), config);
  Board_Options board;
  board.records = 140000;
  ASSERT_TRUE(Write_Board(In(dir, "USERS"), board));
  Program_Result counted = Run_Failing_Allocation(dir, QUINTARO_HOOKED_BINARY, {}, Never);
  ASSERT_EQ(counted.status, 0) << counted.output;
  const int64_t made = Allocations_Made(counted);
  ASSERT_GT(made, 0) << counted.errors;
  std::string tonight[4];
  for (int k = 0; k < 4; ++k) tonight[k] = Read_File(In(dir, Bulletins[k]));
  const std::string date = Today_Text();
  int stops = 0;
  for (int64_t n = 0; n < made; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(made));
    for (const char* name : Bulletins) Write_File(In(dir, name), Last_Night(name));
    const std::vector<std::string> listing = Directory_Listing(dir);
    Program_Result r = Run_Failing_Allocation(dir, QUINTARO_HOOKED_BINARY, {}, n);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << r.output << r.errors;
    if (r.status == 1) {
      ++stops;
      EXPECT_TRUE(r.output.ends_with("Insufficient Main Memory!") ||
                  r.output.ends_with("Insufficient main memory!"))
          << r.output;
      for (const char* name : Bulletins) EXPECT_EQ(Read_File(In(dir, name)), Last_Night(name));
    } else {
      // Its allocation failed and was done without, or came after its end
      // (threads make the count differ from run to run).
      int64_t run_made = Allocations_Made(r);
      EXPECT_TRUE(run_made == -1 || run_made <= n) << run_made;
      if (Today_Text() == date) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Read_File(In(dir, Bulletins[k])), tonight[k]);
      }
    }
    EXPECT_EQ(Read_File(In(dir, "QUINTARO.CFG")), config);
    EXPECT_EQ(Directory_Listing(dir), listing);
  }
  EXPECT_GT(stops, 0);
  Remove_Test_Dir(dir);
}

// The last allocations of a run, from putting its files in place on, each
// failed in turn (a window of them: their count moves a little from run to
// run): every bulletin and screen last night's, or all tonight's; nothing
// left behind.
TEST(Stops, MemoryRunningOutWhileTheBulletinsArePutInPlace) {
  if (QUINTARO_SANITIZED) GTEST_SKIP() << "a sanitizer build reports a stopped run's memory";
  Test_Dir dir = Make_Test_Dir();
  ASSERT_TRUE(Put_Board(dir, {{Mode_Line, "SEPARATE"}}, 300));
  const std::vector<std::string> arguments = {"--ansi"};
  std::vector<std::string> names;
  for (const char* name : Bulletins)
    for (const char* suffix : {"", ".ANS"}) names.push_back(std::string(name) + suffix);
  for (const std::string& name : names) Write_File(In(dir, name), Last_Night(name));
  const std::vector<std::string> listing = Directory_Listing(dir);
  Program_Result counted = Run_Failing_Allocation(dir, QUINTARO_HOOKED_BINARY, arguments, Never);
  ASSERT_EQ(counted.status, 0) << counted.output;
  const int64_t made = Allocations_Made(counted);
  ASSERT_GT(made, 300) << counted.errors;
  int stops = 0;
  for (int64_t n = made - 300; n < made; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(made));
    for (const std::string& name : names) Write_File(In(dir, name), Last_Night(name));
    Program_Result r = Run_Failing_Allocation(dir, QUINTARO_HOOKED_BINARY, arguments, n);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << r.output << r.errors;
    int old = 0;
    for (const std::string& name : names) old += Read_File(In(dir, name)) == Last_Night(name);
    if (r.status == 1) {
      ++stops;
      EXPECT_TRUE(r.output.ends_with("Insufficient Main Memory!")) << r.output;
      EXPECT_EQ(old, 8);
    } else {
      EXPECT_EQ(old, 0);
    }
    EXPECT_EQ(Directory_Listing(dir), listing);
  }
  EXPECT_GT(stops, 0);
  Remove_Test_Dir(dir);
}

struct Safety : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~Safety() override { Remove_Test_Dir(dir); }
  std::string File(const std::string& name) { return Read_File(In(dir, name)); }
  // A complete run with the bulletins it wrote.
  std::string Complete_Run() {
    Program_Result r = Run_Program(dir);
    EXPECT_EQ(r.status, 0) << r.output;
    return File("TOP1");
  }
};

// TOP1 as a link into another directory, TOP2 with a second name, TOP3
// with its own mode bits: the link stays a link, both names show the new
// bulletin, the bits stay.
TEST_F(Safety, LinksAndModesOfOldBulletinsAreKept) {
  Write_File(In(dir, "QUINTARO.CFG"), Config_For("USERS", "SEPARATE"));
  ASSERT_TRUE(Write_Users_File(In(dir, "USERS"), Few_Users()));
  std::filesystem::create_directory(In(dir, "shown"));
  Write_File(In(dir, "shown/TOP1"), "old");
  std::filesystem::create_symlink("shown/TOP1", In(dir, "TOP1"));
  Write_File(In(dir, "TOP2"), "old");
  std::filesystem::create_hard_link(In(dir, "TOP2"), In(dir, "TOP2.bbs"));
  Write_File(In(dir, "TOP3"), "old");
  chmod(In(dir, "TOP3").c_str(), 0640);

  ASSERT_EQ(Run_Program(dir).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(In(dir, "TOP1")));
  EXPECT_NE(File("shown/TOP1"), "old");
  EXPECT_NE(File("TOP1").find("Cities"), std::string::npos);
  EXPECT_NE(File("TOP2").find("Uploaders"), std::string::npos);
  EXPECT_EQ(File("TOP2.bbs"), File("TOP2"));
  struct stat st;
  ASSERT_EQ(stat(In(dir, "TOP3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Directory_Listing(dir),
            (std::vector<std::string>{"QUINTARO.CFG", "TOP1", "TOP2", "TOP2.bbs", "TOP3", "TOP4",
                                      "USERS", "shown"}));
}

// A reader opening TOP1 (over 64 KiB) in a tight loop while runs replace it
// with one of two bulletins in turn: every read is one of them, whole.
TEST_F(Safety, ReadersSeeAWholeBulletinAtEveryMoment) {
  Board_Options board;
  board.records = 4000;
  board.cities = 3000;
  ASSERT_TRUE(Write_Board(In(dir, "USERS"), board));
  std::string bulletin[2];
  for (int k = 0; k < 2; ++k) {
    Write_File(In(dir, "QUINTARO.CFG"), Config_For("USERS", "TOGETHER", k ? "998" : "999"));
    bulletin[k] = Complete_Run();
  }
  ASSERT_GT(bulletin[0].size(), 65536u);
  ASSERT_NE(bulletin[0], bulletin[1]);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0};
  std::thread reader([&] {
    while (!done) {
      std::string seen = File("TOP1");
      if (seen != bulletin[0] && seen != bulletin[1]) ++torn;
      ++reads;
    }
  });
  for (int run = 0; run < 200; ++run) {
    Write_File(In(dir, "QUINTARO.CFG"), Config_For("USERS", "TOGETHER", run % 2 ? "998" : "999"));
    ASSERT_EQ(Run_Program(dir).status, 0);
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 200);
}

// Signals at each step of runs on a board large enough for threads: as the
// bulletins' names are resolved (the first, and the last with three new
// files made), while the threads read and rank, once the bulletins are
// complete, and between the renames. Until the first rename the run ends
// with the shell's status for its signal, every bulletin last night's and
// no new file left; from then on it completes. Killed outright, it leaves
// the bulletins it renamed tonight's and the rest last night's, and may
// leave its new files and the old ones it kept, which the next run removes
// or puts back.
TEST_F(Safety, InterruptedAndKilledRunsLeaveNoTornBulletin) {
  Write_File(In(dir, "QUINTARO.CFG"), Config_For("USERS", "SEPARATE"));
  Board_Options board;
  board.records = 140000;
  ASSERT_TRUE(Write_Board(In(dir, "USERS"), board));
  std::string tonight[4];
  Complete_Run();
  for (int k = 0; k < 4; ++k) tonight[k] = File(Bulletins[k]);
  const std::vector<std::string> listing = Directory_Listing(dir);

  struct Point {
    const char* at;
    int renamed;  // bulletins renamed into place by then; -1 before interrupts are ignored
  };
  const Point points[] = {{"after_resolving:0", -1},       {"after_resolving:3", -1},
                          {"workers_started:0", -1},       {"workers_started:1", -1},
                          {"workers_started:2", -1},       {"before_replacing:0", 0},
                          {"after_putting_in_place:0", 1}, {"after_putting_in_place:2", 3}};
  for (const Point& point : points) {
    // On one core the run starts no thread.
    if (std::string_view(point.at).starts_with("workers") && Available_Cores() < 2) continue;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      SCOPED_TRACE(std::string(point.at) + ", signal " + std::to_string(sig));
      for (const char* name : Bulletins) Write_File(In(dir, name), Last_Night(name));
      Signalled_Run run = Signal_At(dir, QUINTARO_HOOKED_BINARY, {}, point.at, sig);
      ASSERT_TRUE(run.stopped) << run.result.output;
      bool completes = point.renamed >= 0 && sig != SIGKILL;
      EXPECT_EQ(run.result.status, completes ? 0 : 128 + sig) << run.result.output;
      int renamed = completes ? 4 : std::max(point.renamed, 0);
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(File(Bulletins[k]), k < renamed ? tonight[k] : Last_Night(Bulletins[k]))
            << Bulletins[k];
      std::vector<std::string> left = Directory_Listing(dir);
      if (sig != SIGKILL) {
        EXPECT_EQ(left, listing);
        continue;
      }
      for (const std::string& name : left) {
        if (std::find(listing.begin(), listing.end(), name) == listing.end()) {
          EXPECT_TRUE(name.starts_with("TOP") &&
                      (name.find(".quintaro-new.") == 4 || name.find(".quintaro-old.") == 4))
              << name;
        }
      }
      Complete_Run();
      EXPECT_EQ(Directory_Listing(dir), listing);
    }
  }
}

// Started with its standard streams closed, as some schedulers start it:
// its own files cannot take their places.
TEST_F(Safety, ClosedStandardStreamsAreNotTakenByFiles) {
  Write_File(In(dir, "QUINTARO.CFG"), Config_For("USERS", "TOGETHER"));
  Board_Options board;
  board.records = 100000;
  ASSERT_TRUE(Write_Board(In(dir, "USERS"), board));
  std::string normal = Complete_Run();
  for (int closed : {2, 3}) {  // 0 and 1; then 0, 1 and 2
    std::filesystem::remove(In(dir, "TOP1"));
    Program_Result r = Run_Program(dir, QUINTARO_BINARY, [closed] {
      for (int fd = 0; fd < closed; ++fd) close(fd);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(File("TOP1"), normal);
  }
}

}  // namespace
