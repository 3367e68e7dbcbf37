#include "top_users.h"

#include <algorithm>
#include <iterator>

#include "ascii.h"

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

Report_Status Top_Users(Ranking& ranking, int32_t candidates, std::vector<SysRecord>& User,
                        Report_Context& run, Table_Rows& rows) {
  const Ranking_Def& table = rows.Def();
  int TopUsersSize = run.config.TopUsersSize;
  rows.size = TopUsersSize;
  int32_t NumberOfUsers = static_cast<int32_t>(ranking.Number.size);
  IntArray* Number = ranking.Number.data;

  Console_Write(run.console, "\nReading Users file........................   ");
  Progress_Phase reading = Start_Phase(NumberOfUsers - 1);
  Show_Progress_Steps(run.console, reading, 0, NumberOfUsers);

  Console_Printf(run.console, Lead_In(table, false).c_str(), TopUsersSize);
  Progress_Phase fetching = Start_Phase(candidates - 1);
  for (int32_t k = 0; k < candidates; ++k) {
    Show_Progress(run.console, fetching, k);
    if (!Read_User_Record(run.users, Number[k].Place, Number[k].Value, table, User[k]))
      return Report_Status::Cannot_Read;
  }

  // Each excluded candidate lets the scan reach one further; past the
  // fetched ones, more are ranked and read as they are needed.
  int32_t Maximum = TopUsersSize;
  SysRecord further{};
  for (int32_t k = 0; k < Maximum && k < NumberOfUsers; ++k) {
    SysRecord* candidate = &User[k];
    if (k >= candidates) {
      Rank_Through(ranking, k + 1);
      if (!Read_User_Record(run.users, Number[k].Place, Number[k].Value, table, further))
        return Report_Status::Cannot_Read;
      candidate = &further;
    }
    if (Check_for_Exclusion(candidate->UserName, run.config.Exclude_Names) != 0)
      rows.users.push_back(*candidate);
    else
      ++Maximum;
  }
  return Report_Status::Done;
}
