#include "period_states.h"

std::vector<User_Counts> Counts_Tonight(const Period_Board& board) {
  std::vector<User_Counts> tonight(static_cast<size_t>(board.records));
  for (int32_t r = 0; r < board.records; ++r)
    tonight[static_cast<size_t>(r)] = Record_Counts(board.Record(r));
  return tonight;
}

bool Counts_Before(History& h, int64_t day, const std::vector<Night_User>& users,
                   const std::vector<int32_t>& user_of, std::vector<User_Counts>& before,
                   std::string& error) {
  Baselines base;
  if (!Changed_Since(h, day, base, error)) return false;
  before.assign(user_of.size(), User_Counts{});
  for (size_t r = 0; r < user_of.size(); ++r) {
    int32_t u = user_of[r];
    if (u < 0) continue;
    const Night_User& user = users[static_cast<size_t>(u)];
    auto b = base.find(user.name);
    before[r] = b == base.end() ? user.counts : b->second;
  }
  return true;
}
