#include "reference.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "colors.h"
#include "config.h"
#include "partition_sort.h"
#include "percent.h"
#include "platform.h"
#include "ranking.h"
#include "run.h"
#include "tables.h"
#include "test_dir.h"
#include "top_users.h"

namespace {

// Redirected, as the tests run it: an indicator text that repeats the one
// before it in its phase (the texts after one lead-in) is not written.
struct Ref_Console {
  std::string text;
  int last_percent = -1;
  void Add(const std::string& more) {
    text += more;
    last_percent = -1;
  }
  void Print(const char* format, int value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    Add(buffer);
  }
  void Show_Progress(int64_t counter, int64_t divisor) {
    int percent_complete = Progress_Percent(counter, divisor);
    if (percent_complete % 10 != 0 || percent_complete == last_percent) return;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%.3d%%", percent_complete);
    text += buffer;
    last_percent = percent_complete;
  }
};

struct Ref_File {
  std::FILE* infile;
  void Seek(int64_t position) { std::fseek(infile, position, SEEK_SET); }
  // Text read: stops after a copied line feed or at the end of the file.
  void Text(int limit, char* dest) {
    int n = 0;
    while (n < limit) {
      int c = std::fgetc(infile);
      if (c == EOF) break;
      dest[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    dest[n] = '\0';
  }
  uint8_t Byte() {
    int c = std::fgetc(infile);
    return c == EOF ? 0 : static_cast<uint8_t>(c);
  }
  int16_t Count() {
    unsigned low = Byte();
    unsigned high = Byte();
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
  }
};

// The partition scheme written out again, recursing into both sides.
template <typename T, typename Before>
void Ref_Sort(T* a, int32_t left, int32_t right, Before before) {
  while (left < right) {
    int32_t i = left, j = right;
    T x = a[(left + right) / 2];
    do {
      while (before(a[i], x)) i++;
      while (before(x, a[j])) j--;
      if (i <= j) {
        T TempStorage = a[i];
        a[i] = a[j];
        a[j] = TempStorage;
        i++;
        j--;
      }
    } while (i <= j);
    // Recurse into the smaller side to bound the depth; the order of the two
    // sides does not matter.
    if (j - left < right - i) {
      if (left < j) Ref_Sort(a, left, j, before);
      left = i;
    } else {
      if (i < right) Ref_Sort(a, i, right, before);
      right = j;
    }
  }
}

// Byte order, capitals before small letters, a prefix before its extensions.
struct CityState_Before {
  bool operator()(const HomeTown& p, const HomeTown& q) const {
    return std::strncmp(p.CityState, q.CityState, 24) < 0;
  }
};

struct Ref_Run {
  Ref_File users;
  Ref_Console& console;
  const Config& config;
  const Color_Codes& colors;
};

void Find_TopCities(Ref_Run& run, int32_t NumberOfUsers, std::string& outfile) {
  std::vector<HomeTown> TopCities(NumberOfUsers);
  for (int32_t x = 0; x < NumberOfUsers; ++x) {
    run.users.Seek(static_cast<int64_t>(x) * 400 + 25);
    run.users.Text(24, TopCities[x].CityState);
    run.users.Seek(static_cast<int64_t>(x) * 400 + 108);
    TopCities[x].Calls = run.users.Count();
  }
  Ref_Sort(TopCities.data(), 0, NumberOfUsers - 1, CityState_Before{});
  int32_t NumberOfCities = 1;
  for (int32_t k = 1; k < NumberOfUsers; ++k)
    if (std::strcmp(TopCities[k].CityState, TopCities[k - 1].CityState) != 0) ++NumberOfCities;
  std::vector<HomeTown> TopCities2(NumberOfCities);
  std::strcpy(TopCities2[0].CityState, TopCities[0].CityState);
  TopCities2[0].Callers = 1;
  TopCities2[0].Calls = TopCities[0].Calls;
  int32_t TopCitiesIndex = 0;
  run.console.Print("\nCalculating the Top %2d Cities............    ", run.config.TopCitiesSize);
  for (int32_t counter = 0; counter < NumberOfUsers; ++counter) {
    run.console.Show_Progress(counter, NumberOfUsers - 1);
    if (counter + 1 < NumberOfUsers) {
      if (std::strcmp(TopCities[counter].CityState, TopCities[counter + 1].CityState) != 0) {
        ++TopCitiesIndex;
        std::strcpy(TopCities2[TopCitiesIndex].CityState, TopCities[counter + 1].CityState);
        TopCities2[TopCitiesIndex].Callers = 1;
        TopCities2[TopCitiesIndex].Calls = TopCities[counter + 1].Calls;
      } else {
        TopCities2[TopCitiesIndex].Callers += 1;
        TopCities2[TopCitiesIndex].Calls += TopCities[counter + 1].Calls;
      }
    }
  }
  Ref_Sort(TopCities2.data(), 0, NumberOfCities - 1, Calls_Before{});
  int64_t TotCalls = 0;
  for (const HomeTown& h : TopCities2) TotCalls += h.Calls;
  Table_Rows table{0, run.config.TopCitiesSize};
  for (int32_t counter = 0; counter < run.config.TopCitiesSize && counter < NumberOfCities;
       ++counter) {
    const HomeTown& e = TopCities2[counter];
    table.cities.push_back(City_Row{e, Share_Percent(e.Calls, TotCalls)});
  }
  outfile += Bulletin_Table(run.colors, table);
}

// Tables 1 to 3: uploaders, downloaders, callers.
void Ref_Read_User_Record(Ref_Run& run, const IntArray& e, int table, SysRecord& d) {
  int64_t r = e.Place;
  run.users.Seek(r * 400);
  run.users.Text(25, d.UserName);
  run.users.Text(24, d.CityState);
  run.users.Seek(r * 400 + 87);
  run.users.Text(6, d.LastOnDate);
  run.users.Seek(r * 400 + 107);
  d.SecLevel = run.users.Byte();
  d.Count = static_cast<int16_t>(e.Value);
  if (table == 2) {
    run.users.Seek(r * 400 + 113);
    d.Count = run.users.Count();
  }
}

void Top_Users(Ref_Run& run, int table, int offset, const char* lead_in, int32_t NumberOfUsers,
               std::vector<IntArray>& Number, std::vector<SysRecord>& User, std::string& outfile) {
  int TopUsersSize = run.config.TopUsersSize;
  run.console.Add("\nReading Users file........................   ");
  for (int32_t i = 0; i < NumberOfUsers; ++i) {
    run.console.Show_Progress(i, NumberOfUsers - 1);
    run.users.Seek(static_cast<int64_t>(i) * 400 + offset);
    Number[i].Value = run.users.Count();
    Number[i].Place = i;
  }
  run.console.Print(lead_in, TopUsersSize);
  Ref_Sort(Number.data(), 0, NumberOfUsers - 1, Value_Before{});
  int32_t count = std::max(0, std::min(TopUsersSize + 5, NumberOfUsers));
  for (int32_t k = 0; k < count; ++k) {
    run.console.Show_Progress(k, count - 1);
    Ref_Read_User_Record(run, Number[k], table, User[k]);
  }
  Table_Rows rows{table, TopUsersSize};
  int32_t Maximum = TopUsersSize;
  for (int32_t k = 0; k < Maximum && k < NumberOfUsers; ++k) {
    SysRecord further{};
    SysRecord& u = k < count ? User[k] : further;
    if (k >= count) Ref_Read_User_Record(run, Number[k], table, u);
    if (Check_for_Exclusion(u.UserName, run.config.Exclude_Names) != 0)
      rows.users.push_back(u);
    else
      Maximum = Maximum + 1;
  }
  outfile += Bulletin_Table(run.colors, rows);
}

}  // namespace

Reference_Result Reference_Run(const std::string& dir) {
  Reference_Result result{Run_Stopped, {}};
  Ref_Console console;
  console.text = "Bulletin Generator: SORVENTA.EXE v1.4 \n";
  Config config;
  Parse_Config(Read_File(dir + "/QUINTARO.CFG"), config);
  Color_Codes colors = Build_Color_Codes(config);
  console.Add("Opening User file....\n");
  std::string path = config.inputfilename.starts_with('/') ? config.inputfilename
                                                           : dir + "/" + config.inputfilename;
  std::FILE* infile = std::fopen(path.c_str(), "rb");
  if (!infile) {
    console.Add("Cannot open " + config.inputfilename + " or " + config.inputfilename +
                " not found!\n");
    result.console = console.text;
    return result;
  }
  std::fseek(infile, 0, SEEK_END);
  int32_t NumberOfUsers = static_cast<int32_t>(std::ftell(infile) / 400);
  int32_t user_entries = std::max<int32_t>(config.TopCitiesSize, config.TopUsersSize) + 5;
  if (user_entries <= 0) {
    console.Add("Insufficient main memory!");
    std::fclose(infile);
    result.console = console.text;
    return result;
  }
  std::vector<SysRecord> User(user_entries);
  console.Print("\n%d users found.\n", NumberOfUsers);
  bool separate =
      config.format.size() >= 8 && strncasecmp(config.format.c_str(), "SEPARATE", 8) == 0;
  Local_Date date = Today();
  Bulletin_Date today{date.month, date.day, date.year};
  std::vector<std::string> files(separate ? 4 : 1);
  for (size_t k = 0; k < files.size(); ++k) {
    // The users file is never written: a bulletin of its name cannot be made.
    std::string name = dir + "/TOP" + std::to_string(k + 1);
    std::error_code ignored;
    if (std::filesystem::equivalent(path, name, ignored)) {
      console.Add("Cannot create TOP" + std::to_string(k + 1) + "!\n");
      std::fclose(infile);
      result.console = console.text;
      return result;
    }
    files[k] = Bulletin_Header(colors, today, false);
  }
  auto outfile = [&](int k) -> std::string& { return files[separate ? k : 0]; };
  Ref_Run run{Ref_File{infile}, console, config, colors};
  if (NumberOfUsers == 0) {
    console.Add("Insufficient Main Memory!");
  } else {
    Find_TopCities(run, NumberOfUsers, outfile(0));
    std::vector<IntArray> Number(NumberOfUsers);
    Top_Users(run, 1, 111, "\rCalculating the Top %2d Uploaders.........    ", NumberOfUsers,
              Number, User, outfile(1));
    Top_Users(run, 2, 113, "\rCalculating the Top %2d Downloaders.......    ", NumberOfUsers,
              Number, User, outfile(2));
    Top_Users(run, 3, 108, "\rCalculating Top %2d Callers...............    ", NumberOfUsers,
              Number, User, outfile(3));
    console.Add("\n\nWriting Reports to disk....   \n\n");
    result.status = Run_Complete;
  }
  std::fclose(infile);
  // A stopped run leaves every bulletin as it was.
  if (result.status == Run_Complete)
    for (size_t k = 0; k < files.size(); ++k)
      Write_File(dir + "/TOP" + std::to_string(k + 1), files[k]);
  result.console = console.text;
  return result;
}

Both_Runs Run_Both(const Test_Dir& fast, const Test_Dir& reference,
                   const std::function<void(const Test_Dir&)>& set_up) {
  Both_Runs both{{}, {Run_Stopped, {}}};
  for (std::string date; date != Today_Text();) {
    date = Today_Text();
    set_up(fast);
    set_up(reference);
    both.program = Run_Program(fast);
    both.reference = Reference_Run(reference.path);
  }
  return both;
}
