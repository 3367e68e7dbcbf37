#include "period_states.h"

std::vector<User_Counts> Counts_Tonight(const Period_Board& board) {
  return board.counts;
}

bool Counts_Before(History& h, int64_t day, const std::vector<User_Counts>& tonight,
                   std::vector<User_Counts>& before, std::string& error) {
  return Counts_Before_Day(h, day, tonight, before, error);
}
