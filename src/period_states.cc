/*
 * Serves a board's counts as they stand, or has Counts_Before_Day derive an earlier night's from
 * them.
 */
#include "period_states.h"

// Refers into `board` without a copy, so it must not outlive the board.
const std::vector<User_Counts>& Counts_Tonight(const Period_Board& board) {
  return board.counts;
}

bool Counts_Before(History& h, int64_t day, const Period_Board& board, const Name_List& names,
                   const std::vector<int32_t>& order, std::vector<User_Counts>& before,
                   std::string& error) {
  return Counts_Before_Day(h, day, names, order, board.counts, before, error);
}
