// What a period's baseline is read from: the states after the night before
// its first day, or the changes since; which states are kept for the
// baselines to come, and which changes pruned.
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>

#include "civil_date.h"
#include "history_db.h"
#include "history_snapshot.h"
#include "history_sql.h"

namespace {

int Compare_Names(const Name_Key& a, const Name_Key& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes);
}

// How many records ahead a walk in name order fetches the next record's
// entries.
constexpr size_t Fetch_Ahead = 16;

// Each record's counts from `s`: a name on the board gets its state
// there, one not yet seen zeros; every later record of a name zeros. False
// when the states turn out damaged.
bool Counts_From_States(const Snapshot& s, const Name_List& list, const std::vector<int32_t>& order,
                        size_t records, std::vector<User_Counts>& before) {
  before.assign(records, User_Counts{});
  State_Reader r = Reader_Of(s);
  bool more = Read_State(r);
  Name_Reader names{&list};
  for (size_t i = 0; Read_Name(names); ++i) {
    if (i + Fetch_Ahead < order.size())
      __builtin_prefetch(&before[static_cast<size_t>(order[i + Fetch_Ahead])], 1);
    int c = 1;
    while (more && (c = Compare_Names(r.name, names.name)) < 0) more = Read_State(r);
    if (more && c == 0) before[static_cast<size_t>(order[i])] = r.state.counts;
  }
  // Read to its end: states damaged past the board's last name are not
  // used either.
  while (more) more = Read_State(r);
  return !r.damaged;
}

// The same from the changes since `day`: each night's are in name order;
// merged, a name's row of the earliest night from the day on is its first
// change then, and holds its state before.
bool Counts_From_Changes(History& h, int64_t day, const Name_List& list,
                         const std::vector<int32_t>& order, const std::vector<User_Counts>& tonight,
                         std::vector<User_Counts>& before, std::string& error) {
  std::vector<int64_t> nights;
  if (!Nights_Between(h, day, INT64_MAX, false, nights, error)) return false;
  std::vector<Statement> changes(nights.size());
  for (size_t n = 0; n < nights.size(); ++n) {
    if (!Prepare(h,
                 "SELECT name, " + Count_Columns_Sql("was_", "") +
                     " FROM changes WHERE night = ?1 ORDER BY name",
                 changes[n], error))
      return false;
    Bind_Night(changes[n], 1, nights[n]);
  }
  // The nights whose next row is the least name, the earliest first.
  struct Head {
    Name_Key name;
    size_t night;
  };
  auto later = [](const Head& a, const Head& b) {
    int c = Compare_Names(a.name, b.name);
    return c != 0 ? c > 0 : a.night > b.night;
  };
  std::vector<Head> heads;
  auto advance = [&](size_t n) {
    int rc = Step(changes[n]);
    if (rc == SQLITE_ROW) {
      heads.push_back(Head{Column_Name(changes[n], 0), n});
      std::push_heap(heads.begin(), heads.end(), later);
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  };
  for (size_t n = 0; n < nights.size(); ++n)
    if (!advance(n)) return Fail_Sqlite(h, error);
  // Then one walk of tonight's names with them: a name not on the board
  // tonight has rows only.
  before.assign(tonight.size(), User_Counts{});
  Name_Reader names{&list};
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + Fetch_Ahead < order.size()) {
      size_t ahead = static_cast<size_t>(order[i + Fetch_Ahead]);
      __builtin_prefetch(&before[ahead], 1);
      __builtin_prefetch(&tonight[ahead]);
    }
    Read_Name(names);
    int c = 1;
    while (!heads.empty() && (c = Compare_Names(heads.front().name, names.name)) < 0) {
      size_t n = heads.front().night;
      std::pop_heap(heads.begin(), heads.end(), later);
      heads.pop_back();
      if (!advance(n)) return Fail_Sqlite(h, error);
    }
    size_t k = static_cast<size_t>(order[i]);
    before[k] =
        !heads.empty() && c == 0 ? Column_Counts(changes[heads.front().night], 1) : tonight[k];
  }
  return true;
}

// The rows of `night` that are not their name's last change, as `latest`
// (every name's state after the last night) tells: deleted. Nothing is
// when those states turn out `damaged`.
bool Prune_Night(History& h, int64_t night, const Snapshot& latest, bool& damaged,
                 std::string& error) {
  Statement rows, drop;
  if (!Prepare(h, "SELECT name FROM changes WHERE night = ?1 ORDER BY name", rows, error) ||
      !Prepare(h, "DELETE FROM changes WHERE night = ?1 AND name = ?2", drop, error))
    return false;
  Bind_Night(rows, 1, night);
  std::vector<Name_Key> later;
  State_Reader r = Reader_Of(latest);
  bool more = Read_State(r);
  int rc;
  while ((rc = Step(rows)) == SQLITE_ROW) {
    Name_Key name = Column_Name(rows, 0);
    int c = 1;
    while (more && (c = Compare_Names(r.name, name)) < 0) more = Read_State(r);
    // A name the states do not have is none of the board's: its rows go
    // as they always did.
    if (!(more && c == 0 && r.state.night == night)) later.push_back(name);
  }
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  while (more) more = Read_State(r);
  damaged = r.damaged;
  if (damaged) return true;
  Bind_Night(drop, 1, night);
  for (const Name_Key& name : later) {
    Bind_Bytes(drop, 2, name.bytes, sizeof name.bytes);
    if (!Step_Done(h, drop, error)) return false;
  }
  return true;
}

}  // namespace

bool Last_Night(History& h, int64_t& night, std::string& error) {
  return Optional_Night(h, "SELECT max(night) FROM nights", INT64_MIN, night, error);
}

bool First_Night_After(History& h, int64_t day, int64_t& night, std::string& error) {
  return Optional_Night(h, "SELECT min(night) FROM nights WHERE night > ?1", day, night, error);
}

bool Pruned_Before(History& h, int64_t& before, std::string& error) {
  return Optional_Night(h, "SELECT max(before) FROM pruned", INT64_MIN, before, error);
}

bool Known_From(History& h, int64_t& day, std::string& error) {
  int64_t first = INT64_MIN, pruned = INT64_MIN;
  if (!Optional_Night(h, "SELECT min(night) FROM nights", INT64_MIN, first, error) ||
      !Pruned_Before(h, pruned, error))
    return false;
  if (first == INT64_MIN) return Fail(h, error, "no night recorded");
  day = std::max(first + 1, pruned);
  return true;
}

bool Counts_Before_Day(History& h, int64_t day, const Name_List& list,
                       const std::vector<int32_t>& order, const std::vector<User_Counts>& tonight,
                       std::vector<User_Counts>& before, std::string& error) {
  // The states after the last night before the day, when they were kept:
  // one walk of them.
  int64_t last = INT64_MIN;
  if (!Night_Before(h, day, last, error)) return false;
  if (last != INT64_MIN) {
    Snapshot s;
    bool found = false;
    if (!Load_States(h, last, s, found, error)) return false;
    if (found && Counts_From_States(s, list, order, tonight.size(), before)) return true;
    if (found) Damaged_Cache(h, last);
  }
  return Counts_From_Changes(h, day, list, order, tonight, before, error);
}

bool Keep_States(History& h, const std::vector<int64_t>& days, std::string& error) {
  std::set<int64_t> kept;
  int64_t last = INT64_MIN, before_last = INT64_MIN;
  // The last night's, and the night's before it, which recording the last
  // night again (after a killed run) starts from.
  if (!Last_Night(h, last, error) || !Night_Before(h, last, before_last, error)) return false;
  kept.insert(last);
  kept.insert(before_last);
  for (int64_t day : days) {
    int64_t night = INT64_MIN;
    if (!Night_Before(h, day, night, error)) return false;
    kept.insert(night);
  }
  Statement list, drop;
  if (!Prepare(h, "SELECT night FROM states", list, error) ||
      !Prepare(h, "DELETE FROM states WHERE night = ?1", drop, error))
    return false;
  std::vector<std::string> dropped;
  int rc;
  while ((rc = Step(list)) == SQLITE_ROW) {
    int64_t night = INT64_MIN;
    if (!Column_Night(list, 0, night) || !kept.count(night)) {
      const unsigned char* text = sqlite3_column_text(list.s, 0);
      dropped.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  if (rc != SQLITE_DONE) return Fail_Sqlite(h, error);
  for (const std::string& night : dropped) {
    Bound(drop, sqlite3_bind_text(drop.s, 1, night.c_str(), -1, SQLITE_STATIC));
    if (!Step_Done(h, drop, error)) return false;
  }
  return true;
}

bool Prune_History(History& h, int64_t tonight, int64_t last, int64_t today, int keep,
                   std::string& error) {
  // A night dated after today, or over a week after the last one (a
  // mistyped date, a clock that was wrong), prunes nothing: forgetting it
  // gives back the history as it was. A later night prunes what it would
  // have.
  if (tonight > today || (last != INT64_MIN && tonight - last > 7)) return true;
  // A period of `keep` days starts keep - 1 days before tonight and needs
  // the changes from then on; each name's last change stays, whatever its
  // night: it is the name's state.
  int64_t before = tonight - (keep - 1), pruned = INT64_MIN, first = INT64_MIN;
  if (!Pruned_Before(h, pruned, error) ||
      !Optional_Night(h, "SELECT min(night) FROM nights", INT64_MIN, first, error))
    return false;
  // Nothing is older than the days kept (the history's first weeks).
  if (first >= before) return true;
  std::vector<int64_t> nights;
  if (!Nights_Between(h, pruned, before, false, nights, error)) return false;
  // A name that changed tonight leaves its change before behind: pruned,
  // when it is older than the period kept.
  Statement behind;
  if (!Prepare(h,
               "DELETE FROM changes WHERE night < ?1 AND (night, name) IN"
               " (SELECT was_night, name FROM changes WHERE night = ?2 AND was_night < ?1)",
               behind, error))
    return false;
  Bind_Night(behind, 1, before);
  Bind_Night(behind, 2, tonight);
  if (!Step_Done(h, behind, error)) return false;
  if (nights.empty()) return true;
  int64_t latest_night = INT64_MIN;
  Snapshot latest;
  if (!Last_Night(h, latest_night, error) || !States_Of(h, latest_night, true, latest, error))
    return false;
  for (int64_t night : nights) {
    bool damaged = false;
    if (!Prune_Night(h, night, latest, damaged, error)) return false;
    if (damaged) {
      Damaged_Cache(h, latest_night);
      Snapshot built;
      if (!Build_States(h, latest_night, built, error) ||
          !Prune_Night(h, night, built, damaged, error))
        return false;
    }
  }
  // A night pruned is no longer measured: its nightly row goes too.
  Statement mark, nightly;
  if (!Execute(h, "DELETE FROM pruned", error) ||
      !Prepare(h, "INSERT INTO pruned VALUES(?1)", mark, error) ||
      !Prepare(h, "DELETE FROM nightly WHERE night < ?1", nightly, error))
    return false;
  Bind_Night(mark, 1, before);
  Bind_Night(nightly, 1, before);
  return Step_Done(h, mark, error) && Step_Done(h, nightly, error);
}
