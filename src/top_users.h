// The three top users tables: most uploads, most downloads, most calls.
#pragma once

#include <cstdint>
#include <vector>

#include "bulletin_file.h"
#include "report_context.h"

// 0 when the first 20 characters of `Name` match an entry, ASCII case aside;
// -1 otherwise.
int Check_for_Exclusion(const char* Name, const char (&Exclude_Names)[5][25]);

// Ranks every record by `counts`, fetches the best-ranked users' fields and
// appends the table of the first TopUsersSize users not excluded.
void Top_Users(Users_Table table, const std::vector<int16_t>& counts, int32_t NumberOfUsers,
               std::vector<IntArray>& Number, std::vector<SysRecord>& User, Report_Context& run,
               Bulletin_File& outfile);

void Top_Uploaders(const std::vector<int16_t>& uploads, int32_t NumberOfUsers,
                   std::vector<IntArray>& Number, std::vector<SysRecord>& User,
                   Report_Context& run, Bulletin_File& outfile);
void Top_Downloaders(const std::vector<int16_t>& downloads, int32_t NumberOfUsers,
                     std::vector<IntArray>& Number, std::vector<SysRecord>& User,
                     Report_Context& run, Bulletin_File& outfile);
void Top_Callers(const std::vector<int16_t>& times_on, int32_t NumberOfUsers,
                 std::vector<IntArray>& Number, std::vector<SysRecord>& User,
                 Report_Context& run, Bulletin_File& outfile);
