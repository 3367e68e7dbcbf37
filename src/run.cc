#include "run.h"

#include <algorithm>
#include <new>
#include <vector>

#include "board_scan.h"
#include "bulletin_file.h"
#include "colors.h"
#include "config.h"
#include "no_memory.h"
#include "ranking.h"
#include "run_files.h"
#include "run_steps.h"
#include "run_stop.h"
#include "top_cities.h"
#include "top_users.h"
#include "version.h"
#include "worker_threads.h"

namespace {

constexpr const char* No_User_Memory = "Insufficient main memory!";

// What the run's steps share, from the banner to the bulletins.
struct Lifetime_Run {
  Console& console;
  const Bulletin_Date& today;
  const Run_Options& options;
  Run_Report& report;
  Run_Held& held;
  // A check writes no file (not even the default QUINTARO.CFG) and keeps
  // its warnings for its summary.
  Step_Options steps{!options.check, options.check, options.strict && !options.check};
  Color_Codes colors{};
  std::vector<SysRecord> User{};  // the fetched candidates of each users table
  Board_Scan scan{};
  Tops tops{};
};

void Show_Banner(Lifetime_Run& r) {
  Clear_Screen(r.console);
  Console_Printf(r.console, "Bulletin Generator: SORVENTA.EXE v%s \n", Version_Text);
}

// QUINTARO.CFG, its colours and the tables' templates.
bool Read_Settings(Lifetime_Run& r, std::string& error) {
  Run_Report& report = r.report;
  if (!Read_Checked_Config(r.console, r.steps, report.config, report.defaults, report.warnings,
                           error))
    return false;
  r.colors = Build_Color_Codes(report.config);
  report.colors = r.colors;
  std::vector<Sysop_Template>& templates = r.held.files.templates;
  if (!Read_Checked_Templates(r.steps, r.options.outputs.templates, templates, nullptr,
                              report.warnings, error))
    return false;
  for (const Sysop_Template& t : templates)
    if (t.found) report.templates.push_back(t.file);
  return true;
}

bool Allocate_User(std::vector<SysRecord>& User, int32_t entries) {
  // An array of no entries counts as one that could not be had.
  if (entries <= 0) return false;
  try {
    User.assign(static_cast<size_t>(entries), SysRecord{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Open_Users(Lifetime_Run& r, std::string& error) {
  const Config& config = r.report.config;
  Users_File& users = r.held.users;
  bool opened = Open_Checked_Users(r.console, r.steps, config, users, r.report.warnings, error);
  if (Is_Open(users.file)) r.report.records = users.NumberOfUsers;
  if (!opened) return false;
  if (!Allocate_User(r.User, std::max<int32_t>(config.TopCitiesSize, config.TopUsersSize) + 5)) {
    error = No_User_Memory;
    return false;
  }
  Console_Printf(r.console, "\n%d users found.\n", users.NumberOfUsers);
  return true;
}

bool Create_Files(Lifetime_Run& r, std::string& error) {
  const Config& config = r.report.config;
  Run_Files& files = r.held.files;
  files.options = r.options.outputs;
  files.separate = Is_Separate_Mode(config.format);
  bool created = Create_Run_Files({"TOP"}, r.held.users.identity, r.options.check,
                                  Board_Files({config.inputfilename}), files, error);
  r.report.bulletins = File_Targets(files, true);
  r.report.outputs = File_Targets(files, false);
  return created;
}

// One read of the file serves all the reports: the rankings' entries (the
// array each user report ranks), the cities, and a check's count of the
// excluded names' records.
bool Read_Board(Lifetime_Run& r, std::string& error) {
  const Config& config = r.report.config;
  Board_Scan& scan = r.scan;
  scan.lifetime = true;
  if (r.options.check) scan.exclude = &config.Exclude_Names;
  if (!Scan_Board(r.held.users, config.inputfilename, scan, error)) return false;
  if (r.options.check) std::copy_n(scan.excluded, 5, r.report.excluded_matches);
  // No records means no city array: the cities report's allocation fails.
  if (r.held.users.NumberOfUsers == 0) {
    error = No_Memory;
    return false;
  }
  return true;
}

bool Rank_Tables(Lifetime_Run& r, std::string& error) {
  const Config& config = r.report.config;
  int32_t NumberOfUsers = r.held.users.NumberOfUsers;
  Report_Context run{r.held.users, config, r.colors, r.console};
  Tops& tops = r.tops;
  tops = Tops{r.today, NumberOfUsers};
  for (int k = 0; k < Ranking_Count; ++k) tops.tables.push_back(Table_Rows{k});
  Ranking rankings[Ranking_Count];
  std::vector<Ranking*> users_rankings;
  for (int k = 0; k < Ranking_Count; ++k) {
    if (Rankings[k].kind != Table_Kind::Users) continue;
    rankings[k] = Start_Ranking(std::move(r.scan.entries[k]));
    users_rankings.push_back(&rankings[k]);
  }
  int32_t candidates = Candidate_Count(config.TopUsersSize, NumberOfUsers);
  // The distinct cities in byte order: the order the ranking by calls
  // starts from.
  std::vector<City_Tally>& tallies = r.scan.tallies;
  Record_Array<HomeTown> TopCities2 = Distinct_Cities(tallies, Available_Cores());
  int64_t TotCalls = Tallied_Calls(tallies);
  tallies.clear();
  // Ranking the cities and sorting the rankings share nothing, and the
  // first runs on one core: on a board large enough for several threads,
  // the rankings are sorted beside it.
  bool ranked = true, sorted = true;
  std::string sort_error;
  auto part = [&](int k) {
    if (k == 0)
      ranked = Find_TopCities(TopCities2, TotCalls, NumberOfUsers, run, tops.tables[0], error);
    else
      sorted = Sort_Rankings(users_rankings, candidates, sort_error);
  };
  if (Worker_Threads(NumberOfUsers) > 1) {
    Run_Workers(2, part);
  } else {
    part(0);
    part(1);
  }
  if (!ranked) return false;
  if (!sorted) {
    error = sort_error;
    return false;
  }
  for (int k = 1; k < Ranking_Count; ++k)
    if (!Top_Users(rankings[k], candidates, r.User, run, tops.tables[static_cast<size_t>(k)],
                   error))
      return false;
  return true;
}

bool Write_Files(Lifetime_Run& r, std::string& error) {
  Close_Users_File(r.held.users);
  return Write_Run_Files({r.tops}, r.colors, r.held.files, error);
}

// The bulletins put in place: a bulletin that cannot be is said on the
// console and in the report, the others in place.
int Commit(Lifetime_Run& r) {
  std::string failed;
  if (!Commit_Bulletins(r.held.files.files, failed)) {
    r.report.stop_message = failed;
    Console_Write(r.console, failed);
    return Run_Stopped;
  }
  Console_Write(r.console, "\n\nWriting Reports to disk....   ");
  Console_Write(r.console, "\n\n");
  return Run_Complete;
}

int Run_Steps(Lifetime_Run& r) {
  Show_Banner(r);
  std::string error;
  if (!Read_Settings(r, error) || !Open_Users(r, error) || !Create_Files(r, error) ||
      !Read_Board(r, error) || !Rank_Tables(r, error) || !Write_Files(r, error))
    return Stop_Run(r.console, r.held, r.report.stop_message, error, Run_Stopped);
  return Commit(r);
}

}  // namespace

int Run_Quintaro(Console& console, const Bulletin_Date& today, const Run_Options& options,
                 Run_Report& report) {
  Run_Held held;
  try {
    Lifetime_Run run{console, today, options, report, held};
    return Run_Steps(run);
  } catch (const std::bad_alloc&) {
    // Any allocation that fails stops the run as the arrays' do.
    return Stop_Run(console, held, report.stop_message, No_Memory, Run_Stopped);
  }
}
