// The history is the sysop's: a file that is not one, or one this run
// cannot use, stops the run with the file's name and the reason, and every
// file stays as it was; a killed run leaves the history as it was that
// night; pruning changes no period inside the days it keeps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string_view>
#include <thread>

#include "board.h"
#include "civil_date.h"
#include "period_board.h"
#include "period_helpers.h"
#include "test_board.h"
#include "test_text.h"

namespace {

// The rows of a history, as bytes: what it records (nights, latest,
// changes, pruned), and its cache of states, one row for each night kept.
struct History_Rows {
  std::string recorded;
  std::map<std::string, std::string> states;
  bool operator==(const History_Rows&) const = default;
};

void PrintTo(const History_Rows& rows, std::ostream* out) {
  *out << ::testing::PrintToString(rows.recorded) << " with states of";
  for (const auto& [night, row] : rows.states) *out << " " << night;
}

// A history whose cache of states lost rows, or kept fewer: its records
// are `full`'s, it keeps the last night's states, and each row it keeps is
// `full`'s row of that night (a cache may miss a night, never differ).
void Expect_Fewer_States(const History_Rows& fewer, const History_Rows& full,
                         const std::string& last) {
  EXPECT_EQ(fewer.recorded, full.recorded);
  EXPECT_TRUE(fewer.states.contains(last)) << last;
  for (const auto& [night, row] : fewer.states) {
    auto kept = full.states.find(night);
    EXPECT_TRUE(kept != full.states.end() && row == kept->second) << night;
  }
}

// A row's columns, each followed by '|'.
std::string Row_Bytes(sqlite3_stmt* st) {
  std::string row;
  for (int c = 0; c < sqlite3_column_count(st); ++c) {
    const void* p = sqlite3_column_blob(st, c);
    row.append(p ? static_cast<const char*>(p) : "<null>",
               p ? static_cast<size_t>(sqlite3_column_bytes(st, c)) : 6);
    row += '|';
  }
  return row;
}

History_Rows Contents(const Test_Dir& dir) {
  sqlite3* db = nullptr;
  History_Rows rows;
  if (sqlite3_open_v2(In(dir, "QUINTARO.DB").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    rows.recorded = "<cannot open>";
    return rows;
  }
  for (const char* sql :
       {"SELECT * FROM nights ORDER BY 1", "SELECT * FROM latest ORDER BY 1",
        "SELECT * FROM changes ORDER BY 1, 2", "SELECT * FROM pruned", "SELECT * FROM states"}) {
    sqlite3_stmt* st = nullptr;
    bool states = std::string_view(sql).ends_with("states");
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      (states ? rows.states["<no table>"] : rows.recorded) += "<no table>";
      continue;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (states)
        rows.states[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = Row_Bytes(st);
      else
        rows.recorded += Row_Bytes(st) + '\n';
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

// Two nights recorded, and their bulletins.
void Two_Nights(const Test_Dir& dir) {
  Write_Period_Config(dir, 5, 5);
  for (int n = 0; n < 2; ++n) {
    Write_Board(dir, Small_Board(n));
    Program_Result r = Run_Period(dir, {"week", "--date", n == 0 ? "2026-12-01" : "2026-12-02"});
    ASSERT_EQ(r.status, 0) << r.output;
  }
}

struct Damage {
  const char* name;
  std::function<void(const Test_Dir&)> make;
  const char* reason;  // in the message, after the file's name
  int status = 1;
  std::vector<std::string> arguments = {"week", "--date", "2026-12-03"};
  std::function<void()> in_child = {};
};

// A history laid out by an earlier release, in the words it was created
// with: its schema is still the program's own, so its nights are read on.
TEST(History, AnEarlierReleasesHistoryIsReadOn) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  ASSERT_TRUE(
      History_Sql(dir,
                  "CREATE TABLE nights(night TEXT PRIMARY KEY, records INTEGER NOT NULL);"
                  "CREATE TABLE latest(name BLOB PRIMARY KEY, night TEXT NOT NULL, city BLOB NOT "
                  "NULL, times_on INTEGER NOT NULL, uploads INTEGER NOT NULL, downloads INTEGER "
                  "NOT NULL) WITHOUT ROWID;"
                  "CREATE TABLE changes(night TEXT NOT NULL, name BLOB NOT NULL, city BLOB NOT "
                  "NULL, times_on INTEGER NOT NULL, uploads INTEGER NOT NULL, downloads INTEGER "
                  "NOT NULL, was_night TEXT, was_city BLOB, was_times_on INTEGER, was_uploads "
                  "INTEGER, was_downloads INTEGER, PRIMARY KEY(night, name)) WITHOUT ROWID;"
                  "CREATE TABLE pruned(before TEXT NOT NULL);"
                  "PRAGMA application_id = 1364479824; PRAGMA user_version = 1;"));
  Write_Board(dir, Small_Board(0));
  ASSERT_EQ(Run_Period(dir, {"week", "--date", "2026-12-21"}).status, 0);
  Write_Board(dir, Small_Board(1));
  Program_Result r = Run_Period(dir, {"week", "--date", "2026-12-22"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(Contents(dir).recorded.find("2026-12-22"), std::string::npos);
  Remove_Test_Dir(dir);
}

// A board of several runs of names (a run is read and written at a time):
// the night's changes are the names whose first record's city or counts
// differ from the night before, or that are new, none missed or doubled
// where one run ends and the next begins; latest has every name once.
TEST(History, ANightOfManyNamesChangesJustTheNamesThatDiffer) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  struct State {
    std::string city;
    User_Counts counts;
    bool operator==(const State&) const = default;
  };
  std::map<std::string, State> nights[2];
  for (int n = 0; n < 2; ++n) {
    Board_Options board;
    board.records = 70000;
    board.nights = n;
    ASSERT_TRUE(Write_Board(In(dir, "USERS"), board));
    std::string file = Read_File(In(dir, "USERS"));
    for (size_t at = 0; at + UserRecordSize <= file.size(); at += UserRecordSize) {
      RecordBytes record{reinterpret_cast<const uint8_t*>(file.data() + at), UserRecordSize};
      City_Key city = City_Text(record);
      nights[n].try_emplace(
          file.substr(at, NameLimit),
          State{std::string(reinterpret_cast<const char*>(city.words), city.length),
                Record_Counts(record)});
    }
    Program_Result r = Run_Period(dir, {"week", "--date", n == 0 ? "2026-12-01" : "2026-12-02"});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  std::set<std::string> expected, all;
  for (const auto& [name, state] : nights[1]) {
    auto before = nights[0].find(name);
    if (before == nights[0].end() || !(before->second == state)) expected.insert(name);
  }
  for (int n = 0; n < 2; ++n)
    for (const auto& [name, state] : nights[n]) all.insert(name);
  ASSERT_GT(expected.size(), 1000u);
  auto names = [&](const char* sql) {
    std::set<std::string> out;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open(In(dir, "QUINTARO.DB").c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  };
  EXPECT_EQ(names("SELECT name FROM changes WHERE night = '2026-12-02'"), expected);
  EXPECT_EQ(names("SELECT name FROM latest"), all);
  Remove_Test_Dir(dir);
}

TEST(History, ADamagedOrForeignHistoryStopsTheRunAndChangesNoFile) {
  const Damage cases[] = {
      {"not SQLite",
       [](const Test_Dir& d) {
         std::string notes;
         for (int k = 0; k < 20; ++k) notes += "Notes on the board's callers, kept by hand.\n";
         Write_File(In(d, "QUINTARO.DB"), notes);
       },
       "QUINTARO.DB: file is not a database"},
      {"truncated",
       [](const Test_Dir& d) {
         std::string bytes = Read_File(In(d, "QUINTARO.DB"));
         Write_File(In(d, "QUINTARO.DB"), bytes.substr(0, bytes.size() / 2));
       },
       "QUINTARO.DB: database disk image is malformed"},
      {"newer version",
       [](const Test_Dir& d) { ASSERT_TRUE(History_Sql(d, "PRAGMA user_version = 5")); },
       "QUINTARO.DB: written by a newer QUINTARO (history version 5; this one knows 4)"},
      {"another program's database",
       [](const Test_Dir& d) {
         std::remove(In(d, "QUINTARO.DB").c_str());
         ASSERT_TRUE(
             History_Sql(d, "CREATE TABLE callers(name TEXT); INSERT INTO callers VALUES('x')"));
       },
       "QUINTARO.DB: not a QUINTARO history"},
      {"a trigger of someone else's",
       [](const Test_Dir& d) {
         ASSERT_TRUE(History_Sql(
             d, "CREATE TRIGGER t AFTER INSERT ON nights BEGIN DELETE FROM changes; END"));
       },
       "Cannot use the history QUINTARO.DB: it holds objects this program did not make!"},
      {"a trigger that never ends",
       [](const Test_Dir& d) {
         ASSERT_TRUE(
             History_Sql(d,
                         "CREATE TRIGGER t AFTER INSERT ON nights BEGIN SELECT count(*) FROM"
                         " (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                         " SELECT x FROM c); END"));
       },
       "it holds objects this program did not make!"},
      {"a view",
       [](const Test_Dir& d) {
         ASSERT_TRUE(History_Sql(d, "CREATE VIEW v AS SELECT * FROM latest"));
       },
       "it holds objects this program did not make!"},
      {"an index",
       [](const Test_Dir& d) { ASSERT_TRUE(History_Sql(d, "CREATE INDEX i ON changes(name)")); },
       "it holds objects this program did not make!"},
      {"a table of its name with other columns",
       [](const Test_Dir& d) {
         ASSERT_TRUE(
             History_Sql(d, "DROP TABLE pruned; CREATE TABLE pruned(before TEXT NOT NULL, note)"));
       },
       "it holds objects this program did not make!"},
      {"a table of its own",
       [](const Test_Dir& d) { ASSERT_TRUE(History_Sql(d, "CREATE TABLE notes(x)")); },
       "it holds objects this program did not make!"},
      {"a link of another account's",
       [](const Test_Dir& d) {
         std::filesystem::rename(In(d, "QUINTARO.DB"), In(d, "theirs.db"));
         ASSERT_EQ(symlink("theirs.db", In(d, "QUINTARO.DB").c_str()), 0);
         ASSERT_EQ(lchown(In(d, "QUINTARO.DB").c_str(), 12345, 12345), 0);
       },
       "Cannot use the history QUINTARO.DB: a link of another account's, or to no file!"},
      {"a mistake in QUINTARO.CFG, --strict",
       [](const Test_Dir& d) {
         std::string config = Read_File(In(d, "QUINTARO.CFG"));
         Write_File(In(d, "QUINTARO.CFG"), config.replace(config.rfind("BRED"), 4, "BREDD"));
       },
       "QUINTARO.CFG has mistakes: nothing written.",
       1,
       {"week", "--date", "2026-12-03", "--strict"}},
      {"the history given as the users file",
       [](const Test_Dir&) {},
       "QUINTARO.DB is the history QUINTARO.DB, not a users file!",
       1,
       {"week", "--date", "2026-12-03", "--users", "QUINTARO.DB"}},
      {"a bulletin that leads to the history",
       [](const Test_Dir& d) {
         std::remove(In(d, "WEEK3").c_str());
         ASSERT_EQ(symlink("QUINTARO.DB", In(d, "WEEK3").c_str()), 0);
       },
       "Cannot create WEEK3!"},
      {"an earlier date",
       [](const Test_Dir&) {},
       "2026-12-01 is before the last night in QUINTARO.DB, 2026-12-02: refused: "
       "quintaro-period forget 2026-12-02 removes the nights from then on.\n",
       2,
       {"week", "--date", "2026-12-01"}},
      {"read-only directory",
       [](const Test_Dir& d) { chmod(In(d, "QUINTARO.DB").c_str(), 0666); },
       "Cannot use the history QUINTARO.DB: ",
       1,
       {"week", "--date", "2026-12-03"},
       [] {
         // Root writes anywhere: the run is another user's.
         if (chmod(".", 0555) != 0 ||
             (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)))
           _exit(125);
       }},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    Test_Dir dir = Make_Test_Dir();
    chmod(dir.path.c_str(), 0755);
    Two_Nights(dir);
    c.make(dir);
    Write_Board(dir, Small_Board(2));
    std::map<std::string, std::string> before = Files(dir);
    // Another account's run needs a program it may start.
    Program_Result r =
        Run_With(dir, c.in_child ? Program_For_All(QUINTARO_PERIOD_BINARY) : QUINTARO_PERIOD_BINARY,
                 c.arguments, c.in_child);
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    // The history's journal is its own, emptied and kept beside it: a run
    // makes it again where another program (this test's SQL) removed it.
    std::map<std::string, std::string> after = Files(dir);
    if (!before.count("QUINTARO.DB-journal") && after.count("QUINTARO.DB-journal") &&
        after["QUINTARO.DB-journal"].empty())
      after.erase("QUINTARO.DB-journal");
    EXPECT_EQ(after, before);
    Remove_Test_Dir(dir);
  }
}

// A mistyped option never runs: status 2, every file as it was.
TEST(History, AnUnknownArgumentTouchesNoFile) {
  Test_Dir dir = Make_Test_Dir();
  Two_Nights(dir);
  std::map<std::string, std::string> before = Files(dir);
  for (std::vector<std::string> args :
       {std::vector<std::string>{"week", "--chek"}, {"weak"}, {"week", "--strict", "x"}}) {
    Program_Result r = Run_Period(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(r.errors.starts_with("quintaro-period: unknown argument '" + args.back() +
                                     "'\nusage: quintaro-period "))
        << r.errors;
  }
  EXPECT_EQ(Files(dir), before);
  Remove_Test_Dir(dir);
}

// Another program that holds the history (the sqlite3 shell, the run
// before) is waited for a minute, then the run stops and changes nothing.
TEST(History, AHistoryHeldByAnotherConnectionIsWaitedFor) {
  Test_Dir dir = Make_Test_Dir();
  Two_Nights(dir);
  Write_Board(dir, Small_Board(2));
  // Read before the lock is taken: closing any descriptor of the file would
  // drop this process's locks on it.
  std::map<std::string, std::string> before = Files(dir);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(In(dir, "QUINTARO.DB").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  Program_Result r = Run_Period(dir, {"week", "--date", "2026-12-03"});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Cannot use the history QUINTARO.DB: database is locked!"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(Files(dir), before);
  // A run started while another holds the history waits for it to let go,
  // then records its night.
  ASSERT_EQ(sqlite3_open(In(dir, "QUINTARO.DB").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  int pid = Start_Program(dir, QUINTARO_PERIOD_BINARY, {"week", "--date", "2026-12-03"});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  r = Wait_Program(dir, pid);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(History_Number(dir, "SELECT count(*) FROM nights WHERE night = '2026-12-03'"), 1);
  Remove_Test_Dir(dir);
}

TEST(History, ARunKilledAtAnyMomentLeavesTheHistoryAsItWas) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 10, 10);
  auto board = [](int night) {
    Board b;
    for (int k = 0; k < 20000; ++k) {
      Fixture_User u;
      u.name = "CALLER " + std::to_string(k);
      u.city = "Town " + std::to_string(k % 500);
      u.times_on = static_cast<int16_t>(k % 300 + (k % 3 == 0 ? night : 0));
      b.push_back(u);
    }
    return b;
  };
  Write_Board(dir, board(0));
  ASSERT_EQ(Run_Period(dir, {"week", "--date", "2026-12-01"}).status, 0);
  History_Rows first = Contents(dir);
  Write_Board(dir, board(1));
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run_Period(dir, {"week", "--date", "2026-12-02"}).status, 0);
  auto run_time = std::chrono::steady_clock::now() - start;
  History_Rows second = Contents(dir);
  ASSERT_NE(first, second);
  // Back to the first night only: the second is recorded again and killed.
  ASSERT_TRUE(History_Sql(dir,
                          "DELETE FROM changes WHERE night = '2026-12-02';"
                          "DELETE FROM nights WHERE night = '2026-12-02';"
                          "DELETE FROM states WHERE night = '2026-12-02'"));
  ASSERT_EQ(Contents(dir), first);
  std::mt19937 random(5);
  int killed = 0;
  for (int round = 0; round < 12; ++round) {
    int pid = Start_Program(dir, QUINTARO_PERIOD_BINARY, {"week", "--date", "2026-12-02"});
    auto delay = std::chrono::duration_cast<std::chrono::microseconds>(run_time) *
                 static_cast<int>(random() % 100) / 100;
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    Program_Result r = Wait_Program(dir, pid);
    History_Rows now = Contents(dir);
    if (r.status == 128 + SIGKILL) ++killed;
    EXPECT_TRUE(now == first || now == second) << "round " << round;
    if (now == second) {
      ASSERT_TRUE(History_Sql(dir,
                              "DELETE FROM changes WHERE night = '2026-12-02';"
                              "DELETE FROM nights WHERE night = '2026-12-02';"
                              "DELETE FROM states WHERE night = '2026-12-02'"));
    }
  }
  EXPECT_GT(killed, 3);
  Remove_Test_Dir(dir);
}

// The manual's back-fill recipe, exactly as it stands there: ten dated
// backups recorded with --users. The board's own users file stays byte for
// byte, and the history is the one the ten nightly runs would have made,
// with the users file named USERS and ../USERS alike.
std::string Manual_Recipe() {
  std::string manual = Read_File(std::string(SOURCE_DIR) + "/doc/quintaro-period.1");
  size_t at = manual.find("Back-filling a month from backups");
  at = manual.find(".nf\n", at) + 4;
  std::string recipe = manual.substr(at, manual.find(".fi\n", at) - at);
  const std::string binary = QUINTARO_PERIOD_BINARY;
  for (size_t p = 0; (p = recipe.find("quintaro-period ", p)) != std::string::npos;
       p += binary.size())
    recipe.replace(p, 15, binary);
  return recipe;
}

TEST(History, TheManualsBackFillRecipeLeavesTheUsersFileAlone) {
  const std::string recipe = Manual_Recipe();
  ASSERT_NE(recipe.find("--users"), std::string::npos) << recipe;
  for (const char* path : {"USERS", "../USERS"}) {
    SCOPED_TRACE(path);
    Test_Dir top = Make_Test_Dir(), nightly = Make_Test_Dir();
    bool up = std::string(path) == "../USERS";
    Test_Dir here = up ? Test_Dir{In(top, "bulletins")} : top;
    std::filesystem::create_directories(In(here, "backup"));
    for (const Test_Dir* d : {&here, &nightly})
      Write_File(In(*d, "QUINTARO.CFG"), Config_Text_Of({{Path_Line, d == &here ? path : "USERS"},
                                                         {Mode_Line, "SEPARATE"}}));
    Board_Options board;
    board.records = 2000;
    for (int night = 0; night < 10; ++night) {
      board.nights = night;
      std::string date = "2026-11-" + std::string(night < 9 ? "0" : "") + std::to_string(night + 1);
      ASSERT_TRUE(Write_Board(In(here, "backup/USERS." + date), board));
      ASSERT_TRUE(Write_Board(In(nightly, "USERS"), board));
      ASSERT_EQ(Run_Period(nightly, {"month", "--date", date}).status, 0);
    }
    // Tonight's live file, which no backup may replace.
    board.nights = 20;
    std::string live = up ? In(top, "USERS") : In(here, "USERS");
    ASSERT_TRUE(Write_Board(live, board));
    const std::string live_bytes = Read_File(live);
    Program_Result r = Run_With(here, "/bin/sh", {"-c", recipe});
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(Read_File(live), live_bytes);
    EXPECT_EQ(Contents(here), Contents(nightly));
    for (const char* name : {"MONTH1", "MONTH2", "MONTH3", "MONTH4"})
      EXPECT_EQ(Read_File(In(here, name)), Read_File(In(nightly, name))) << name;
    Remove_Test_Dir(top);
    Remove_Test_Dir(nightly);
  }
}

// A night recorded under a wrong date blocks every later night until it is
// forgotten; forgetting gives back, row for row, the history that never
// recorded it, and the nights go on.
TEST(History, ForgettingNightsGivesBackTheHistoryBeforeThem) {
  Test_Dir typed = Make_Test_Dir(), never = Make_Test_Dir();
  for (const Test_Dir* d : {&typed, &never}) Write_Period_Config(*d, 5, 5);
  // Three weeks ago, and then today and tomorrow typed for the nights after.
  const int64_t today = Machine_Today();
  const std::string nights[] = {Iso_Text(today - 24), Iso_Text(today - 23), Iso_Text(today - 22),
                                Iso_Text(today), Iso_Text(today + 1)};
  for (int n = 0; n < 5; ++n) {
    for (const Test_Dir* d : {&typed, &never}) {
      if (d == &never && n >= 3) continue;
      Write_Board(*d, Small_Board(n));
      ASSERT_EQ(Run_Period(*d, {"week", "--date", nights[n]}).status, 0);
    }
  }
  Write_Board(typed, Small_Board(5));
  std::map<std::string, std::string> before = Files(typed);
  const std::string real = Iso_Text(today - 21);
  Program_Result r = Run_Period(typed, {"week", "--date", real});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.output.ends_with(real + " is before the last night in QUINTARO.DB, " + nights[4] +
                                 ": refused: quintaro-period forget " + nights[3] +
                                 " removes the nights from then on.\n"))
      << r.output;
  EXPECT_EQ(r.output.find("Recording"), std::string::npos);
  EXPECT_EQ(Files(typed), before);

  r = Run_Period(typed, {"forget", nights[3]});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.output.ends_with("Forgot 2 nights, " + nights[3] + " to " + nights[4] + ".\n"))
      << r.output;
  // The cache keeps fewer nights than the history that never recorded the
  // forgotten ones: those they needed are gone with them.
  Expect_Fewer_States(Contents(typed), Contents(never), nights[2]);
  // And a night of its own, in the middle of the real ones.
  r = Run_Period(typed, {"forget", nights[2]});
  EXPECT_TRUE(r.output.ends_with("Forgot 1 night, " + nights[2] + ".\n")) << r.output;
  EXPECT_TRUE(Run_Period(typed, {"forget", nights[2]})
                  .output.ends_with("No night on or after " + nights[2] +
                                    " in QUINTARO.DB: nothing forgotten.\n"));
  for (const Test_Dir* d : {&typed, &never}) {
    Write_Board(*d, Small_Board(2));
    ASSERT_EQ(Run_Period(*d, {"week", "--date", nights[2]}).status, 0);
  }
  EXPECT_EQ(Contents(typed), Contents(never));
  Remove_Test_Dir(typed);
  Remove_Test_Dir(never);
}

// Several periods in one run: the night recorded once, and bulletins byte
// for byte those of one run for each period.
TEST(History, SeveralPeriodsInOneRunWriteWhatSeparateRunsWrite) {
  Test_Dir together = Make_Test_Dir(), apart = Make_Test_Dir();
  for (const Test_Dir* d : {&together, &apart}) {
    Write_Period_Config(*d, 5, 5);
    for (int n = 0; n < 3; ++n) {
      Write_Board(*d, Small_Board(n));
      std::string date = "2026-12-0" + std::to_string(n + 1);
      if (d == &together) {
        ASSERT_EQ(
            Run_Period(*d, {"week", "month", "--out", "MON", "days", "2", "--date", date}).status,
            0);
        continue;
      }
      for (std::vector<std::string> args :
           {std::vector<std::string>{"week"}, {"month", "--out", "MON"}, {"days", "2"}}) {
        args.insert(args.end(), {"--date", date});
        ASSERT_EQ(Run_Period(*d, args).status, 0);
      }
    }
  }
  // The history's bytes differ (each separate run records the night again),
  // its rows do not.
  std::map<std::string, std::string> one = Files(together), each = Files(apart);
  one.erase("QUINTARO.DB");
  each.erase("QUINTARO.DB");
  EXPECT_TRUE(one == each);
  EXPECT_TRUE(Contents(together) == Contents(apart));
  // The configuration, the board and the history's journal beside them.
  EXPECT_EQ(Directory_Listing(together).size(), 4u + 12u);
  Remove_Test_Dir(together);
  Remove_Test_Dir(apart);
}

// A week from Sunday, on a Monday, is the last two days; from Monday, the
// last day.
TEST(History, AWeekStartsOnTheDayGiven) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  // Saturday, Sunday and Monday.
  for (int n = 0; n < 3; ++n) {
    Write_Board(dir, Small_Board(n));
    ASSERT_EQ(Run_Period(dir, {"week", "days", "2", "days", "1", "--date",
                               "2026-12-" + std::to_string(19 + n)})
                  .status,
              0);
  }
  ASSERT_EQ(
      Run_Period(dir, {"week", "--out", "SUN", "--week-start", "sunday", "--date", "2026-12-21"})
          .status,
      0);
  for (int k = 1; k <= 4; ++k) {
    std::string n = std::to_string(k);
    EXPECT_EQ(Table_Rows(Read_File(In(dir, "SUN" + n))),
              Table_Rows(Read_File(In(dir, "DAYS2" + n))));
    EXPECT_EQ(Table_Rows(Read_File(In(dir, "WEEK" + n))),
              Table_Rows(Read_File(In(dir, "DAYS1" + n))));
  }
  EXPECT_NE(Table_Rows(Read_File(In(dir, "SUN4"))), Table_Rows(Read_File(In(dir, "WEEK4"))));
  Remove_Test_Dir(dir);
}

// Nights whose changes were pruned cannot be taken back, and the run says
// from which night on they can; nights that pruned themselves are said to.
TEST(History, ForgettingWhatWasPrunedIsRefusedOrSaid) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  for (int n = 0; n < 8; ++n) {
    Write_Board(dir, Small_Board(n));
    ASSERT_EQ(Run_Period(dir, {"days", "2", "--keep", "2", "--no-movement", "--date",
                               "2026-12-0" + std::to_string(n + 1)})
                  .status,
              0);
  }
  History_Rows before = Contents(dir);
  Program_Result r = Run_Period(dir, {"forget", "2026-12-03"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.output.ends_with(
      "Cannot forget the nights from 2026-12-03: QUINTARO.DB keeps the changes of the nights "
      "from 2026-12-07 on only (see --keep): quintaro-period forget 2026-12-07 or later.\n"))
      << r.output;
  EXPECT_EQ(Contents(dir), before);
  // A night that pruned past every night before it.
  ASSERT_EQ(
      Run_Period(dir, {"days", "2", "--keep", "1", "--no-movement", "--date", "2026-12-09"}).status,
      0);
  r = Run_Period(dir, {"forget", "2026-12-09"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      r.output.ends_with("Forgot 1 night, 2026-12-09.\nThe nights forgotten had pruned "
                         "the changes before 2026-12-09, which cannot come back: periods "
                         "start there at the earliest.\n"))
      << r.output;
  Remove_Test_Dir(dir);
}

TEST(History, PruningChangesNoPeriodInsideTheDaysKept) {
  Test_Dir whole = Make_Test_Dir(), pruned = Make_Test_Dir();
  for (const Test_Dir* d : {&whole, &pruned}) Write_Period_Config(*d, 5, 5);
  std::mt19937 random(9);
  Board board = Small_Board(0);
  // With the movement a run keeps, besides, what its periods' previous
  // periods need: here the month before this one, 62 days at the most.
  for (int night = 0; night < 90; ++night) {
    for (Fixture_User& u : board)
      if (random() % 4 == 0) u.times_on = static_cast<int16_t>(u.times_on + random() % 3);
    std::string date = Iso_Text(Day_Number({2026, 1, 1}) + night);
    for (const Test_Dir* d : {&whole, &pruned}) Write_Board(*d, board);
    std::vector<std::string> args = {"week", "days", "12", "month", "--date", date};
    ASSERT_EQ(Run_Period(whole, args).status, 0);
    args.insert(args.end(), {"--keep", "31"});
    ASSERT_EQ(Run_Period(pruned, args).status, 0);
    for (const std::string& name : Directory_Listing(whole))
      if (name != "QUINTARO.DB") {
        ASSERT_EQ(Read_File(In(whole, name)), Read_File(In(pruned, name))) << date << " " << name;
      }
  }
  EXPECT_LT(Read_File(In(pruned, "QUINTARO.DB")).size(),
            Read_File(In(whole, "QUINTARO.DB")).size());
  // A period longer than what is kept starts where the history does.
  ASSERT_EQ(Run_Period(pruned, {"days", "70", "--date", "2026-04-01", "--keep", "31"}).status, 0);
  EXPECT_NE(Read_File(In(pruned, "DAYS701")).find(", since 01/31/2026"), std::string::npos);
  // One the history covers, but not the period before it: a blank movement.
  ASSERT_EQ(Run_Period(pruned, {"days", "40", "--date", "2026-04-01", "--keep", "31"}).status, 0);
  std::vector<std::string> rows = Table_Rows(Read_File(In(pruned, "DAYS401")));
  ASSERT_FALSE(rows.empty());
  for (const std::string& row : rows) {
    size_t side = row.find('\xBA');
    ASSERT_NE(side, std::string::npos);
    // The side, the data's colour code, then the movement's four columns.
    EXPECT_EQ(row.substr(side + 5, 4), "    ") << row;
  }
  Remove_Test_Dir(whole);
  Remove_Test_Dir(pruned);
}

}  // namespace

// A cache of states that is missing, damaged or padded, or a history of an
// earlier version, is built again from changes: the run goes on and writes
// bulletin for bulletin and row for row what the history that kept them
// writes, saying once on standard error what was built again.
TEST(History, AHistoryWithoutWholeStatesGoesOnAsBefore) {
  // The layouts of versions 1 and 2, each name's state in a table latest,
  // without the nightly cache of version 4.
  const std::string older_latest =
      "DROP VIEW latest; CREATE TABLE latest(name BLOB PRIMARY KEY, night TEXT NOT NULL,"
      " city BLOB NOT NULL, times_on INTEGER NOT NULL, uploads INTEGER NOT NULL,"
      " downloads INTEGER NOT NULL) WITHOUT ROWID; INSERT INTO latest SELECT name, max(night),"
      " city, times_on, uploads, downloads FROM changes GROUP BY name; DROP TABLE states;"
      " DROP TABLE nightly;";
  const std::string version_1 = older_latest + "PRAGMA user_version = 1";
  const std::string version_2 =
      older_latest +
      "CREATE TABLE states(night TEXT PRIMARY KEY, cities BLOB NOT NULL, names INTEGER NOT "
      "NULL, data BLOB NOT NULL); PRAGMA user_version = 2";
  struct Case {
    const char* name;
    std::string sql;
    const char* said;  // on standard error, or nothing
  };
  const Case cases[] = {
      {"version 1", version_1, nullptr},
      {"version 2", version_2, nullptr},
      {"states deleted", "DELETE FROM states",
       "QUINTARO.DB: its states of 2026-12-03 were missing: built again from its changes.\n"},
      {"a byte changed",
       "UPDATE states SET data = substr(data, 1, 20) || x'FF' || substr(data, 22)"
       " WHERE night = '2026-12-03'",
       "QUINTARO.DB: its states of 2026-12-03 were damaged: built again from its changes.\n"},
      {"cut short",
       "UPDATE states SET data = substr(data, 1, length(data) - 3) WHERE night = '2026-12-03'",
       "QUINTARO.DB: its states of 2026-12-03 were damaged: built again from its changes.\n"},
      {"cities padded",
       "UPDATE states SET cities = cities || zeroblob(5000000) WHERE night = '2026-12-03'",
       "QUINTARO.DB: its states of 2026-12-03 were damaged: built again from its changes.\n"},
      {"checksum changed", "UPDATE states SET checksum = checksum + 1 WHERE night = '2026-12-03'",
       "QUINTARO.DB: its states of 2026-12-03 were damaged: built again from its changes.\n"},
  };
  auto night = [](const Test_Dir& d, int n) {
    Write_Board(d, Small_Board(n));
    return Run_Period(d, {"week", "month", "days", "3", "--date",
                          Iso_Text(Day_Number(Civil_Date{2026, 11, 24}) + n)});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Test_Dir older = Make_Test_Dir(), newer = Make_Test_Dir();
    for (const Test_Dir* d : {&older, &newer}) {
      Write_Period_Config(*d, 5, 5);
      for (int n = 0; n < 10; ++n) ASSERT_EQ(night(*d, n).status, 0);
    }
    ASSERT_TRUE(History_Sql(older, c.sql.c_str()));
    ASSERT_EQ(Contents(older).recorded, Contents(newer).recorded);
    Write_Board(older, Small_Board(10));
    // A check says what a run does first, and leaves it as it is.
    if (!c.said) {
      const std::string before = Read_File(In(older, "QUINTARO.DB"));
      Program_Result check = Run_Period(older, {"week", "--check", "--date", "2026-12-04"});
      EXPECT_EQ(check.status, 0) << check.output;
      EXPECT_NE(check.output.find(", which a run upgrades first:\n"), std::string::npos)
          << check.output;
      EXPECT_EQ(Read_File(In(older, "QUINTARO.DB")), before);
    }
    // A run refused after the upgrade keeps it.
    ASSERT_EQ(Run_Period(older, {"week", "--date", "2026-11-01"}).status, 2);
    EXPECT_EQ(History_Number(older, "PRAGMA user_version"), 4);
    for (int n = 10; n < 14; ++n) {
      SCOPED_TRACE(n);
      Program_Result r = night(older, n);
      ASSERT_EQ(r.status, 0) << r.output;
      ASSERT_EQ(night(newer, n).status, 0);
      EXPECT_EQ(r.errors, n == 10 && c.said ? c.said : "");
      std::map<std::string, std::string> a = Files(older), b = Files(newer);
      a.erase("QUINTARO.DB");
      b.erase("QUINTARO.DB");
      EXPECT_TRUE(a == b);
      // The cache is built again for the nights a run goes on from, not for
      // the periods' first nights.
      Expect_Fewer_States(Contents(older), Contents(newer),
                          Iso_Text(Day_Number(Civil_Date{2026, 11, 24}) + n));
    }
    // Padding is not carried into later nights.
    EXPECT_LT(History_Number(older, "SELECT max(length(cities)) FROM states"), 1000);
    Remove_Test_Dir(older);
    Remove_Test_Dir(newer);
  }
}

// latest is each name's last change, whatever pruning took: a name that
// has not called since the first night keeps its state, a night recorded
// again or forgotten gives back the change before it, even one pruned.
TEST(History, PruningKeepsEachNamesLastChange) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  // BUSY calls every night, LATE only on the first night and the tenth,
  // QUIET never again.
  auto board = [](int night, int late_calls) {
    Board b(3);
    b[0].name = "BUSY";
    b[0].times_on = static_cast<int16_t>(10 + night);
    b[1].name = "LATE";
    b[1].times_on = static_cast<int16_t>(night < 9 ? 5 : late_calls);
    b[2].name = "QUIET";
    b[2].times_on = 7;
    for (Fixture_User& u : b) u.city = "Brenlow, QX";
    return b;
  };
  auto latest = [&](const char* name) {
    return History_Number(
        dir,
        std::string("SELECT times_on FROM latest WHERE CAST(name AS TEXT) LIKE '") + name + "%'");
  };
  const int64_t first = Day_Number(Civil_Date{2026, 10, 1});
  for (int n = 0; n < 10; ++n) {
    Write_Board(dir, board(n, 8));
    ASSERT_EQ(Run_Period(
                  dir, {"days", "2", "--no-movement", "--keep", "3", "--date", Iso_Text(first + n)})
                  .status,
              0);
  }
  EXPECT_EQ(History_Number(dir, "SELECT count(*) FROM latest"), 3);
  EXPECT_EQ(latest("QUIET"), 7);
  EXPECT_EQ(latest("LATE"), 8);
  EXPECT_EQ(latest("BUSY"), 19);
  // Before what was pruned, only last changes are left.
  EXPECT_EQ(History_Text(dir, "SELECT before FROM pruned"), Iso_Text(first + 7));
  EXPECT_EQ(History_Number(dir,
                           "SELECT count(*) FROM changes c WHERE night < (SELECT before FROM "
                           "pruned) AND EXISTS (SELECT 1 FROM changes d WHERE d.name = c.name "
                           "AND d.night > c.night)"),
            0);
  EXPECT_EQ(
      History_Number(dir, "SELECT count(*) FROM changes WHERE CAST(name AS TEXT) LIKE 'LATE%'"), 1);
  // The tenth night again, LATE with other counts: its change before comes
  // back and is the state before again.
  Write_Board(dir, board(9, 9));
  Program_Result again =
      Run_Period(dir, {"days", "2", "--no-movement", "--keep", "3", "--date", Iso_Text(first + 9)});
  ASSERT_EQ(again.status, 0);
  // The states it starts from were kept for it: nothing built again.
  EXPECT_EQ(again.errors, "");
  EXPECT_EQ(latest("LATE"), 9);
  EXPECT_EQ(
      History_Number(dir,
                     "SELECT was_times_on FROM changes WHERE CAST(name AS TEXT) LIKE 'LATE%' AND "
                     "night = '" +
                         Iso_Text(first + 9) + "'"),
      5);
  Program_Result r = Run_With(dir, QUINTARO_PERIOD_BINARY, {"forget", Iso_Text(first + 9)});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(latest("LATE"), 5);
  EXPECT_EQ(latest("QUIET"), 7);
  EXPECT_EQ(latest("BUSY"), 18);
  Remove_Test_Dir(dir);
}
