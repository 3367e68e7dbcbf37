// The top users tables: the users with the most of one count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exclusion.h"
#include "ranking.h"
#include "report_context.h"
#include "table_rows.h"

// A ranking's candidate for a row: the user with its record, or `none`
// when the ranking has no more users to show.
struct Candidate {
  SysRecord user{};
  int32_t record = 0;
  bool none = false;
};
// Fetches the candidate ranked `k` (from 0): false with the stop's message
// in `error` when it cannot be read.
using Fetch_Candidate = std::function<bool(int32_t k, Candidate& c, std::string& error)>;

// Fills `rows` with the first `rows.size` of the `ranked` candidates whose
// names are not excluded, and their records: each excluded one lets the
// table reach one further.
bool First_Not_Excluded(int32_t ranked, const char (&Exclude_Names)[5][25],
                        const Fetch_Candidate& fetch, Table_Rows& rows, std::string& error);

// Shows the reading and ranking of every record, fetches the `candidates`
// best-ranked users' fields (its ranking is sorted that far) into `User`
// and fills `rows` with the first TopUsersSize users not excluded, ranking
// and reading further as excluded users make it reach further.
bool Top_Users(Ranking& ranking, int32_t candidates, std::vector<SysRecord>& User,
               Report_Context& run, Table_Rows& rows, std::string& error);
