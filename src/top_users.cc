#include "top_users.h"

#include <algorithm>

#include "tables.h"

namespace {

unsigned char Upper_Ascii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool Same_Start(const char* name, const char* entry) {
  for (int k = 0; k < 20; ++k) {
    auto a = static_cast<unsigned char>(name[k]);
    auto b = static_cast<unsigned char>(entry[k]);
    if (a == 0) return b == 0;
    if (Upper_Ascii(a) != Upper_Ascii(b)) return false;
  }
  return true;
}

const char* Calculating_Lead_In(Users_Table table) {
  switch (table) {
    case Users_Table::Uploaders:
      return "\rCalculating the Top %2d Uploaders.........    ";
    case Users_Table::Downloaders:
      return "\rCalculating the Top %2d Downloaders.......    ";
    case Users_Table::Callers:
      break;
  }
  return "\rCalculating Top %2d Callers...............    ";
}

}  // namespace

int Check_for_Exclusion(const char* Name, const char (&Exclude_Names)[5][25]) {
  for (const char* entry : Exclude_Names)
    if (Same_Start(Name, entry)) return 0;
  return -1;
}

void Top_Users(Users_Table table, const std::vector<int16_t>& counts, int32_t NumberOfUsers,
               std::vector<IntArray>& Number, std::vector<SysRecord>& User, Report_Context& run,
               Bulletin_File& outfile) {
  int TopUsersSize = run.config.TopUsersSize;

  Console_Write(run.console, "\nReading Users file........................   ");
  Progress_Phase reading = Start_Phase(NumberOfUsers - 1);
  for (int32_t i = 0; i < NumberOfUsers; ++i) Number[i] = IntArray{counts[i], i};
  Show_Progress_Steps(run.console, reading, 0, NumberOfUsers);

  Console_Printf(run.console, Calculating_Lead_In(table), TopUsersSize);
  // Five candidates beyond the table make up for excluded users; a small
  // file has fewer.
  int32_t count = std::clamp<int32_t>(TopUsersSize + 5, 0, NumberOfUsers);
  Lazy_Sort ranking = Start_Lazy_Sort(NumberOfUsers);
  Sort_Prefix(Number.data(), ranking, count, Value_Before);

  Progress_Phase fetching = Start_Phase(count - 1);
  for (int32_t k = 0; k < count; ++k) {
    Show_Progress(run.console, fetching, k);
    Read_User_Record(run.users, Number[k], table, User[k]);
  }

  Write_Users_Head(outfile, run.colors, table, TopUsersSize);
  // Each excluded candidate lets the scan reach one further; past the
  // fetched ones, more are ranked and read as they are needed.
  int32_t Maximum = TopUsersSize;
  SysRecord further{};
  for (int32_t k = 0; k < Maximum && k < NumberOfUsers; ++k) {
    SysRecord* candidate = &User[k];
    if (k >= count) {
      Sort_Prefix(Number.data(), ranking, k + 1, Value_Before);
      Read_User_Record(run.users, Number[k], table, further);
      candidate = &further;
    }
    if (Check_for_Exclusion(candidate->UserName, run.config.Exclude_Names) != 0)
      Write_User_Row(outfile, run.colors, table, *candidate);
    else
      ++Maximum;
  }
  Write_Users_Bottom(outfile, run.colors, table);
}

void Top_Uploaders(const std::vector<int16_t>& uploads, int32_t NumberOfUsers,
                   std::vector<IntArray>& Number, std::vector<SysRecord>& User,
                   Report_Context& run, Bulletin_File& outfile) {
  Top_Users(Users_Table::Uploaders, uploads, NumberOfUsers, Number, User, run, outfile);
}

void Top_Downloaders(const std::vector<int16_t>& downloads, int32_t NumberOfUsers,
                     std::vector<IntArray>& Number, std::vector<SysRecord>& User,
                     Report_Context& run, Bulletin_File& outfile) {
  Top_Users(Users_Table::Downloaders, downloads, NumberOfUsers, Number, User, run, outfile);
}

void Top_Callers(const std::vector<int16_t>& times_on, int32_t NumberOfUsers,
                 std::vector<IntArray>& Number, std::vector<SysRecord>& User,
                 Report_Context& run, Bulletin_File& outfile) {
  Top_Users(Users_Table::Callers, times_on, NumberOfUsers, Number, User, run, outfile);
}
