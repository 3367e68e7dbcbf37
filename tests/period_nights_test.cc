// The nights of a simulated year as the charts show them: each night's
// calls, callers, uploads and downloads, and each ranked row's count, worked
// out here from the fixture's own numbers, never from the history, against
// the JSON document of a run with --charts. Some nights the machine was off.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "chart_reading.h"
#include "civil_date.h"
#include "json_documents.h"
#include "period_helpers.h"
#include "simulated_year.h"
#include "test_text.h"

namespace {

// A night as worked out here.
struct Expected_Night {
  bool recorded = false;
  bool measured = false;  // recorded, with a night recorded before it
  int64_t calls = 0, callers = 0, uploads = 0, downloads = 0;
  std::map<std::string, Counts> names;    // each name's activity that night
  std::map<std::string, int64_t> cities;  // each city's calls
};

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The board as each recorded night left it.
using Recorded_Year = std::map<int64_t, Night_State>;

// A name's counts as last stored before `day`: zeros when never.
Counts Stored_Before(const Recorded_Year& year, int64_t day, const std::string& name) {
  for (auto n = year.lower_bound(day); n != year.begin();) {
    --n;
    auto s = n->second.find(name);
    if (s != n->second.end()) return s->second.counts;
  }
  return Counts{0, 0, 0};
}

Expected_Night Night_Of(const Recorded_Year& year, int64_t day) {
  Expected_Night e;
  auto at = year.find(day);
  e.recorded = at != year.end();
  e.measured = e.recorded && at != year.begin();
  if (!e.measured) return e;
  for (const auto& [name, stored] : at->second) {
    Counts a = Activity(stored.counts, Stored_Before(year, day, name));
    e.names[name] = a;
    e.cities[Trim(stored.city)] += a.times_on;
    e.calls += a.times_on;
    e.callers += a.times_on > 0 ? 1 : 0;
    e.uploads += a.uploads;
    e.downloads += a.downloads;
  }
  return e;
}

// A value of the document's: a night not measured has null.
nlohmann::json Value(const Expected_Night& e, int64_t n) {
  return e.measured ? nlohmann::json(n) : nlohmann::json(nullptr);
}

// The chart as the manual draws it: a bar for each night, or for each span
// of the fewest nights that makes at most 33 bars, counted from the first
// day; a bar's height in half rows its value x the half rows / the largest
// bar's, rounded half up, at least one for a value above 0.
struct Expected_Bars {
  int per_bar = 1;
  std::vector<int64_t> calls, uploads, downloads;
  std::vector<int> days;
  std::vector<bool> missing;
};

Expected_Bars Bars_Of(const std::vector<Expected_Night>& nights, int64_t first) {
  Expected_Bars b;
  size_t n = nights.size();
  b.per_bar = static_cast<int>((n + 32) / 33);
  for (size_t at = 0; at < n; at += static_cast<size_t>(b.per_bar)) {
    int64_t calls = 0, uploads = 0, downloads = 0;
    bool measured = false;
    size_t end = std::min(n, at + static_cast<size_t>(b.per_bar));
    for (size_t k = at; k < end; ++k) {
      if (!nights[k].measured) continue;
      measured = true;
      calls += nights[k].calls;
      uploads += nights[k].uploads;
      downloads += nights[k].downloads;
    }
    b.calls.push_back(calls);
    b.uploads.push_back(uploads);
    b.downloads.push_back(downloads);
    b.days.push_back(From_Day_Number(first + static_cast<int64_t>(at)).day);
    b.missing.push_back(!measured && (b.per_bar > 1 || !nights[at].recorded));
  }
  return b;
}

std::vector<int> Heights(const std::vector<int64_t>& values, int64_t top, int half_rows) {
  std::vector<int> out;
  for (int64_t v : values)
    out.push_back(
        v <= 0 ? 0 : std::max<int>(1, static_cast<int>((v * half_rows * 2 + top) / (2 * top))));
  return out;
}

void Check_Chart(const std::string& bulletin, const std::vector<Expected_Night>& nights,
                 int64_t first) {
  std::vector<Read_Chart> charts;
  std::string error;
  ASSERT_TRUE(Read_Charts(bulletin, charts, error)) << error;
  ASSERT_EQ(charts.size(), 2u);
  Expected_Bars b = Bars_Of(nights, first);
  auto largest = [](const std::vector<int64_t>& v) {
    return std::max<int64_t>(1, *std::max_element(v.begin(), v.end()));
  };
  int64_t files = std::max(largest(b.uploads), largest(b.downloads));
  for (const Read_Chart& c : charts) {
    EXPECT_EQ(c.per_bar, b.per_bar);
    EXPECT_EQ(c.days, b.days);
    EXPECT_EQ(c.missing, b.missing);
  }
  EXPECT_EQ(charts[0].heights, Heights(b.calls, largest(b.calls), 24));
  EXPECT_EQ(charts[1].heights, Heights(b.uploads, files, 12));
  EXPECT_EQ(charts[1].down, Heights(b.downloads, files, 12));
}

std::vector<Expected_Night> Check_Period(const nlohmann::json& period, const Recorded_Year& year,
                                         int64_t first, int64_t tonight, const std::string& twin) {
  SCOPED_TRACE(period["period"].get<std::string>());
  const nlohmann::json& nights = period["nights"];
  std::vector<Expected_Night> expected;
  EXPECT_EQ(nights.size(), static_cast<size_t>(tonight - first + 1));
  if (nights.size() != static_cast<size_t>(tonight - first + 1)) return expected;
  for (int64_t d = first; d <= tonight; ++d) {
    const Expected_Night& e = expected.emplace_back(Night_Of(year, d));
    const nlohmann::json& n = nights[static_cast<size_t>(d - first)];
    SCOPED_TRACE(Iso_Text(d));
    EXPECT_EQ(n["night"], Iso_Text(d));
    EXPECT_EQ(n["recorded"], e.recorded);
    EXPECT_EQ(n["calls"], Value(e, e.calls));
    EXPECT_EQ(n["callers"], Value(e, e.callers));
    EXPECT_EQ(n["uploads"], Value(e, e.uploads));
    EXPECT_EQ(n["downloads"], Value(e, e.downloads));
  }
  // Each row's nights: a city's calls, a user's count in its table's kind.
  int16_t Counts::*count[4] = {&Counts::times_on, &Counts::uploads, &Counts::downloads,
                               &Counts::times_on};
  for (size_t t = 0; t < 4; ++t)
    for (const nlohmann::json& row : period["tables"][t]["rows"]) {
      const nlohmann::json& by_night = row["by_night"];
      EXPECT_EQ(by_night.size(), expected.size()) << row;
      if (by_night.size() != expected.size()) continue;
      for (size_t d = 0; d < expected.size(); ++d) {
        const Expected_Night& e = expected[d];
        nlohmann::json want = nullptr;
        if (t == 0 && e.measured) {
          auto c = e.cities.find(row["city"].get<std::string>());
          want = c == e.cities.end() ? 0 : c->second;
        } else if (e.measured && !(row["name"] == twin && row["city"] == "Twinton, QX")) {
          // A later record of a name has no nights of its own.
          auto n = e.names.find(row["name"].get<std::string>());
          want = n == e.names.end() ? 0 : n->second.*count[t];
        }
        EXPECT_EQ(by_night[d], want) << row << " night " << d;
      }
    }
  return expected;
}

TEST(Nights, TheSeriesFollowTheFixturesOwnNumbers) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 6, 5);
  std::mt19937 random(23);
  Board board;
  int next_id = 0;
  for (int k = 0; k < 120; ++k) board.push_back(New_User(random, next_id++, true));
  std::string twin = board[3].name;
  // Nights the machine was off: the board lived on.
  const std::set<int> off = {44, 120, 121, 300, 362};
  const std::set<int> checked = {0, 1, 2, 45, 122, 150, 200, 251, 301, 364};
  int64_t first = Day_Number({From_Day_Number(Machine_Today()).year - 1, 1, 1});
  Recorded_Year year;
  for (int night = 0; night < 365; ++night) {
    if (night > 0) Live_Night(board, random, night, next_id);
    if (off.count(night)) continue;
    int64_t tonight = first + night;
    Write_Board(dir, board);
    year[tonight] = State_Of(board);
    std::vector<std::string> args = {"--date", Iso_Text(tonight)};
    bool check = checked.count(night) > 0;
    if (check)
      args = {"week",     "month",  "days",   "90",     "--out",          "LAST",
              "--charts", "--json", "p.json", "--date", Iso_Text(tonight)};
    else
      args.insert(args.begin(), "week");
    Program_Result r = Run_Period(dir, args);
    ASSERT_EQ(r.status, 0) << Iso_Text(tonight) << r.output << r.errors;
    if (!check) continue;
    SCOPED_TRACE(Iso_Text(tonight));
    nlohmann::json doc = Checked_Json(Read_File(In(dir, "p.json")));
    Civil_Date d = From_Day_Number(tonight);
    int64_t firsts[3] = {tonight - Weekday(tonight), tonight - (d.day - 1), tonight - 89};
    const char* charts[3] = {"WEEKC", "MONTHC", "LASTC"};
    for (size_t p = 0; p < 3; ++p) {
      SCOPED_TRACE(charts[p]);
      std::vector<Expected_Night> nights =
          Check_Period(doc["periods"][p], year, firsts[p], tonight, twin);
      Check_Chart(Read_File(In(dir, charts[p])), nights, firsts[p]);
    }
  }
}

// The nights of a document: each period's, and each row's.
nlohmann::json Nights_Of(const nlohmann::json& doc) {
  nlohmann::json out = nlohmann::json::array();
  for (const nlohmann::json& period : doc["periods"]) {
    out.push_back(period["nights"]);
    for (const nlohmann::json& table : period["tables"])
      for (const nlohmann::json& row : table["rows"]) out.push_back(row["by_night"]);
  }
  return out;
}

// The nightly cache is only ever a copy of what the changes say: damaged,
// missing or never made (a history of version 3), it is built again; it
// goes with its night when the night is recorded again or forgotten.
TEST(Nights, TheCacheIsBuiltAgainAndGoesWithItsNight) {
  Test_Dir board = Make_Test_Dir();
  Write_Period_Config(board, 5, 5);
  auto date = [](int n) { return Iso_Text(Day_Number({2026, 12, 14}) + n); };
  auto run = [&](const Test_Dir& d, int n) {
    return Run_Period(d, {"week", "month", "--charts", "--json", "p.json", "--date", date(n)});
  };
  for (int n = 0; n < 6; ++n) {
    if (n == 3) continue;  // the machine was off
    Write_Board(board, Small_Board(n));
    ASSERT_EQ(run(board, n).status, 0);
  }
  const std::map<std::string, std::string> last = Files(board);
  const nlohmann::json expected = Nights_Of(Checked_Json(last.at("p.json")));
  ASSERT_EQ(History_Number(board, "SELECT count(*) FROM nightly"), 4);
  auto copy = [&] {
    Test_Dir d = Make_Test_Dir();
    for (const auto& [name, bytes] : last) Write_File(In(d, name), bytes);
    return d;
  };
  const struct {
    const char* name;
    const char* sql;
    const char* said;
  } cases[] = {
      {"a count changed", "UPDATE nightly SET calls = calls + 1 WHERE night = '2026-12-16'",
       "QUINTARO.DB: its nightly row of 2026-12-16 was damaged: built again.\n"},
      {"a city's calls cut short",
       "UPDATE nightly SET city_calls = substr(city_calls, 2) WHERE night = '2026-12-15'",
       "QUINTARO.DB: its nightly row of 2026-12-15 was damaged: built again.\n"},
      {"rows deleted", "DELETE FROM nightly", ""},
      {"version 3", "DROP TABLE nightly; PRAGMA user_version = 3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Test_Dir d = copy();
    ASSERT_TRUE(History_Sql(d, c.sql));
    // The night recorded again from the same users file.
    Program_Result r = run(d, 5);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, c.said);
    EXPECT_EQ(Nights_Of(Checked_Json(Read_File(In(d, "p.json")))), expected);
    EXPECT_EQ(History_Number(d, "PRAGMA user_version"), 4);
    EXPECT_EQ(History_Number(d, "SELECT count(*) FROM nightly"), 4);
    Remove_Test_Dir(d);
  }
  // A check reads a history of version 3 as it is, as it read it before.
  Test_Dir v3 = copy(), v4 = copy();
  ASSERT_TRUE(History_Sql(v3, "DROP TABLE nightly; PRAGMA user_version = 3"));
  const std::string v3_bytes = Read_File(In(v3, "QUINTARO.DB"));
  Program_Result check =
      Run_Period(v3, {"week", "month", "--charts", "--check", "--date", date(6)});
  EXPECT_EQ(check.output,
            Run_Period(v4, {"week", "month", "--charts", "--check", "--date", date(6)}).output);
  EXPECT_EQ(check.output.find("upgrades first"), std::string::npos) << check.output;
  EXPECT_EQ(Read_File(In(v3, "QUINTARO.DB")), v3_bytes);
  // Tonight recorded again from another users file: as if it had been the
  // only recording.
  Test_Dir again = copy(), once = Make_Test_Dir();
  Write_Period_Config(once, 5, 5);
  for (int n = 0; n < 6; ++n) {
    if (n == 3) continue;
    Write_Board(once, Small_Board(n == 5 ? 9 : n));
    ASSERT_EQ(Run_Period(once, {"week", "--date", date(n)}).status, 0);
  }
  ASSERT_EQ(run(once, 5).status, 0);
  Write_Board(again, Small_Board(9));
  ASSERT_EQ(run(again, 5).status, 0);
  EXPECT_EQ(Nights_Of(Checked_Json(Read_File(In(again, "p.json")))),
            Nights_Of(Checked_Json(Read_File(In(once, "p.json")))));
  EXPECT_NE(Nights_Of(Checked_Json(Read_File(In(again, "p.json")))), expected);
  // Forgotten nights take their rows with them.
  ASSERT_EQ(Run_Period(again, {"forget", date(4)}).status, 0);
  EXPECT_EQ(History_Number(again, "SELECT count(*) FROM nightly"), 2);
  EXPECT_EQ(History_Number(again, "SELECT count(*) FROM nightly WHERE night >= '" + date(4) + "'"),
            0);
  for (const Test_Dir* d : {&board, &again, &once, &v3, &v4}) Remove_Test_Dir(*d);
}

// Nights whose changes --keep pruned are missing, as nights the machine was
// off are: never drawn as nights without calls. The history's first night
// stays the one with nothing before it.
TEST(Nights, PrunedNightsAreMissing) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  for (int n = 0; n < 10; ++n) {
    Write_Board(dir, Small_Board(n));
    ASSERT_EQ(Run_Period(dir, {"days", "1", "--no-movement", "--keep", "3", "--date",
                               Iso_Text(Day_Number({2026, 12, 17}) + n)})
                  .status,
              0);
  }
  Program_Result r = Run_Period(
      dir, {"days", "10", "--no-movement", "--charts", "--json", "p.json", "--date", "2026-12-26"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const nlohmann::json nights = Checked_Json(Read_File(In(dir, "p.json")))["periods"][0]["nights"];
  ASSERT_EQ(nights.size(), 10u);
  std::vector<Read_Chart> charts;
  std::string error;
  ASSERT_TRUE(Read_Charts(Read_File(In(dir, "DAYS10C")), charts, error)) << error;
  ASSERT_EQ(charts[0].missing.size(), 10u);
  for (size_t d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    bool measured = nights[d]["calls"].is_number();
    EXPECT_EQ(nights[d]["recorded"], measured || d == 0);
    EXPECT_EQ(charts[0].missing[d], !measured && d != 0);
  }
  EXPECT_EQ(nights[9]["calls"].is_number(), true);
  EXPECT_EQ(nights[2]["calls"].is_null(), true);
  Remove_Test_Dir(dir);
}

// A document without its nights, and without the time it was made.
nlohmann::json Without_Nights(nlohmann::json doc) {
  doc.erase("generated");
  for (nlohmann::json& period : doc["periods"]) {
    period.erase("nights");
    for (nlohmann::json& table : period["tables"])
      for (nlohmann::json& row : table["rows"]) row.erase("by_night");
  }
  return doc;
}

// --charts adds each period's chart bulletin (and its screen) and the
// nights in the document; every other file is as without it. quintaro,
// which keeps no nights, has no such option.
TEST(Nights, ChartsAddTheirOwnFilesAndChangeNoOther) {
  Test_Dir with = Make_Test_Dir(), without = Make_Test_Dir();
  std::vector<std::string> run = {"week",   "month",  "--date", "2026-12-23", "--ansi",
                                  "--json", "p.json", "--html", "p.html"};
  for (const Test_Dir* d : {&with, &without}) {
    Write_Period_Config(*d, 5, 5);
    for (int n = 0; n < 3; ++n) {
      Write_Board(*d, Small_Board(n));
      ASSERT_EQ(
          Run_Period(*d, {"week", "month", "--date", Iso_Text(Day_Number({2026, 12, 20 + n}))})
              .status,
          0);
    }
    Write_Board(*d, Small_Board(3));
  }
  Program_Result check = Run_Period(with, {"week", "month", "--charts", "--check"});
  EXPECT_NE(check.output.find("WEEKC"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("MONTHC"), std::string::npos) << check.output;
  ASSERT_EQ(Run_Period(without, run).status, 0);
  run.push_back("--charts");
  Program_Result r = Run_Period(with, run);
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_NE(r.output.find("WEEKC"), std::string::npos) << r.output;
  std::map<std::string, std::string> a = Files(with), b = Files(without);
  for (const char* name : {"WEEKC", "WEEKC.ANS", "MONTHC", "MONTHC.ANS"}) {
    EXPECT_TRUE(a.count(name)) << name;
    EXPECT_FALSE(b.count(name)) << name;
  }
  for (const auto& [name, bytes] : b) {
    if (name == "p.json" || name == "p.html" || name.starts_with("QUINTARO.DB")) continue;
    EXPECT_EQ(a[name], bytes) << name;
  }
  // The same history: every change, night and pruning.
  for (const char* rows :
       {"SELECT group_concat(night || hex(name) || hex(city) || times_on || uploads || downloads"
        " || coalesce(was_night, '-') || coalesce(was_times_on, '-'), ',') FROM changes",
        "SELECT group_concat(night || records, ',') FROM nights",
        "SELECT group_concat(before, ',') FROM pruned"})
    EXPECT_EQ(History_Text(with, rows), History_Text(without, rows)) << rows;
  EXPECT_EQ(Without_Nights(Checked_Json(a["p.json"])), Without_Nights(Checked_Json(b["p.json"])));
  EXPECT_EQ(Checked_Json(b["p.json"]).dump().find("nights"), std::string::npos);

  Program_Result lifetime = Run_With(with, QUINTARO_BINARY, {"--charts"});
  EXPECT_EQ(lifetime.status, 2);
  EXPECT_NE(lifetime.errors.find("unknown argument '--charts'"), std::string::npos)
      << lifetime.errors;
  Remove_Test_Dir(with);
  Remove_Test_Dir(without);
}

}  // namespace
