// Faults of the system injected into whole runs, here in this process: a read
// that fails, a read that comes back short, a write that fails, a thread that
// cannot start. A failure stops the run with its message and status, every
// file as it was; a fault the program can get past changes nothing at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board.h"
#include "platform.h"
#include "run.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"

namespace {

struct Outcome {
  int status = -1;
  std::string console;
  std::vector<std::pair<std::string, std::string>> files;  // every file, by name
  bool fired = false;                                      // every fault injected came to its turn
};

Outcome Run_Here(const Test_Dir& dir, const std::function<void()>& inject) {
  inject();
  bool fired = false;
  In_Process_Run run = Run_In_Process(dir, [&fired](Console& console) {
    int status = Run_Plain(console, Bulletin_Date{12, 22, 2026});
    // A counter that came to its turn is spent (-1); one still counting
    // down never fired.
    fired = Faults.read_failure_in < 0 && Faults.short_read_in < 0 && Faults.write_failure_in < 0 &&
            Faults.thread_start_fails < 0;
    return status;
  });
  Outcome o{run.status, run.console, {}, fired};
  for (const std::string& name : Directory_Listing(dir))
    o.files.emplace_back(name, Read_File(In(dir, name)));
  return o;
}

// Last night's bulletins, a configuration and a board of `records`.
Test_Dir Board_Dir(int64_t records, bool with_config = true) {
  Test_Dir dir = Make_Test_Dir();
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"})
    Write_File(In(dir, name), std::string("last night's ") + name + "\r\n");
  if (!Put_Board(dir, {{Mode_Line, "SEPARATE"}}, records)) std::abort();
  if (!with_config) std::remove(In(dir, "QUINTARO.CFG").c_str());
  return dir;
}

TEST(InjectedFaults, AFailureStopsTheRunAndChangesNoFile) {
  struct Case {
    const char* what;
    std::function<void()> inject;
    std::string ends_with;
    bool with_config = true;
  };
  const Case cases[] = {
      {"the configuration's read", [] { Faults.read_failure_in = 0; },
       "Cannot open QUINTARO.CFG or QUINTARO.CFG not found!\n"},
      // Two reads take the configuration (its bytes, then its end).
      {"the users file's first read", [] { Faults.read_failure_in = 2; },
       "users found.\nCannot read USERS!\n"},
      {"the read of a ranked user's fields", [] { Faults.read_failure_in = 3; },
       "Uploaders.........    000%Cannot read USERS!\n"},
      {"the first bulletin's write", [] { Faults.write_failure_in = 0; },
       "100%Cannot write TOP1!\n"},
      {"the last bulletin's write", [] { Faults.write_failure_in = 3; },
       "100%Cannot write TOP4!\n"},
      {"the default configuration's write", [] { Faults.write_failure_in = 0; },
       "Using default settings.\n\nCannot create QUINTARO.CFG!\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Test_Dir dir = Board_Dir(300, c.with_config);
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& name : Directory_Listing(dir))
      before.emplace_back(name, Read_File(In(dir, name)));
    Outcome after = Run_Here(dir, c.inject);
    EXPECT_TRUE(after.fired);
    EXPECT_EQ(after.status, 1);
    EXPECT_TRUE(after.console.ends_with(c.ends_with)) << after.console;
    EXPECT_EQ(after.files, before);
    Remove_Test_Dir(dir);
  }
}

// A read that gets fewer bytes than it asked for (as a read may) and threads
// that cannot be started: the same console text and bulletins as a run
// without them.
TEST(InjectedFaults, FaultsThatCanBeGotPastChangeNothing) {
  struct Case {
    const char* what;
    int64_t records;
    std::function<void()> inject;
    bool threads = false;  // only where there are cores for more than one
  };
  const Case cases[] = {
      {"a short read of the users file", 1000, [] { Faults.short_read_in = 2; }},
      // The read that fails in the case above as a ranked user's.
      {"a short read of a ranked user's fields", 300, [] { Faults.short_read_in = 3; }},
      // Large enough to be read on several threads, where the cores allow.
      {"the first reading thread cannot start", 200000, [] { Faults.thread_start_fails = 0; },
       true},
      {"a later one cannot", 200000, [] { Faults.thread_start_fails = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Test_Dir plain = Board_Dir(c.records), faulty = Board_Dir(c.records);
    Outcome expected = Run_Here(plain, [] {});
    Outcome got = Run_Here(faulty, c.inject);
    EXPECT_TRUE(got.fired || (c.threads && Available_Cores() == 1));
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.console, expected.console);
    EXPECT_EQ(got.files, expected.files);
    Remove_Test_Dir(plain);
    Remove_Test_Dir(faulty);
  }
}

}  // namespace
