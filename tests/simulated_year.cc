/*
 * Plays a board's users forward a night at a time and works out what changed between two nights.
 * Live_Night alters the board in place and draws from the caller's generator and id counter, so
 * the same seed, board and order of nights give the same year. State_Of copies names, counts and
 * cities out of the board, so later nights leave an earlier state as it was, and Activity compares
 * two such sets of counts.
 */
#include "simulated_year.h"

#include <algorithm>

Counts Of(const Fixture_User& u) {
  return Counts{u.times_on, u.uploads, u.downloads};
}

Night_State State_Of(const Board& board) {
  Night_State state;
  // emplace leaves an entry already there alone, so the first record of a repeated name is the one
  // stored.
  for (const Fixture_User& u : board) state.emplace(u.name, Stored{Of(u), u.city});
  return state;
}

namespace {
const char* Cities[] = {"Brenlow, QX", "Quillmere, VR", "Ulgrave, NL", "Fenmark, TB",
                        "Osterly, KD", "Marrowby, PL",  "Tandle, WE",  "Hask, OR"};
}  // namespace

Fixture_User New_User(std::mt19937& random, int id, bool veteran) {
  Fixture_User u;
  u.name = "CALLER " + std::to_string(1000 + id);
  u.city = Cities[random() % 8];
  u.last_on = "010126";
  u.sec_level = static_cast<uint8_t>(10 + random() % 90);
  if (veteran) {
    u.times_on = static_cast<int16_t>(random() % 400);
    u.uploads = static_cast<int16_t>(random() % 30);
    u.downloads = static_cast<int16_t>(random() % 200);
  }
  return u;
}

void Live_Night(Board& board, std::mt19937& random, int night, int& next_id) {
  for (Fixture_User& u : board) {
    if (random() % 100 < 8) u.times_on = static_cast<int16_t>(u.times_on + 1 + random() % 3);
    if (random() % 100 < 3) u.uploads = static_cast<int16_t>(u.uploads + random() % 3);
    if (random() % 100 < 5) u.downloads = static_cast<int16_t>(u.downloads + random() % 6);
  }
  if (night % 9 == 4) board.push_back(New_User(random, next_id++, false));
  // Needs at least 21 records by this night.
  if (night == 100) board.erase(board.begin() + 20);  // deleted and packed: all renumbered
  if (night == 150) {                                 // the sysop resets two counts
    board[5].downloads = 0;
    board[6].times_on = 1;
  }
  if (night == 200) board[7].name = "RENAMED CALLER";  // counts from 0 again
  if (night == 220) board[8].city = "Moved, ZZ";
  if (night == 250) {  // a second record with a name already there
    Fixture_User twin = board[3];
    twin.times_on = 77;
    twin.city = "Twinton, QX";
    board.push_back(twin);
  }
}

int32_t Activity(int16_t tonight, int16_t base) {
  int32_t t = std::max<int32_t>(tonight, 0), b = std::max<int32_t>(base, 0);
  // 12 against a base of 10 gives 2; 3 against 10 gives 3; -5 against 4 gives 0.
  return t >= b ? t - b : t;
}

Counts Activity(const Counts& tonight, const Counts& base) {
  return Counts{static_cast<int16_t>(Activity(tonight.times_on, base.times_on)),
                static_cast<int16_t>(Activity(tonight.uploads, base.uploads)),
                static_cast<int16_t>(Activity(tonight.downloads, base.downloads))};
}
