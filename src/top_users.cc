/*
 * Fills a users table from a ranking while passing over excluded names. Top_Users reads the best
 * `candidates` users into `User` first, then hands First_Not_Excluded a callback that serves those
 * and, past them, ranks and reads one more at a time. A record that cannot be read stops the work
 * with a message in `error`.
 */
#include "top_users.h"

#include "board_scan.h"
#include "user_record.h"

bool First_Not_Excluded(int32_t ranked, const char (&Exclude_Names)[5][25],
                        const Fetch_Candidate& fetch, Table_Rows& rows, std::string& error) {
  int32_t Maximum = rows.size;
  Candidate c;
  for (int32_t k = 0; k < Maximum && k < ranked; ++k) {
    if (!fetch(k, c, error)) return false;
    if (c.none) break;
    // Non-zero means the name is not excluded.
    if (Check_for_Exclusion(c.user.UserName, Exclude_Names) != 0) {
      rows.users.push_back(c.user);
      rows.records.push_back(c.record);
    } else {
      // With 10 rows wanted and two names excluded, the walk goes on to the twelfth candidate;
      // `ranked` still ends it when the users run out, leaving the table short.
      ++Maximum;
    }
  }
  return true;
}

bool Top_Users(Ranking& ranking, int32_t candidates, std::vector<SysRecord>& User,
               Report_Context& run, Table_Rows& rows, std::string& error) {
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
    if (!Read_User_Record(run.users, Number[k].Place, Number[k].Value, table, User[k])) {
      error = Cannot_Read(run.config.inputfilename);
      return false;
    }
  }

  // Past the fetched candidates, more are ranked and read again from the
  // file as they are needed.
  auto fetch = [&](int32_t k, Candidate& c, std::string& failed) {
    if (k >= candidates) {
      // Must come before Number[k] is used: places past the candidates are not settled until then.
      // `k` counts from 0, hence k + 1.
      Rank_Through(ranking, k + 1);
      if (!Read_User_Record(run.users, Number[k].Place, Number[k].Value, table, c.user)) {
        failed = Cannot_Read(run.config.inputfilename);
        return false;
      }
    } else {
      c.user = User[static_cast<size_t>(k)];
    }
    c.record = Number[k].Place;
    return true;
  };
  return First_Not_Excluded(NumberOfUsers, run.config.Exclude_Names, fetch, rows, error);
}
