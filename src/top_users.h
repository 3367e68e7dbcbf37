// The three top users tables: most uploads, most downloads, most calls.
#pragma once

#include <cstdint>
#include <vector>

#include "bulletin_file.h"
#include "ranking.h"
#include "report_context.h"

// 0 when the first 20 characters of `Name` match an entry, ASCII case aside;
// -1 otherwise.
int Check_for_Exclusion(const char* Name, const char (&Exclude_Names)[5][25]);
// How many records each excluded name leaves out of the users tables, for
// the check's summary (a misspelt name shows 0); false when the reading
// failed.
bool Count_Excluded(const Users_File& file, const char (&Exclude_Names)[5][25],
                    int64_t (&matches)[5]);

// Each shows the reading and ranking of every record, fetches the
// `candidates` best-ranked users' fields (its ranking is sorted that far) and
// appends the table of the first TopUsersSize users not excluded, ranking
// further as excluded users make it reach further.
Report_Status Top_Uploaders(Ranking& uploads, int32_t candidates, std::vector<SysRecord>& User,
                            Report_Context& run, Bulletin_File& outfile);
Report_Status Top_Downloaders(Ranking& downloads, int32_t candidates, std::vector<SysRecord>& User,
                              Report_Context& run, Bulletin_File& outfile);
Report_Status Top_Callers(Ranking& times_on, int32_t candidates, std::vector<SysRecord>& User,
                          Report_Context& run, Bulletin_File& outfile);
