#include "run.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "bulletin_file.h"
#include "colors.h"
#include "config.h"
#include "config_check.h"
#include "ranking.h"
#include "run_files.h"
#include "run_steps.h"
#include "top_cities.h"
#include "top_users.h"
#include "users_scan.h"
#include "version.h"
#include "worker_threads.h"

namespace {

// The message of a stop, on the console and in the report.
int Stopped(Console& console, Run_Report& report, const std::string& message) {
  Console_Write(console, message);
  report.stop_message = message;
  return Run_Stopped;
}

// Every stop after the users file is open: its message, and every bulletin
// left as it was.
int Stop(Console& console, Run_Report& report, const std::string& message, Users_File& users,
         std::vector<Bulletin_File>& bulletins) {
  Close_Users_File(users);
  Discard_Bulletins(bulletins);
  return Stopped(console, report, message);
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

constexpr const char* No_User_Memory = "Insufficient main memory!";

int Run_Steps(Console& console, const Bulletin_Date& today, const Run_Options& options,
              Run_Report& report, Run_Files& files) {
  std::vector<Bulletin_File>& bulletins = files.files;
  Clear_Screen(console);
  Console_Printf(console, "Bulletin Generator: SORVENTA.EXE v%s \n", Version_Text);

  Config& config = report.config;
  // A check writes no file (not even the default QUINTARO.CFG) and keeps
  // its warnings for its summary.
  Step_Options steps{!options.check, options.check, options.strict && !options.check};
  std::string stop;
  if (!Read_Checked_Config(console, steps, config, report.defaults, report.warnings, stop))
    return Stopped(console, report, stop);
  Color_Codes colors = Build_Color_Codes(config);
  report.colors = colors;
  if (!Read_Checked_Templates(steps, options.outputs.templates, files.templates, report.warnings,
                              stop))
    return Stopped(console, report, stop);
  for (const Sysop_Template& t : files.templates)
    if (t.found) report.templates.push_back(t.file);

  Users_File users;
  bool opened = Open_Checked_Users(console, steps, config, users, report.warnings, stop);
  if (!opened && !Is_Open(users.file)) return Stopped(console, report, stop);
  int32_t NumberOfUsers = users.NumberOfUsers;
  report.records = NumberOfUsers;
  if (!opened) return Stop(console, report, stop, users, bulletins);

  std::vector<SysRecord> User;
  if (!Allocate_User(User, std::max<int32_t>(config.TopCitiesSize, config.TopUsersSize) + 5))
    return Stop(console, report, No_User_Memory, users, bulletins);
  Console_Printf(console, "\n%d users found.\n", NumberOfUsers);

  files.options = options.outputs;
  files.separate = Is_Separate_Mode(config.format);
  std::string failed_name;
  bool created = Create_Run_Files({"TOP"}, users.identity, options.check,
                                  Board_Files({config.inputfilename}), files, failed_name);
  report.bulletins = File_Targets(files, true);
  report.outputs = File_Targets(files, false);
  if (!created)
    return Stop(console, report, "Cannot create " + failed_name + "!\n", users, bulletins);

  if (options.check && !Count_Excluded(users, config.Exclude_Names, report.excluded_matches))
    return Stop(console, report, "Cannot read " + config.inputfilename + "!\n", users, bulletins);
  // No records means no city array: the cities report's allocation fails.
  if (NumberOfUsers == 0) return Stop(console, report, No_Memory, users, bulletins);
  Report_Context run{users, config, colors, console};
  Tops tops{today, NumberOfUsers};
  for (int k = 0; k < Ranking_Count; ++k) tops.tables.push_back(Table_Rows{k});
  // One read of the file serves all the reports; the rankings' entries
  // (the array each user report ranks) are read with the cities.
  Users_Scan scan;
  Report_Status status = Scan_Users_File(users, NumberOfUsers, Worker_Threads(NumberOfUsers), scan);
  Ranking rankings[Ranking_Count];
  std::vector<Ranking*> users_rankings;
  for (int k = 0; k < Ranking_Count; ++k) {
    if (Rankings[k].kind != Table_Kind::Users) continue;
    rankings[k] = Start_Ranking(std::move(scan.counts[k]));
    users_rankings.push_back(&rankings[k]);
  }
  int32_t candidates = Candidate_Count(config.TopUsersSize, NumberOfUsers);
  if (status == Report_Status::Done) {
    // The distinct cities in byte order: the order the ranking by calls
    // starts from.
    Record_Array<HomeTown> TopCities2 = Distinct_Cities(scan.cities, Available_Cores());
    int64_t TotCalls = Tallied_Calls(scan.cities);
    scan.cities.clear();
    // Ranking the cities and sorting the rankings share nothing, and the
    // first runs on one core: on a board large enough for several threads,
    // the rankings are sorted beside it.
    bool sorted = true;
    auto part = [&](int k) {
      if (k == 0)
        status = Find_TopCities(TopCities2, TotCalls, NumberOfUsers, run, tops.tables[0]);
      else
        sorted = Sort_Rankings(users_rankings, candidates);
    };
    if (Worker_Threads(NumberOfUsers) > 1) {
      Run_Workers(2, part);
    } else {
      part(0);
      part(1);
    }
    if (status == Report_Status::Done && !sorted) status = Report_Status::No_Memory;
  }
  for (int k = 1; k < Ranking_Count && status == Report_Status::Done; ++k)
    status = Top_Users(rankings[k], candidates, User, run, tops.tables[static_cast<size_t>(k)]);
  if (status == Report_Status::No_Memory) return Stop(console, report, No_Memory, users, bulletins);
  if (status == Report_Status::Cannot_Read)
    return Stop(console, report, "Cannot read " + config.inputfilename + "!\n", users, bulletins);

  Close_Users_File(users);
  if (!Write_Run_Files({tops}, colors, files, stop))
    return Stop(console, report, stop, users, bulletins);
  std::vector<std::string> failed = Commit_Bulletins(bulletins);
  for (const std::string& line : failed) {
    report.stop_message += line;
    Console_Write(console, line);
  }
  if (!failed.empty()) return Run_Stopped;
  Console_Write(console, "\n\nWriting Reports to disk....   ");
  Console_Write(console, "\n\n");
  return Run_Complete;
}

}  // namespace

int Run_Quintaro(Console& console, const Bulletin_Date& today, const Run_Options& options,
                 Run_Report& report) {
  Run_Files files;
  try {
    return Run_Steps(console, today, options, report, files);
  } catch (const std::bad_alloc&) {
    // Any allocation that fails stops the run as the arrays' do.
    Discard_Bulletins(files.files);
    report.stop_message = No_Memory;
    try {
      Console_Write(console, No_Memory);
    } catch (const std::bad_alloc&) {
      Flush_Console(console);
      Write_File(console.out, No_Memory, std::strlen(No_Memory));
    }
    return Run_Stopped;
  }
}
