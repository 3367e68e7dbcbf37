// Recording a night, and taking nights back: tonight's board merged with
// the states after the night before, in name order, into the night's
// changes and its states.
#include <algorithm>
#include <climits>
#include <cstring>

#include "civil_date.h"
#include "history_db.h"
#include "history_snapshot.h"
#include "history_sql.h"

namespace {

int Compare_Names(const Name_Key& a, const Name_Key& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes);
}

// changes' columns: night, name, city, the counts, was_night, was_city,
// the counts before.
constexpr int Change_Columns = 5 + 2 * Count_Columns;
// Rows a statement inserts: one statement's work done for many.
constexpr int Changes_Per_Insert = 64;
// How many records ahead a walk in name order fetches the next record's
// entries.
constexpr size_t Fetch_Ahead = 16;
// Changed names held before their rows are written: a first night's
// million names are not all held at once.
constexpr size_t Changes_Per_Write = 8192;

// A name tonight whose state is not the one stored: its first record, and
// its state before when it was `seen`.
struct Changed_Name {
  int32_t record;
  bool seen;
  Stored_State was;
  Name_Key name;
};

// The statements that write a night's rows of changes: the night bound
// once as ?1, then each row's other columns. A name first seen has no
// state before: its rows leave those columns NULL, and a batch of only such
// names (a first night's) binds them not at all.
struct Change_Statements {
  Statement many, many_new, one;
};

std::string Changes_Rows_Sql(bool seen, int rows) {
  int columns = seen ? Change_Columns : 3 + Count_Columns;
  std::string row = "(?1";
  for (int c = 1; c < columns; ++c) row += ", ?";
  row += ")";
  std::string sql = "INSERT INTO changes";
  if (!seen) sql += "(night, name, city, " + Count_Columns_Sql("", "") + ")";
  sql += " VALUES" + row;
  for (int k = 1; k < rows; ++k) sql += ", " + row;
  return sql;
}

bool Prepare_Changes(History& h, int64_t night, Change_Statements& st, std::string& error) {
  if (!Prepare(h, Changes_Rows_Sql(true, Changes_Per_Insert), st.many, error) ||
      !Prepare(h, Changes_Rows_Sql(false, Changes_Per_Insert), st.many_new, error) ||
      !Prepare(h, Changes_Rows_Sql(true, 1), st.one, error))
    return false;
  for (Statement* s : {&st.many, &st.many_new, &st.one}) Bind_Night(*s, 1, night);
  return true;
}

// A run's rows of changes, `Changes_Per_Insert` to a statement while there
// are as many left, then one at a time.
bool Write_Changes(History& h, const Night_Board& board, const std::vector<Changed_Name>& changed,
                   const std::vector<City_Key>& cities, Change_Statements& statements,
                   std::string& error) {
  for (size_t k = 0; k < changed.size();) {
    bool batch = changed.size() - k >= Changes_Per_Insert, all_new = batch;
    for (size_t n = k; all_new && n < k + Changes_Per_Insert; ++n) all_new = !changed[n].seen;
    Statement& st = all_new ? statements.many_new : batch ? statements.many : statements.one;
    int columns = all_new ? 3 + Count_Columns : Change_Columns;
    for (int row = 0; row < (batch ? Changes_Per_Insert : 1); ++row, ++k) {
      const Changed_Name& n = changed[k];
      size_t r = static_cast<size_t>(n.record);
      const City_Key& city = board.cities[board.city[r]];
      int at = 2 + row * (columns - 1);
      Bind_Bytes(st, at, n.name.bytes, sizeof n.name.bytes);
      Bind_Bytes(st, at + 1, city.words, city.length);
      Bind_Counts(st, at + 2, board.counts[r]);
      int was_at = at + 2 + Count_Columns;
      if (all_new) continue;
      if (!n.seen) {
        for (int c = was_at; c < was_at + 2 + Count_Columns; ++c)
          Bound(st, sqlite3_bind_null(st.s, c));
      } else {
        const City_Key& was_city = cities[n.was.city];
        Bind_Night(st, was_at, n.was.night);
        Bind_Bytes(st, was_at + 1, was_city.words, was_city.length);
        Bind_Counts(st, was_at + 2, n.was.counts);
      }
    }
    if (!Step_Done(h, st, error)) return false;
  }
  return true;
}

// The states with only the cities in use, each keeping its order.
void Drop_Unused_Cities(State_Writer& w, std::vector<City_Key>& cities,
                        const std::vector<bool>& used, int64_t night) {
  std::vector<uint32_t> place(cities.size());
  std::vector<City_Key> kept;
  for (size_t k = 0; k < cities.size(); ++k) {
    place[k] = static_cast<uint32_t>(kept.size());
    if (used[k]) kept.push_back(cities[k]);
  }
  State_Reader r;
  r.p = w.names.bytes.data();
  r.end = r.p + w.names.bytes.size();
  r.night = night;
  r.cities = cities.size();
  r.left = w.names.count;
  State_Writer again;
  again.names.bytes.reserve(w.names.bytes.size());
  while (Read_State(r)) {
    Stored_State state = r.state;
    state.city = place[state.city];
    Add_State(again, r.name, state);
  }
  w = std::move(again);
  cities = std::move(kept);
}

enum class Merged { Done, Failed, Damaged };

// Tonight's names beside the states before (`old`), both in name order:
// each name that changed gets its row of changes, and every name its state
// after tonight; no name is looked up.
Merged Merge_Night(History& h, int64_t tonight, const Night_Board& board, Snapshot& old,
                   std::string& error) {
  Change_Statements statements;
  Statement count;
  if (!Prepare_Changes(h, tonight, statements, error) ||
      !Prepare(h, "INSERT OR REPLACE INTO nights VALUES(?1, ?2)", count, error))
    return Merged::Failed;
  // Tonight's cities among the states': those before keep their places.
  std::vector<City_Key> cities = old.cities;
  City_Index index(cities);
  std::vector<uint32_t> board_city(board.cities.size());
  for (size_t k = 0; k < board.cities.size(); ++k) board_city[k] = index.Of(board.cities[k]);
  std::vector<bool> used(cities.size(), false);
  // An entry that stays is copied as its bytes are while the name written
  // before it is the one read before it.
  State_Writer w;
  // Room for what is likely: each name's bytes and about a dozen of its
  // state's, or the states before and as many again as are new.
  w.names.bytes.reserve(
      std::max(old.size + old.size / 8, board.names.bytes.size() + 12 * board.names.count) + 4096);
  State_Reader r = Reader_Of(old);
  bool more = Read_State(r), in_step = true;
  auto keep = [&] {
    if (in_step)
      Copy_State(w, r);
    else
      Add_State(w, r.name, r.state);
    used[r.state.city] = true;
    in_step = true;
  };
  std::vector<Changed_Name> changed;
  changed.reserve(Changes_Per_Write);
  auto write = [&] {
    bool ok = Write_Changes(h, board, changed, cities, statements, error);
    changed.clear();
    return ok;
  };
  Name_Reader names{&board.names};
  for (size_t at = 0; Read_Name(names); ++at) {
    // Records in name order are all over the board's arrays: fetched
    // ahead, their cache misses overlap.
    if (at + Fetch_Ahead < board.order.size()) {
      size_t ahead = static_cast<size_t>(board.order[at + Fetch_Ahead]);
      __builtin_prefetch(&board.city[ahead]);
      __builtin_prefetch(&board.counts[ahead]);
    }
    int c = 1;
    // A name not on the board tonight keeps its state.
    while (more && (c = Compare_Names(r.name, names.name)) < 0) {
      keep();
      more = Read_State(r);
    }
    int32_t record = board.order[at];
    size_t k = static_cast<size_t>(record);
    Stored_State now{tonight, board_city[board.city[k]], board.counts[k]};
    bool seen = more && c == 0;
    if (seen && r.state.city == now.city && r.state.counts == now.counts) {
      keep();
    } else {
      changed.push_back(Changed_Name{record, seen, seen ? r.state : Stored_State{}, names.name});
      Add_State(w, names.name, now);
      used[now.city] = true;
      // A new name comes between two entries read: the next one is coded
      // again.
      in_step = seen;
      if (changed.size() == Changes_Per_Write && !write()) return Merged::Failed;
    }
    if (seen) more = Read_State(r);
  }
  while (more) {
    keep();
    more = Read_State(r);
  }
  if (r.damaged) return Merged::Damaged;
  if (!write()) return Merged::Failed;
  // The BLOB read is let go of before the new one is written.
  sqlite3_finalize(old.row.s);
  old.row.s = nullptr;
  std::vector<uint8_t>().swap(old.built);
  // A city no name is in any more is not carried into later nights.
  if (std::find(used.begin(), used.end(), false) != used.end())
    Drop_Unused_Cities(w, cities, used, tonight);
  Bind_Night(count, 1, tonight);
  Bound(count, sqlite3_bind_int(count.s, 2, board.records()));
  return Step_Done(h, count, error) &&
                 Store_States(h, tonight, cities, w.names.bytes, w.names.count, error)
             ? Merged::Done
             : Merged::Failed;
}

// Takes back what recording `night` changed: its changes go, and a name's
// change before it that pruning took away (it was the name's last then)
// comes back from the state before.
bool Undo_Night(History& h, int64_t night, std::string& error) {
  Statement restore, drop, nightly;
  std::string counts = Count_Columns_Sql("", ""), was = Count_Columns_Sql("was_", "");
  if (!Prepare(h,
               "INSERT OR IGNORE INTO changes(night, name, city, " + counts +
                   ") SELECT was_night, name, was_city, " + was +
                   " FROM changes WHERE night = ?1 AND was_night IS NOT NULL",
               restore, error) ||
      !Prepare(h, "DELETE FROM changes WHERE night = ?1", drop, error) ||
      !Prepare(h, "DELETE FROM nightly WHERE night = ?1", nightly, error))
    return false;
  for (Statement* st : {&restore, &drop, &nightly}) {
    Bind_Night(*st, 1, night);
    if (!Step_Done(h, *st, error)) return false;
  }
  return true;
}

}  // namespace

bool Record_Night(History& h, int64_t tonight, const Night_Board& board, std::string& error) {
  // A night recorded again replaces the first recording.
  int64_t last = INT64_MIN;
  if (!Undo_Night(h, tonight, error) || !Night_Before(h, tonight, last, error) ||
      !Execute(h, "SAVEPOINT night", error))
    return false;
  Snapshot old;
  if (last != INT64_MIN && !States_Of(h, last, true, old, error)) return false;
  Merged merged = Merge_Night(h, tonight, board, old, error);
  if (merged == Merged::Damaged) {
    // States that pass their checksum but do not decode: built again.
    Damaged_Cache(h, last);
    Snapshot built;
    if (!Execute(h, "ROLLBACK TO night", error) || !Build_States(h, last, built, error))
      return false;
    merged = Merge_Night(h, tonight, board, built, error);
  }
  return merged == Merged::Done && Execute(h, "RELEASE night", error);
}

bool Forget_Nights(History& h, int64_t from, std::vector<int64_t>& forgotten, std::string& error) {
  Statement drop;
  std::vector<int64_t> latest_first;
  if (!Nights_Between(h, from, INT64_MAX, true, latest_first, error) ||
      !Prepare(h, "DELETE FROM nights WHERE night = ?1", drop, error))
    return false;
  // The latest first: each night's states before are the next one's after.
  for (int64_t night : latest_first) {
    if (!Undo_Night(h, night, error)) return false;
    Bind_Night(drop, 1, night);
    if (!Step_Done(h, drop, error)) return false;
    forgotten.insert(forgotten.begin(), night);
  }
  if (latest_first.empty()) return true;
  // The states of the nights forgotten go; those of the last night left
  // are built from changes as they now are, unless they were kept whole.
  Statement states;
  if (!Prepare(h, "DELETE FROM states WHERE night >= ?1", states, error)) return false;
  Bind_Night(states, 1, from);
  int64_t last = INT64_MIN;
  if (!Step_Done(h, states, error) || !Last_Night(h, last, error)) return false;
  if (last == INT64_MIN) return true;
  Snapshot kept;
  bool found = false;
  if (!Load_States(h, last, kept, found, error)) return false;
  if (found) return true;
  Snapshot built;
  return Build_States(h, last, built, error) &&
         Store_States(h, last, built.cities, built.built, built.names, error);
}
