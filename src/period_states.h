// Each record's counts as a period table counts them: tonight's, and as
// the history held them at the end of the night before a given day. A
// period's activity is the difference of two of these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history_db.h"
#include "name_list.h"
#include "period_board.h"

// Each record's counts tonight, a later record of a name's too.
const std::vector<User_Counts>& Counts_Tonight(const Period_Board& board);

// Each record's counts at the end of the night before `day`, tonight's
// night already recorded: a name that changed on or after it has its state
// before, zeros when it was first seen then; any other name has tonight's
// counts. A later record of a name has zeros: it counts from 0. `names` and
// `order` are the board's, as Order_Names gives them. One walk of the
// changes from `day` on and of the names.
bool Counts_Before(History& h, int64_t day, const Period_Board& board, const Name_List& names,
                   const std::vector<int32_t>& order, std::vector<User_Counts>& before,
                   std::string& error);
