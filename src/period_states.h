// Each record's counts as a period table counts them: tonight's, and as
// the history held them at the end of the night before a given day. A
// period's activity is the difference of two of these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history_db.h"
#include "period_board.h"

// Each record's counts tonight, a later record of a name's too.
std::vector<User_Counts> Counts_Tonight(const Period_Board& board);

// Each record's counts at the end of the night before `day`, tonight's
// night already recorded: a name that changed on or after it has its state
// before, zeros when it was first seen then; any other name has tonight's
// counts. A later record of a name has zeros: it counts from 0. One walk of
// the history's snapshot and of the changes from `day` on.
bool Counts_Before(History& h, int64_t day, const std::vector<User_Counts>& tonight,
                   std::vector<User_Counts>& before, std::string& error);
