// The top users tables: the users with the most of one count.
#pragma once

#include <cstdint>
#include <vector>

#include "ranking.h"
#include "report_context.h"
#include "table_rows.h"

// 0 when the first 20 characters of `Name` match an entry, ASCII case aside;
// -1 otherwise.
int Check_for_Exclusion(const char* Name, const char (&Exclude_Names)[5][25]);
// How many records each excluded name leaves out of the users tables, for
// the check's summary (a misspelt name shows 0); false when the reading
// failed.
bool Count_Excluded(const Users_File& file, const char (&Exclude_Names)[5][25],
                    int64_t (&matches)[5]);

// Shows the reading and ranking of every record, fetches the `candidates`
// best-ranked users' fields (its ranking is sorted that far) and fills
// `rows` with the first TopUsersSize users not excluded, ranking further as
// excluded users make it reach further.
Report_Status Top_Users(Ranking& ranking, int32_t candidates, std::vector<SysRecord>& User,
                        Report_Context& run, Table_Rows& rows);
