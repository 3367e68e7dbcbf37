#include "top_users.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "ascii.h"
#include "tables.h"
#include "worker_threads.h"

namespace {

unsigned char Upper_Ascii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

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

Ranking Start_Ranking(Record_Array<IntArray> entries) {
  Ranking r;
  r.sort = Start_Lazy_Sort<int32_t>(static_cast<int32_t>(entries.size));
  r.Number = std::move(entries);
  return r;
}

void Sort_Rankings(Ranking* const (&rankings)[3], int32_t count) {
  std::atomic<bool> out_of_memory{false};
  auto sort = [&](Ranking* r) {
    try {
      Sort_Prefix(r->Number.data, r->sort, count, Value_Before{});
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  };
  // Each ranking on a thread of its own where there is more than one core;
  // this thread waits (as the reading's does).
  int threads = Worker_Threads(static_cast<int64_t>(rankings[0]->Number.size));
  std::thread helpers[3];
  for (int k = 0; k < 3; ++k) {
    if (threads > 1) {
      try {
        helpers[k] = std::thread(sort, rankings[k]);
        continue;
      } catch (const std::system_error&) {
        // No thread to be had: this one sorts it.
      }
    }
    sort(rankings[k]);
  }
  for (std::thread& h : helpers)
    if (h.joinable()) h.join();
  if (out_of_memory) throw std::bad_alloc();
}

void Top_Users(Users_Table table, Ranking& ranking, std::vector<SysRecord>& User,
               Report_Context& run, Bulletin_File& outfile) {
  int TopUsersSize = run.config.TopUsersSize;
  int32_t NumberOfUsers = static_cast<int32_t>(ranking.Number.size);
  IntArray* Number = ranking.Number.data;

  Console_Write(run.console, "\nReading Users file........................   ");
  Progress_Phase reading = Start_Phase(NumberOfUsers - 1);
  Show_Progress_Steps(run.console, reading, 0, NumberOfUsers);

  Console_Printf(run.console, Calculating_Lead_In(table), TopUsersSize);
  // Five candidates beyond the table make up for excluded users; a small
  // file has fewer.
  int32_t count = std::clamp<int32_t>(TopUsersSize + 5, 0, NumberOfUsers);
  Sort_Prefix(Number, ranking.sort, count, Value_Before{});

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
      Sort_Prefix(Number, ranking.sort, k + 1, Value_Before{});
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

void Top_Uploaders(Ranking& uploads, std::vector<SysRecord>& User, Report_Context& run,
                   Bulletin_File& outfile) {
  Top_Users(Users_Table::Uploaders, uploads, User, run, outfile);
}

void Top_Downloaders(Ranking& downloads, std::vector<SysRecord>& User, Report_Context& run,
                     Bulletin_File& outfile) {
  Top_Users(Users_Table::Downloaders, downloads, User, run, outfile);
}

void Top_Callers(Ranking& times_on, std::vector<SysRecord>& User, Report_Context& run,
                 Bulletin_File& outfile) {
  Top_Users(Users_Table::Callers, times_on, User, run, outfile);
}
