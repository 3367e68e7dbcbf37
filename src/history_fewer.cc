// Tonight's calls beside the last night's, to tell a users file older than
// the history (a backup given as tonight's) from a board whose sysop reset
// its counts.
#include <cstring>
#include <memory>

#include "history_db.h"
#include "history_snapshot.h"
#include "history_sql.h"

namespace {

// The calls are the count the cities table ranks.
constexpr int Calls = Count_Column(0);
// How many names ahead the walk fetches a record's counts.
constexpr size_t Fetch_Ahead = 16;

// False when the states read are damaged: then nothing is counted.
bool Compare_Calls(const Snapshot& last, const Night_Board& board, Fewer_Calls& found) {
  found = Fewer_Calls{};
  State_Reader r = Reader_Of(last);
  bool more = Read_State(r);
  Name_Reader names{&board.names};
  for (size_t at = 0; more && Read_Name(names); ++at) {
    // Each name's record is anywhere in the file: fetched ahead of the walk.
    if (at + Fetch_Ahead < board.order.size())
      __builtin_prefetch(&board.counts[static_cast<size_t>(board.order[at + Fetch_Ahead])]);
    int c = 1;
    while (more && (c = std::memcmp(r.name.bytes, names.name.bytes, sizeof r.name.bytes)) < 0)
      more = Read_State(r);
    if (!more || c != 0) continue;
    int16_t was = r.state.counts.count[Calls];
    int16_t now = board.counts[static_cast<size_t>(board.order[at])].count[Calls];
    if (now != was) {
      ++found.changed;
      if (now < was && now > 0) ++found.fewer;
    }
    more = Read_State(r);
  }
  return !r.damaged;
}

}  // namespace

bool Count_Fewer_Calls(History& h, int64_t tonight, const Night_Board& board, Fewer_Calls& found,
                       std::string& error) {
  found = Fewer_Calls{};
  int64_t last = INT64_MIN;
  if (!Night_Before(h, tonight, last, error)) return false;
  if (last == INT64_MIN) return true;
  Snapshot states;
  if (!States_Of(h, last, true, states, error)) return false;
  if (!Compare_Calls(states, board, found)) {
    Damaged_Cache(h, last);
    states = Snapshot{};
    if (!Build_States(h, last, states, error)) return false;
    if (!Compare_Calls(states, board, found)) return Fail(h, error, "its changes do not decode");
  }
  found.night = last;
  // The recording reads the same states next.
  h.kept_states = std::make_shared<Snapshot>(std::move(states));
  return true;
}
