// A run's list of files: its order, the largest run written whole, and an
// interrupt at its last file leaving none of its new files behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "file_formats.h"
#include "output_arguments.h"
#include "period_helpers.h"
#include "period_options.h"
#include "period_run.h"
#include "platform.h"
#include "run_list.h"

namespace {

Output_Options Outputs(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"quintaro"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  Output_Options o;
  std::string error;
  for (int k = 1; k < static_cast<int>(argv.size()); ++k)
    EXPECT_EQ(Parse_Output_Argument(static_cast<int>(argv.size()), argv.data(), k, o, true, error),
              Output_Argument::Taken)
        << error;
  return o;
}

// Each entry as "NAME format set table source".
std::vector<std::string> Described(const std::vector<Run_Entry>& list) {
  std::vector<std::string> out;
  for (const Run_Entry& e : list)
    out.push_back(e.name + " " + (Formats[e.format].option[0] ? Formats[e.format].option : "-") +
                  " " + std::to_string(e.set) + " " + std::to_string(e.table) + " " +
                  std::to_string(e.source));
  return out;
}

// The files are made, drawn and put in place in this order; a screen
// names the bulletin it is drawn from, a document draws every set.
TEST(RunList, BulletinsThenEachFormatInTheOrderOfTheFormats) {
  struct Case {
    std::vector<std::string> bases;
    bool separate;
    std::vector<std::string> arguments;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {{"TOP"}, false, {}, {"TOP1 - 0 -1 -1"}},
      // Given in another order than the formats'.
      {{"TOP"},
       false,
       {"--html", "p.html", "--ansi", "--json", "p.json"},
       {"TOP1 - 0 -1 -1", "TOP1.ANS --ansi 0 -1 0", "p.json --json -1 -1 -1",
        "p.html --html -1 -1 -1"}},
      {{"WEEK", "DAYS9"},
       true,
       {"--ansi"},
       {"WEEK1 - 0 0 -1", "WEEK2 - 0 1 -1", "WEEK3 - 0 2 -1", "WEEK4 - 0 3 -1", "DAYS91 - 1 0 -1",
        "DAYS92 - 1 1 -1", "DAYS93 - 1 2 -1", "DAYS94 - 1 3 -1", "WEEK1.ANS --ansi 0 0 0",
        "WEEK2.ANS --ansi 0 1 1", "WEEK3.ANS --ansi 0 2 2", "WEEK4.ANS --ansi 0 3 3",
        "DAYS91.ANS --ansi 1 0 4", "DAYS92.ANS --ansi 1 1 5", "DAYS93.ANS --ansi 1 2 6",
        "DAYS94.ANS --ansi 1 3 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bases[0] + (c.separate ? " separate" : " together"));
    EXPECT_EQ(Described(Run_List(c.bases, c.separate, Outputs(c.arguments))), c.entries);
  }
}

// The most files a run can have: every period it may take, each a
// bulletin and a screen per table, with the document and the page.
std::vector<std::string> Most_Files_Arguments(const char* date) {
  std::vector<std::string> arguments;
  for (int k = 0; k < Max_Periods; ++k)
    for (const std::string& a : {std::string("days"), std::to_string(k + 2)})
      arguments.push_back(a);
  for (const char* a : {"--ansi", "--json", "p.json", "--html", "p.html", "--date", date})
    arguments.emplace_back(a);
  return arguments;
}

std::vector<std::string> Most_Files(int tables) {
  std::vector<std::string> names;
  for (const char* suffix : {"", ".ANS"})
    for (int k = 0; k < Max_Periods; ++k)
      for (int t = 1; t <= tables; ++t)
        names.push_back("DAYS" + std::to_string(k + 2) + std::to_string(t) + suffix);
  names.emplace_back("p.json");
  names.emplace_back("p.html");
  return names;
}

bool Any_New_File(const Test_Dir& dir) {
  for (const std::string& name : Directory_Listing(dir))
    if (name.find(".quintaro-") != std::string::npos) return true;
  return false;
}

TEST(RunList, TheLargestRunWritesEveryFile) {
  for (const auto& [program, tables] :
       {std::pair{QUINTARO_PERIOD_BINARY, 4}, std::pair{QUINTARO_PERIOD_FIVE_BINARY, 5}}) {
    SCOPED_TRACE(program);
    Test_Dir dir = Make_Test_Dir();
    Write_Period_Config(dir, 5, 5);
    Write_Board(dir, Small_Board(0));
    Program_Result r = Run_With(dir, program, Most_Files_Arguments("2026-12-21"));
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    std::vector<std::string> names = Most_Files(tables);
    ASSERT_EQ(names.size(), static_cast<size_t>(Max_Periods * tables * 2 + 2));
    std::map<std::string, std::string> files = Files(dir);
    for (const std::string& name : names) EXPECT_TRUE(files.count(name)) << name;
    EXPECT_FALSE(Any_New_File(dir));
    Remove_Test_Dir(dir);
  }
}

// In the child: once the last file's name is resolved, the console is
// swapped for a pipe that is full, so that the run stops at its next line
// (its ranking's) with every file made, before it could put any in place.
Console* Child_Console;
int Resolved_Left;
void Stall_Console_After_Last() {
  if (--Resolved_Left != 0) return;
  int full[2];
  if (pipe(full) != 0) _exit(3);
  fcntl(full[1], F_SETFL, O_NONBLOCK);
  char block[4096] = {};
  while (write(full[1], block, sizeof block) > 0) {
  }
  fcntl(full[1], F_SETFL, 0);
  Child_Console->terminal = true;
  Child_Console->out = File_Handle{full[1]};
}

TEST(RunList, AnInterruptAtTheLastFileRemovesEveryNewFile) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  ASSERT_EQ(Run_Period(dir, Most_Files_Arguments("2026-12-21")).status, 0);
  Write_Board(dir, Small_Board(1));
  const std::vector<std::string> names = Most_Files(Ranking_Count);
  const std::map<std::string, std::string> before = Files(dir);
  const std::vector<std::string> arguments = Most_Files_Arguments("2026-12-22");
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(3);
    std::vector<const char*> argv{"quintaro-period"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    Period_Options options = Parse_Period_Arguments(static_cast<int>(argv.size()), argv.data());
    Stop_On_Interrupt();
    Console console = Open_Console(File_Handle{open("/dev/null", O_WRONLY)}, false);
    Child_Console = &console;
    Resolved_Left = static_cast<int>(names.size());
    Faults.after_resolving = Stall_Console_After_Last;
    Period_Report report;
    Run_Period(console, options, Civil_Date{2026, 12, 23}, report);
    _exit(4);  // never reached: the run stalls until it is interrupted
  }
  // The last file's new file, once it is made.
  const std::string last = names.back() + ".quintaro-new.";
  auto made = [&] {
    for (const std::string& name : Directory_Listing(dir))
      if (name.starts_with(last)) return true;
    return false;
  };
  for (int wait = 0; wait < 3000 && !made(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  size_t new_files = 0;
  for (const std::string& name : Directory_Listing(dir))
    new_files += name.find(".quintaro-new.") != std::string::npos ? 1 : 0;
  kill(pid, made() ? SIGINT : SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the run never made " << last;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_EQ(new_files, names.size());
  EXPECT_FALSE(Any_New_File(dir));
  std::map<std::string, std::string> after = Files(dir);
  for (const std::string& name : names) EXPECT_EQ(after[name], before.at(name)) << name;
  // The night it did not record is the next run's.
  EXPECT_EQ(Run_Period(dir, arguments).status, 0);
  Remove_Test_Dir(dir);
}

// Beyond any number a run of today could have, and across the pool's
// growth: every file tracked when the interrupt comes is removed, and only
// those.
TEST(RunList, EveryTrackedFileGoesOnAnInterrupt) {
  Test_Dir dir = Make_Test_Dir();
  constexpr int Count = 300, Untracked = 150;
  pid_t pid = fork();
  if (pid == 0) {
    Directory_Handle here;
    if (!Open_Directory(dir.path, here)) _exit(3);
    Stop_On_Interrupt();
    for (int k = 0; k < Count; ++k) {
      std::string entry = std::to_string(k);
      Track_New_Entry(k, here, entry);
      File_Handle file;
      if (!Create_Entry(here, entry, file) || !Close_Output_File(file)) _exit(3);
      // Held while the room for the rest is taken.
      if (k == 0) Reserve_Tracked_Files(Count / 2);
    }
    Untrack_New_File(Untracked);
    raise(SIGINT);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_EQ(Directory_Listing(dir), std::vector<std::string>{std::to_string(Untracked)});
  Remove_Test_Dir(dir);
}

}  // namespace
