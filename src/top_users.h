// The three top users tables: most uploads, most downloads, most calls.
#pragma once

#include <cstdint>
#include <vector>

#include "bulletin_file.h"
#include "partition_sort.h"
#include "record_array.h"
#include "report_context.h"

// 0 when the first 20 characters of `Name` match an entry, ASCII case aside;
// -1 otherwise.
int Check_for_Exclusion(const char* Name, const char (&Exclude_Names)[5][25]);

// Every record ranked by one count: entry r starts as {count of r, r}, and
// the sort is carried out as far as the report needs.
struct Ranking {
  Record_Array<IntArray> Number;
  Lazy_Sort_Of<int32_t> sort;
};

Ranking Start_Ranking(Record_Array<IntArray> entries);

// Sorts the first `count` places of each ranking, the rankings side by side
// on their own threads. Throws std::bad_alloc when memory runs out.
void Sort_Rankings(Ranking* const (&rankings)[3], int32_t count);

// Shows the reading and ranking of every record, fetches the best-ranked
// users' fields and appends the table of the first TopUsersSize users not
// excluded.
void Top_Users(Users_Table table, Ranking& ranking, std::vector<SysRecord>& User,
               Report_Context& run, Bulletin_File& outfile);

void Top_Uploaders(Ranking& uploads, std::vector<SysRecord>& User, Report_Context& run,
                   Bulletin_File& outfile);
void Top_Downloaders(Ranking& downloads, std::vector<SysRecord>& User, Report_Context& run,
                     Bulletin_File& outfile);
void Top_Callers(Ranking& times_on, std::vector<SysRecord>& User, Report_Context& run,
                 Bulletin_File& outfile);
