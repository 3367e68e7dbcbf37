#include "top_users.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "ascii.h"
#include "tables.h"

namespace {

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

bool Count_Excluded(const Users_File& file, const char (&Exclude_Names)[5][25],
                    int64_t (&matches)[5]) {
  std::fill(std::begin(matches), std::end(matches), 0);
  std::vector<uint8_t> buffer(static_cast<size_t>(Records_Per_Read) * UserRecordSize);
  for (int32_t from = 0; from < file.NumberOfUsers; from += Records_Per_Read) {
    int count = std::min(Records_Per_Read, file.NumberOfUsers - from);
    int got = Read_At(file, static_cast<int64_t>(from) * UserRecordSize, buffer.data(),
                      count * UserRecordSize);
    if (got < 0) return false;
    for (int i = 0; i < count; ++i) {
      RecordBytes record{buffer.data() + static_cast<size_t>(i) * UserRecordSize,
                         std::clamp(got - i * UserRecordSize, 0, UserRecordSize)};
      char name[NameLimit + 1];
      Read_Text(record, NameOffset, NameLimit, name);
      for (int k = 0; k < 5; ++k)
        if (Same_Start(name, Exclude_Names[k])) ++matches[k];
    }
  }
  return true;
}

namespace {

Report_Status Top_Users(Users_Table table, Ranking& ranking, int32_t candidates,
                        std::vector<SysRecord>& User, Report_Context& run, Bulletin_File& outfile) {
  int TopUsersSize = run.config.TopUsersSize;
  int32_t NumberOfUsers = static_cast<int32_t>(ranking.Number.size);
  IntArray* Number = ranking.Number.data;

  Console_Write(run.console, "\nReading Users file........................   ");
  Progress_Phase reading = Start_Phase(NumberOfUsers - 1);
  Show_Progress_Steps(run.console, reading, 0, NumberOfUsers);

  Console_Printf(run.console, Calculating_Lead_In(table), TopUsersSize);
  Progress_Phase fetching = Start_Phase(candidates - 1);
  for (int32_t k = 0; k < candidates; ++k) {
    Show_Progress(run.console, fetching, k);
    if (!Read_User_Record(run.users, Number[k].Place, Number[k].Value, table, User[k]))
      return Report_Status::Cannot_Read;
  }

  Write_Users_Head(outfile, run.colors, table, TopUsersSize);
  // Each excluded candidate lets the scan reach one further; past the
  // fetched ones, more are ranked and read as they are needed.
  int32_t Maximum = TopUsersSize;
  SysRecord further{};
  for (int32_t k = 0; k < Maximum && k < NumberOfUsers; ++k) {
    SysRecord* candidate = &User[k];
    if (k >= candidates) {
      try {
        Rank_Through(ranking, k + 1);
      } catch (const std::bad_alloc&) {
        return Report_Status::No_Memory;
      }
      if (!Read_User_Record(run.users, Number[k].Place, Number[k].Value, table, further))
        return Report_Status::Cannot_Read;
      candidate = &further;
    }
    if (Check_for_Exclusion(candidate->UserName, run.config.Exclude_Names) != 0)
      Write_User_Row(outfile, run.colors, table, *candidate);
    else
      ++Maximum;
  }
  Write_Users_Bottom(outfile, run.colors, table);
  return Report_Status::Done;
}

}  // namespace

Report_Status Top_Uploaders(Ranking& uploads, int32_t candidates, std::vector<SysRecord>& User,
                            Report_Context& run, Bulletin_File& outfile) {
  return Top_Users(Users_Table::Uploaders, uploads, candidates, User, run, outfile);
}

Report_Status Top_Downloaders(Ranking& downloads, int32_t candidates, std::vector<SysRecord>& User,
                              Report_Context& run, Bulletin_File& outfile) {
  return Top_Users(Users_Table::Downloaders, downloads, candidates, User, run, outfile);
}

Report_Status Top_Callers(Ranking& times_on, int32_t candidates, std::vector<SysRecord>& User,
                          Report_Context& run, Bulletin_File& outfile) {
  return Top_Users(Users_Table::Callers, times_on, candidates, User, run, outfile);
}
