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
#include "top_cities.h"
#include "top_users.h"
#include "users_scan.h"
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

void Warn(const Run_Options& options, Run_Report& report, const std::vector<std::string>& found) {
  for (const std::string& w : found) {
    report.warnings.push_back(w);
    if (!options.check) Write_File(Standard_Error(), w.data(), w.size());
  }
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
              Run_Report& report, std::vector<Bulletin_File>& bulletins) {
  Clear_Screen(console);
  Console_Printf(console, "Bulletin Generator: SORVENTA.EXE v%s \n", Version_Text);

  Config& config = report.config;
  switch (Read_Config(console, config, !options.check)) {
    case Config_Result::Read:
      break;
    case Config_Result::Defaults:
      report.defaults = true;
      break;
    case Config_Result::Cannot_Create:
      return Stopped(console, report, std::string("Cannot create ") + Config_File_Name + "!\n");
    case Config_Result::Cannot_Open:
      return Stopped(console, report, Cannot_Open(Config_File_Name));
  }
  std::vector<std::string> mistakes = Config_Warnings(config);
  Warn(options, report, mistakes);
  if (options.strict && !options.check && !mistakes.empty())
    return Stopped(console, report, Strict_Stop);
  Color_Codes colors = Build_Color_Codes(config);
  report.colors = colors;

  Console_Write(console, "Opening User file....\n");
  Users_File users;
  if (!Open_Users_File(config.inputfilename, users))
    return Stopped(console, report, Cannot_Open(config.inputfilename));
  int32_t NumberOfUsers = users.NumberOfUsers;
  report.records = NumberOfUsers;
  std::vector<std::string> users_mistakes = Users_File_Warnings(config, users.length);
  Warn(options, report, users_mistakes);
  if (options.strict && !options.check && !users_mistakes.empty())
    return Stop(console, report, Strict_Stop, users, bulletins);

  std::vector<SysRecord> User;
  if (!Allocate_User(User, std::max<int32_t>(config.TopCitiesSize, config.TopUsersSize) + 5))
    return Stop(console, report, No_User_Memory, users, bulletins);
  Console_Printf(console, "\n%d users found.\n", NumberOfUsers);

  bool separate = Is_Separate_Mode(config.format);
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"}) {
    if (!separate && bulletins.size() == 1) break;
    Bulletin_File file;
    if (!Create_Bulletin(name, users.identity, bulletins, file, options.check))
      return Stop(console, report, std::string("Cannot create ") + name + "!\n", users, bulletins);
    Write_Bulletin_Header(file, colors, today);
    report.bulletins.push_back(file.place.target.path);
    bulletins.push_back(std::move(file));
  }
  auto outfile = [&](int k) -> Bulletin_File& { return bulletins[separate ? k : 0]; };

  if (options.check && !Count_Excluded(users, config.Exclude_Names, report.excluded_matches))
    return Stop(console, report, "Cannot read " + config.inputfilename + "!\n", users, bulletins);
  // No records means no city array: the cities report's allocation fails.
  if (NumberOfUsers == 0) return Stop(console, report, No_Memory, users, bulletins);
  Report_Context run{users, config, colors, console};
  // One read of the file serves all four reports; the rankings' entries
  // (the array each user report ranks) are read with the cities.
  Users_Scan scan;
  Report_Status status = Scan_Users_File(users, NumberOfUsers, Worker_Threads(NumberOfUsers), scan);
  Ranking uploads = Start_Ranking(std::move(scan.Uploads));
  Ranking downloads = Start_Ranking(std::move(scan.Downloads));
  Ranking times_on = Start_Ranking(std::move(scan.TimesOn));
  int32_t candidates = Candidate_Count(config.TopUsersSize, NumberOfUsers);
  if (status == Report_Status::Done) {
    Record_Array<HomeTown> TopCities2;
    status = Group_Cities(scan.cities, TopCities2);
    int64_t TotCalls = Tallied_Calls(scan.cities);
    scan.cities.clear();
    // Ranking the cities and sorting the rankings share nothing, and the
    // first runs on one core: on a board large enough for several threads,
    // the rankings are sorted beside it.
    bool sorted = true;
    auto part = [&](int k) {
      if (k == 0)
        status = Find_TopCities(TopCities2, TotCalls, NumberOfUsers, run, outfile(0));
      else
        sorted = Sort_Rankings({&uploads, &downloads, &times_on}, candidates);
    };
    if (status == Report_Status::Done) {
      if (Worker_Threads(NumberOfUsers) > 1) {
        Run_Workers(2, part);
      } else {
        part(0);
        part(1);
      }
      if (status == Report_Status::Done && !sorted) status = Report_Status::No_Memory;
    }
  }
  if (status == Report_Status::Done)
    status = Top_Uploaders(uploads, candidates, User, run, outfile(1));
  if (status == Report_Status::Done)
    status = Top_Downloaders(downloads, candidates, User, run, outfile(2));
  if (status == Report_Status::Done)
    status = Top_Callers(times_on, candidates, User, run, outfile(3));
  if (status == Report_Status::No_Memory) return Stop(console, report, No_Memory, users, bulletins);
  if (status == Report_Status::Cannot_Read)
    return Stop(console, report, "Cannot read " + config.inputfilename + "!\n", users, bulletins);

  Close_Users_File(users);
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

std::string Cannot_Open(const std::string& name) {
  return "Cannot open " + name + " or " + name + " not found!\n";
}

int Run_Quintaro(Console& console, const Bulletin_Date& today, const Run_Options& options,
                 Run_Report& report) {
  std::vector<Bulletin_File> bulletins;
  try {
    return Run_Steps(console, today, options, report, bulletins);
  } catch (const std::bad_alloc&) {
    // Any other allocation that fails (a line of text, a name) stops the
    // run as the arrays' do.
    Discard_Bulletins(bulletins);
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

int Run_Quintaro(Console& console, const Bulletin_Date& today) {
  Run_Report report;
  return Run_Quintaro(console, today, Run_Options{}, report);
}
