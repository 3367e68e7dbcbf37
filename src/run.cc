#include "run.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <vector>

#include "bulletin_file.h"
#include "colors.h"
#include "config.h"
#include "top_cities.h"
#include "top_users.h"
#include "users_scan.h"
#include "worker_threads.h"

namespace {

// Closes the bulletins in order and names every one that lost output.
bool Close_Bulletins(Console& console, std::vector<Bulletin_File>& bulletins) {
  std::vector<std::string> failed;
  for (Bulletin_File& file : bulletins)
    if (!Close_Bulletin(file)) failed.push_back(file.name);
  for (const std::string& name : failed)
    Console_Printf(console, "Cannot write %s!\n", name.c_str());
  return failed.empty();
}

int Stop(Console& console, Users_File& users, std::vector<Bulletin_File>& bulletins) {
  Close_Users_File(users);
  Close_Bulletins(console, bulletins);
  return Run_Stopped;
}

}  // namespace

Bulletin_Date Read_Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Bulletin_Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

int Run_Quintaro(Console& console, const Bulletin_Date& today) {
  Clear_Screen(console);
  Console_Printf(console, "Bulletin Generator: SORVENTA.EXE v%s \n", Version_Text);

  Config config;
  switch (Read_Config(console, config)) {
    case Config_Result::Read:
      break;
    case Config_Result::Cannot_Create:
      Console_Printf(console, "Cannot create %s!\n", Config_File_Name);
      return Run_Stopped;
    case Config_Result::Cannot_Reopen:
      Console_Printf(console, "Cannot open %s or %s not found!\n", Config_File_Name,
                     Config_File_Name);
      return Run_Stopped;
  }
  Color_Codes colors = Build_Color_Codes(config);

  Console_Write(console, "Opening User file....\n");
  Users_File users;
  if (!Open_Users_File(config.inputfilename, users)) {
    Console_Printf(console, "Cannot open %s or %s not found!\n", config.inputfilename.c_str(),
                   config.inputfilename.c_str());
    return Run_Stopped;
  }
  int32_t NumberOfUsers = users.NumberOfUsers;
  std::vector<Bulletin_File> bulletins;

  int32_t user_entries = std::max<int32_t>(config.TopCitiesSize, config.TopUsersSize) + 5;
  std::vector<SysRecord> User;
  try {
    if (user_entries <= 0) throw std::bad_alloc();
    User.assign(user_entries, SysRecord{});
  } catch (const std::bad_alloc&) {
    Console_Write(console, "Insufficient main memory!");
    return Stop(console, users, bulletins);
  }
  Console_Printf(console, "\n%d users found.\n", NumberOfUsers);

  bool separate = Is_Separate_Mode(config.format);
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"}) {
    if (!separate && bulletins.size() == 1) break;
    bulletins.emplace_back();
    if (!Create_Bulletin(name, bulletins.back())) {
      bulletins.pop_back();
      Console_Printf(console, "Cannot create %s!\n", name);
      return Stop(console, users, bulletins);
    }
    // A bulletin that is the users file itself is emptied now, as opening
    // it has always done, so that the reading finds it as it always has.
    Bulletin_File& file = bulletins.back();
    if (file.device == users.device && file.inode == users.inode) Empty_Bulletin(file);
    Write_Bulletin_Header(file, colors, today);
  }
  auto outfile = [&](int k) -> Bulletin_File& { return bulletins[separate ? k : 0]; };

  Report_Context run{users, config, colors, console};
  // One read of the file serves all four reports; the rankings' entries
  // (the array each user report ranks) are read with the cities.
  Users_Scan scan;
  Ranking uploads, downloads, times_on;
  try {
    // No records means no city array: the cities report's allocation fails.
    if (NumberOfUsers == 0) throw std::bad_alloc();
    Scan_Users_File(users, NumberOfUsers, Worker_Threads(NumberOfUsers), scan);
    Find_TopCities(scan.cities, NumberOfUsers, run, outfile(0));
    scan.cities = City_Tally{};
    uploads = Start_Ranking(std::move(scan.Uploads));
    downloads = Start_Ranking(std::move(scan.Downloads));
    times_on = Start_Ranking(std::move(scan.TimesOn));
    int32_t candidates = std::clamp<int32_t>(config.TopUsersSize + 5, 0, NumberOfUsers);
    Sort_Rankings({&uploads, &downloads, &times_on}, candidates);
  } catch (const std::bad_alloc&) {
    Console_Write(console, "Insufficient Main Memory!");
    return Stop(console, users, bulletins);
  }
  Top_Uploaders(uploads, User, run, outfile(1));
  Top_Downloaders(downloads, User, run, outfile(2));
  Top_Callers(times_on, User, run, outfile(3));

  Close_Users_File(users);
  if (!Close_Bulletins(console, bulletins)) return Run_Stopped;
  Console_Write(console, "\n\nWriting Reports to disk....   ");
  Console_Write(console, "\n\n");
  return Run_Complete;
}
