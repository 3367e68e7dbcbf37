// A board run for a simulated year, quintaro-period recording every night:
// the period tables checked against activity worked out here from the
// fixture's own numbers, never from the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "civil_date.h"
#include "period_helpers.h"
#include "simulated_year.h"
#include "test_text.h"

namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return s.substr(k);
}

// The fields of a row, colour codes dropped, split at the frame's sides.
std::vector<std::string> Fields(const std::string& row) {
  std::string plain;
  for (size_t k = 0; k < row.size(); ++k) {
    if (row[k] == '@' && k + 3 < row.size() && row[k + 1] == 'X') {
      k += 3;
      continue;
    }
    plain += row[k];
  }
  std::vector<std::string> fields;
  std::string field;
  for (char c : plain) {
    if (c == '\xB3' || c == '\xBA') {
      fields.push_back(Trimmed(field));
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(Trimmed(field));
  return fields;
}

struct Checked_Period {
  std::vector<std::string> arguments;
  std::string out, label;
  int64_t First_Day(int64_t tonight) const {
    Civil_Date d = From_Day_Number(tonight);
    if (out == "WEEK") return tonight - Weekday(tonight);
    if (out == "MONTH") return tonight - (d.day - 1);
    return tonight - 29;
  }
  // The first day of the period before the one from `first`.
  int64_t Previous_First_Day(int64_t first) const {
    if (out == "WEEK") return first - 7;
    if (out == "MONTH") return first - From_Day_Number(first - 1).day;
    return first - 30;
  }
};

// A row's key from its fields after the frame's side: a city's text; a
// user's name and city, which tell a later record of a name from its first.
std::string Row_Key(const std::vector<std::string>& f, bool cities) {
  return cities ? f[1] : f[1] + "|" + f[3];
}

// What the movement columns showed over the year, each kind at least once.
struct Movement_Seen {
  int blank = 0, fresh = 0, up = 0, down = 0, same = 0, left = 0, tied = 0;
};

// A name's counts as last stored at the end of the night before `day`:
// zeros for a name not stored by then.
Counts Stored_Before(const std::vector<Night_State>& states, int64_t first_night, int64_t day,
                     const std::string& name) {
  for (int64_t n = day - 1 - first_night; n >= 0; --n) {
    auto s = states[static_cast<size_t>(n)].find(name);
    if (s != states[static_cast<size_t>(n)].end()) return s->second.counts;
  }
  return Counts{0, 0, 0};
}

class Year : public ::testing::Test {
 protected:
  void SetUp() override {
    Write_Period_Config(dir, 6, 5);
    Write_Period_Config(lifetime, 6, 5);
  }
  void TearDown() override {
    Remove_Test_Dir(dir);
    Remove_Test_Dir(lifetime);
  }

  // quintaro's bulletins for a board whose counts are the activity: the
  // same ranking engine must give the period's the same order, ties
  // included.
  void Run_Lifetime(Board board, const std::vector<Counts>& activity) {
    for (size_t r = 0; r < board.size(); ++r) {
      board[r].times_on = activity[r].times_on;
      board[r].uploads = activity[r].uploads;
      board[r].downloads = activity[r].downloads;
    }
    Write_Board(lifetime, board);
    EXPECT_EQ(Run_Program(lifetime).status, 0);
  }

  // Its users tables' rows.
  std::vector<std::vector<std::string>> Lifetime_Rows(const Board& board,
                                                      const std::vector<Counts>& activity) {
    Run_Lifetime(board, activity);
    std::vector<std::vector<std::string>> rows;
    for (const char* name : {"TOP2", "TOP3", "TOP4"})
      rows.push_back(Table_Rows(Read_File(In(lifetime, name))));
    return rows;
  }

  // The keys (city, name) of its rows, each table up to its first row
  // without any: the tables a period of that activity has, in order.
  std::vector<std::vector<std::string>> Ranked_Keys(const Board& board,
                                                    const std::vector<Counts>& activity,
                                                    std::vector<int>& ties) {
    Run_Lifetime(board, activity);
    std::vector<std::vector<std::string>> keys;
    for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"}) {
      bool cities = keys.empty();
      std::vector<std::string>& table = keys.emplace_back();
      ties.push_back(0);
      long long last = -1;
      for (const std::string& row : Table_Rows(Read_File(In(lifetime, name)))) {
        std::vector<std::string> f = Fields(row);
        long long count = std::stoll(f[cities ? 3 : 4]);
        if (count <= 0) break;
        if (count == last) ++ties.back();
        last = count;
        table.push_back(Row_Key(f, cities));
      }
    }
    return keys;
  }

  // Each row's movement: its place against the same key's in the table
  // that the night before the period's first day would have had, for the
  // counts stored then less the baselines of the period before.
  void Check_Movement(const Board& board, const std::vector<Night_State>& states, int night,
                      int64_t tonight, const Checked_Period& p, Movement_Seen& seen) {
    std::vector<std::string> args = p.arguments;
    args.insert(args.end(), {"--date", Iso_Text(tonight)});
    Program_Result r = Run_Period(dir, args);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    int64_t first_night = tonight - night, known = first_night + 1;
    int64_t first = p.First_Day(tonight);
    bool compared = known <= first;
    std::vector<std::vector<std::string>> before(4);
    std::vector<int> ties;
    if (compared) {
      int64_t from = std::max(p.Previous_First_Day(first), known);
      std::vector<Counts> activity;
      std::set<std::string> seen_names;
      for (const Fixture_User& u : board) {
        // A later record of a name counts from 0 in every period.
        Counts end = Of(u), base{0, 0, 0};
        if (seen_names.insert(u.name).second) {
          end = Stored_Before(states, first_night, first, u.name);
          base = Stored_Before(states, first_night, from, u.name);
        }
        activity.push_back(Activity(end, base));
      }
      before = Ranked_Keys(board, activity, ties);
      for (int t : ties) seen.tied += t;
    }
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k + 1);
      std::set<std::string> shown;
      std::vector<std::string> rows = Table_Rows(Read_File(In(dir, p.out + std::to_string(k + 1))));
      for (size_t j = 0; j < rows.size(); ++j) {
        std::vector<std::string> f = Fields(rows[j]);
        if (f.size() < 4) continue;  // the line of a table without rows
        std::string key = Row_Key(std::vector<std::string>(f.begin() + 1, f.end()), k == 0);
        shown.insert(key);
        if (!compared) {
          EXPECT_EQ(f[1], "") << rows[j];
          ++seen.blank;
          continue;
        }
        const std::vector<std::string>& was = before[static_cast<size_t>(k)];
        auto at = std::find(was.begin(), was.end(), key);
        std::string expected = "NEW";
        if (at != was.end()) {
          long long up = (at - was.begin()) - static_cast<long long>(j);
          expected = up == 0 ? "=" : (up > 0 ? "+" : "") + std::to_string(up);
          ++(up > 0 ? seen.up : up < 0 ? seen.down : seen.same);
        } else {
          ++seen.fresh;
        }
        EXPECT_EQ(f[1], expected) << rows[j];
      }
      for (const std::string& key : before[static_cast<size_t>(k)]) seen.left += !shown.count(key);
    }
  }

  void Check_Night(const Board& board, const std::vector<Night_State>& states, int night,
                   int64_t tonight, const Checked_Period& p) {
    SCOPED_TRACE(Iso_Text(tonight) + " " + p.out);
    std::vector<std::string> args = p.arguments;
    args.insert(args.end(), {"--date", Iso_Text(tonight), "--no-movement"});
    Program_Result r = Run_Period(dir, args);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    // The baseline: each name's last state before the period's first day;
    // the first night recorded where the period starts earlier.
    int64_t first_night = tonight - night;
    int64_t from = std::max(p.First_Day(tonight), first_night + 1);
    std::string since = from > p.First_Day(tonight) ? ", since " + Us_Text(from - 1) : "";
    std::vector<Counts> activity;
    std::set<std::string> seen;
    for (const Fixture_User& u : board) {
      Counts base{0, 0, 0};
      if (seen.insert(u.name).second) {
        for (int64_t n = from - 1 - first_night; n >= 0; --n) {
          auto s = states[static_cast<size_t>(n)].find(u.name);
          if (s != states[static_cast<size_t>(n)].end()) {
            base = s->second.counts;
            break;
          }
        }
      }
      activity.push_back(Activity(Of(u), base));
    }

    const char* what[4] = {"Cities", "Uploaders", "Downloaders", "Callers"};
    for (int k = 0; k < 4; ++k) {
      std::string bulletin = Read_File(In(dir, p.out + std::to_string(k + 1)));
      std::string title = Trimmed(Fields(Table_Title(bulletin))[1]);
      EXPECT_EQ(title,
                std::string(k == 0 ? "Top  6 " : "Top  5 ") + what[k] + " - " + p.label + since);
    }

    // Cities: each row's sums as worked out here, most calls first, and no
    // city left out that has more calls than the last one shown.
    std::map<std::string, std::pair<int64_t, int64_t>> cities;
    int64_t total = 0;
    for (size_t r = 0; r < board.size(); ++r) {
      auto& c = cities[Trimmed(board[r].city)];
      c.first += activity[r].times_on > 0 ? 1 : 0;
      c.second += activity[r].times_on;
      total += activity[r].times_on;
    }
    size_t called = 0;
    for (const auto& [text, sums] : cities) called += sums.second > 0 ? 1 : 0;
    std::vector<std::string> rows = Table_Rows(Read_File(In(dir, p.out + "1")));
    if (called == 0) {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(Fields(rows[0])[1], "No calls in this period");
    } else {
      ASSERT_EQ(rows.size(), std::min<size_t>(6, called));
      int64_t last = INT64_MAX;
      std::set<std::string> shown;
      for (const std::string& row : rows) {
        std::vector<std::string> f = Fields(row);
        ASSERT_EQ(f.size(), 6u) << row;
        auto c = cities.find(f[1]);
        ASSERT_NE(c, cities.end()) << f[1];
        EXPECT_EQ(std::stoll(f[2]), c->second.first) << f[1];
        EXPECT_EQ(std::stoll(f[3]), c->second.second) << f[1];
        EXPECT_NEAR(std::stod(f[4]), 100.0 * c->second.second / total, 0.006) << f[1];
        EXPECT_LE(c->second.second, last);
        last = c->second.second;
        shown.insert(f[1]);
      }
      for (const auto& [text, sums] : cities)
        if (!shown.count(text)) {
          EXPECT_LE(sums.second, last) << text;
        }
    }

    // Users: quintaro's rows for the activity, up to the first without any.
    std::vector<std::vector<std::string>> expected = Lifetime_Rows(board, activity);
    int16_t Counts::*count[3] = {&Counts::uploads, &Counts::downloads, &Counts::times_on};
    const char* none[3] = {"No uploads in this period", "No downloads in this period",
                           "No calls in this period"};
    for (int k = 0; k < 3; ++k) {
      size_t active = 0;
      for (size_t r = 0; r < board.size(); ++r)
        if (activity[r].*count[k] > 0 && board[r].name != "SYSOP") ++active;
      rows = Table_Rows(Read_File(In(dir, p.out + std::to_string(k + 2))));
      if (active == 0) {
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Fields(rows[0])[1], none[k]);
        continue;
      }
      size_t n = std::min<size_t>(5, active);
      ASSERT_EQ(rows.size(), n) << what[k + 1];
      for (size_t j = 0; j < n; ++j) EXPECT_EQ(rows[j], expected[static_cast<size_t>(k)][j]);
    }
  }

  Test_Dir dir = Make_Test_Dir();
  Test_Dir lifetime = Make_Test_Dir();
};

// Rows stored for a night: the names whose first record changed.
int64_t Stored_Rows(const Test_Dir& dir, int64_t night) {
  return History_Number(dir,
                        "SELECT count(*) FROM changes WHERE night = '" + Iso_Text(night) + "'");
}

TEST_F(Year, PeriodTablesFollowTheFixturesOwnNumbers) {
  std::mt19937 random(11);
  Board board;
  int next_id = 0;
  Fixture_User sysop = New_User(random, next_id++, true);
  sysop.name = "SYSOP";
  board.push_back(sysop);
  for (int k = 0; k < 150; ++k) board.push_back(New_User(random, next_id++, true));
  const std::set<int> checked = {0, 1, 4, 10, 31, 59, 100, 101, 150, 151, 200, 201, 250, 251, 364};
  const Checked_Period periods[] = {
      {{"week"}, "WEEK", "This Week"},
      {{"month"}, "MONTH", "This Month"},
      {{"days", "30"}, "DAYS30", "Last 30 Days"},
  };
  // Last year's 1st of January: every night of the year before tonight.
  int64_t first = Day_Number({From_Day_Number(Machine_Today()).year - 1, 1, 1});
  std::vector<Night_State> states;
  Movement_Seen seen;
  for (int night = 0; night < 365; ++night) {
    if (night > 0) Live_Night(board, random, night, next_id);
    int64_t tonight = first + night;
    Write_Board(dir, board);
    Night_State before = states.empty() ? Night_State{} : states.back();
    std::map<std::string, Stored> last_stored;
    for (const Night_State& s : states)
      for (const auto& [name, stored] : s) last_stored[name] = stored;
    states.push_back(State_Of(board));
    if (!checked.count(night)) {
      Program_Result r = Run_Period(dir, {"week", "--date", Iso_Text(tonight)});
      ASSERT_EQ(r.status, 0) << r.output << r.errors;
      continue;
    }
    for (const Checked_Period& p : periods) {
      Check_Night(board, states, night, tonight, p);
      if (HasFatalFailure()) return;
      Check_Movement(board, states, night, tonight, p, seen);
      if (HasFatalFailure()) return;
    }
    // A row only for each name whose counts or city changed.
    int64_t changed = 0;
    for (const auto& [name, stored] : states.back()) {
      auto was = last_stored.find(name);
      if (was == last_stored.end() || !(was->second.counts == stored.counts) ||
          was->second.city != stored.city)
        ++changed;
    }
    EXPECT_EQ(Stored_Rows(dir, tonight), changed) << Iso_Text(tonight);
    if (night >= 250) {
      Program_Result r = Run_Period(dir, {"week", "--date", Iso_Text(tonight)});
      EXPECT_NE(r.errors.find("is on record 4 and on record"), std::string::npos) << r.errors;
    }
  }
  EXPECT_GT(seen.blank, 0);
  EXPECT_GT(seen.fresh, 0);
  EXPECT_GT(seen.up, 0);
  EXPECT_GT(seen.down, 0);
  EXPECT_GT(seen.same, 0);
  EXPECT_GT(seen.left, 0);
  EXPECT_GT(seen.tied, 0);
}

}  // namespace
