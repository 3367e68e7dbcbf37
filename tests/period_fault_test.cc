// Faults injected into whole period nights, in this process, each read of
// the night failed in turn: a night that cannot read its users file stops
// with the file's name and changes no file; a read the night can get past
// changes nothing in what it writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board.h"
#include "fault_vfs.h"
#include "period_helpers.h"
#include "period_run.h"
#include "platform.h"

namespace {

using File_Bytes = std::map<std::string, std::string>;

const std::vector<const char*> Tonight = {"week",  "month",  "--html",
                                          "P.HTM", "--date", "2026-12-04"};

// quintaro-period in this process; `fired` whether the read fault injected
// came to its turn.
In_Process_Run Run_Here(const Test_Dir& dir, const std::vector<const char*>& arguments,
                        bool* fired = nullptr) {
  std::vector<const char*> argv{"quintaro-period"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Period_Options options = Parse_Period_Arguments(static_cast<int>(argv.size()), argv.data());
  return Run_In_Process(dir, [&](Console& console) {
    Period_Report report;
    int status = Run_Period(console, options, Civil_Date{2026, 12, 23}, report);
    if (fired) *fired = Faults.read_failure_in < 0;
    return status;
  });
}

void Write_Night_Board(const Test_Dir& dir, int64_t records, int night) {
  Board_Options board;
  board.records = records;
  board.nights = night;
  board.per_mille = 200;
  if (!Write_Board(In(dir, "USERS"), board)) std::abort();
}

// Three nights of a board whose counts move night by night, recorded with
// their bulletins, and tonight's board in place: the first night before
// last week, so that the week and the month each have the previous period
// their movement is measured against. Tonight's board has `tonight`
// records, new users after the others.
Test_Dir Night_Dir(int64_t records, int64_t tonight) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  const char* nights[] = {"2026-11-25", "2026-11-29", "2026-12-02"};
  for (int n = 0; n < 3; ++n) {
    Write_Night_Board(dir, records, n);
    In_Process_Run r = Run_Here(dir, {"week", "month", "--html", "P.HTM", "--date", nights[n]});
    EXPECT_EQ(r.status, 0) << r.console;
  }
  Write_Night_Board(dir, tonight, 3);
  return dir;
}

void Put_Back(const Test_Dir& dir, const File_Bytes& files) {
  for (const std::string& name : Directory_Listing(dir)) std::filesystem::remove(In(dir, name));
  for (const auto& [name, bytes] : files) Write_File(In(dir, name), bytes);
}

// Every read of a night failed in turn, until the night makes no more.
// A read of the users file, the whole board's or a ranked user's fields
// for a table's row, stops the night as quintaro stops: its message,
// status 1, no bulletin written, no night recorded.
TEST(PeriodFaults, EachReadOfTheUsersFileThatFailsStopsTheNight) {
  constexpr int64_t Records = 700;  // three reads of the whole board
  Test_Dir dir = Night_Dir(Records, Records), reference = Night_Dir(Records, Records);
  const File_Bytes before = Files(dir);
  ASSERT_EQ(Run_Here(reference, Tonight).status, 0);
  const File_Bytes complete = Files(reference);
  int board_reads = 0, ranked_reads = 0;
  bool fired = true;
  for (int64_t k = 0; fired; ++k) {
    SCOPED_TRACE("read " + std::to_string(k));
    ASSERT_LT(k, 1000) << "the reads never end";
    Faults.read_failure_in = k;
    In_Process_Run r = Run_Here(dir, Tonight, &fired);
    if (!fired || r.status == 0) {
      // Past the last read, or a read the night gets past (the history's
      // change counter, looked at once more when a commit fails).
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(Files(dir), complete);
      Put_Back(dir, before);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Files(dir), before);
    bool users = r.console.ends_with("Cannot read USERS!\n");
    if (users && r.console.find("users found.") == std::string::npos) ++board_reads;
    if (users && r.console.find("Recording 2026-12-04") != std::string::npos) ++ranked_reads;
    // Any other read is the configuration's or the history's header.
    EXPECT_TRUE(users || r.console.ends_with("or QUINTARO.CFG not found!\n") ||
                r.console.ends_with("Cannot use the history QUINTARO.DB: cannot be read!\n"))
        << r.console;
  }
  EXPECT_EQ(board_reads, 3);
  // Each row of a users table was read, the week's and the month's, and
  // so were the previous periods' rows.
  size_t rows = 0;
  for (const char* name : {"WEEK2", "WEEK3", "WEEK4", "MONTH2", "MONTH3", "MONTH4"})
    rows += Table_Rows(complete.at(name)).size();
  EXPECT_GT(rows, 0u);
  EXPECT_GT(static_cast<size_t>(ranked_reads), rows);
  Remove_Test_Dir(dir);
  Remove_Test_Dir(reference);
}

// The history as any connection reads it, table by table: each table's
// rows ordered on all their columns, each value with its type, and under
// "" its schema and versions. A journal a night left is rolled back
// first, as the next night would. `integrity` gets what PRAGMA
// integrity_check says.
using History_Tables = std::map<std::string, std::string>;
History_Tables History_Content(const Test_Dir& dir, std::string& integrity) {
  sqlite3* db = nullptr;
  History_Tables tables;
  auto query = [&](const std::string& sql, std::string& into) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      into += "<" + sql + ": " + sqlite3_errmsg(db) + ">";
      return 0;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
        into += std::to_string(sqlite3_column_type(st, c)) + ":";
        into.append(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
        into += '|';
      }
      into += '\n';
    }
    if (rc != SQLITE_DONE) into += "<" + sql + ": " + sqlite3_errmsg(db) + ">";
    int columns = sqlite3_column_count(st);
    sqlite3_finalize(st);
    return columns;
  };
  integrity = "<cannot open>";
  if (sqlite3_open_v2(In(dir, "QUINTARO.DB").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return tables;
  }
  integrity.clear();
  query("PRAGMA integrity_check", integrity);
  std::string& schema = tables[""];
  query("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name", schema);
  query("PRAGMA application_id", schema);
  query("PRAGMA user_version", schema);
  sqlite3_stmt* names = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &names,
                     nullptr);
  std::vector<std::string> table_names;
  while (sqlite3_step(names) == SQLITE_ROW)
    table_names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
  sqlite3_finalize(names);
  for (const std::string& name : table_names) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    std::string none;
    int columns = query("SELECT * FROM " + quoted + " LIMIT 0", none);
    std::string order;
    for (int c = 1; c <= columns; ++c) order += (c > 1 ? ", " : " ORDER BY ") + std::to_string(c);
    query("SELECT * FROM " + quoted + order, tables[name]);
  }
  sqlite3_close(db);
  return tables;
}

// Every file but the history and its journal.
File_Bytes Bulletins(File_Bytes files) {
  files.erase("QUINTARO.DB");
  files.erase("QUINTARO.DB-journal");
  return files;
}

const std::string Sound = "3:ok|\n";
constexpr int64_t Fault_Records = 300;

// Tomorrow's night on the history: its bulletins and what it recorded,
// but for the states, which a night writes again whole.
struct Next_Night {
  File_Bytes bulletins;
  History_Tables history;
  bool operator==(const Next_Night&) const = default;
};
Next_Night Night_After(const Test_Dir& dir, int64_t records) {
  Write_Night_Board(dir, records, 4);
  Next_Night next;
  In_Process_Run r = Run_Here(dir, {"week", "month", "--html", "P.HTM", "--date", "2026-12-05"});
  EXPECT_EQ(r.status, 0) << r.console;
  next.bulletins = Bulletins(Files(dir));
  std::string integrity;
  next.history = History_Content(dir, integrity);
  EXPECT_EQ(integrity, Sound);
  next.history.erase("states");
  return next;
}

// One kind of fault swept over a night: the k-th call for each k, until
// the night makes no more; with `also`, every call of that kind fails too.
struct Sweep {
  Sqlite_Fault kind;
  bool from_then_on = false;  // and every call of its kind after it
  std::optional<Sqlite_Fault> also = std::nullopt;
};

// After each fault, a night that completes (status 0) has recorded the
// whole night and put tonight's bulletins in place; one that stops leaves
// the history the night before and every bulletin as it was. The history
// is sound after every one of them, and the next night is recorded on it
// as on the history it should be.
// Tonight's board has `records`.
void Sweep_History_Faults(const std::vector<Sweep>& sweeps, int64_t records) {
  Test_Dir dir = Night_Dir(Fault_Records, records);
  // After the product's first nights, whose SQLite settings it makes
  // before SQLite is first used.
  ASSERT_TRUE(Install_Fault_Vfs());
  const File_Bytes before = Files(dir);
  std::string integrity;
  const History_Tables before_history = History_Content(dir, integrity);
  ASSERT_EQ(integrity, Sound);
  ASSERT_EQ(Run_Here(dir, Tonight).status, 0);
  const File_Bytes complete = Bulletins(Files(dir));
  const History_Tables complete_history = History_Content(dir, integrity);
  ASSERT_NE(complete_history, before_history);
  const Next_Night complete_next = Night_After(dir, records);
  Put_Back(dir, before);
  const Next_Night before_next = Night_After(dir, records);
  Put_Back(dir, before);

  for (const Sweep& sweep : sweeps) {
    int64_t k = 0;
    bool also_fired = false;
    for (bool fired = true; fired; ++k) {
      SCOPED_TRACE(std::string(Fault_Name(sweep.kind)) + (sweep.from_then_on ? "s from " : " ") +
                   std::to_string(k) +
                   (sweep.also ? std::string(", every ") + Fault_Name(*sweep.also) : ""));
      ASSERT_LT(k, 20000) << "the calls never end";
      Arm_Sqlite_Fault(sweep.kind, k, sweep.from_then_on);
      if (sweep.also) Arm_Sqlite_Fault(*sweep.also, 0, true);
      In_Process_Run r = Run_Here(dir, Tonight);
      Disarm_Sqlite_Faults();
      fired = Sqlite_Fault_Fired(sweep.kind);
      also_fired = also_fired || (sweep.also && Sqlite_Fault_Fired(*sweep.also));
      // With every truncation failing the commit fails too, whether the
      // fault swept fired or not.
      EXPECT_TRUE(fired || r.status == 0 || (sweep.also && Sqlite_Fault_Fired(*sweep.also)))
          << r.console;
      // A journal left behind (the history keeps an empty one) is the next
      // night's to roll back.
      if (std::filesystem::exists(In(dir, "QUINTARO.DB-journal")) &&
          std::filesystem::file_size(In(dir, "QUINTARO.DB-journal")) > 0) {
        EXPECT_NE(r.status, 0);
        const File_Bytes left = Files(dir);
        EXPECT_TRUE(Night_After(dir, records) == before_next);
        Put_Back(dir, left);
      }
      History_Tables history = History_Content(dir, integrity);
      EXPECT_EQ(integrity, Sound);
      if (r.status == 0) {
        EXPECT_EQ(Bulletins(Files(dir)), complete);
        // The states may have been built another way, their cities in
        // another order: they say what tonight's say when tomorrow's night
        // reads them as it reads those.
        if (history.at("states") != complete_history.at("states")) {
          history.erase("states");
          History_Tables rest = complete_history;
          rest.erase("states");
          EXPECT_EQ(history, rest);
          EXPECT_TRUE(Night_After(dir, records) == complete_next);
        } else {
          EXPECT_EQ(history, complete_history);
        }
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.console.ends_with("!\n") &&
                    r.console.find("Cannot use the history QUINTARO.DB: ") != std::string::npos)
            << r.console;
        EXPECT_EQ(Bulletins(Files(dir)), Bulletins(before));
        EXPECT_EQ(history, before_history);
      }
      Put_Back(dir, before);
    }
    // The night makes at least one call of every kind swept.
    EXPECT_GT(k, 1) << Fault_Name(sweep.kind);
    if (sweep.also) {
      EXPECT_TRUE(also_fired) << Fault_Name(*sweep.also);
    }
  }
  Remove_Test_Dir(dir);
}

// Each read, write, sync and lock of the history and its journal, and each
// truncation of the journal, the night's commit (the journal is kept,
// emptied). Every truncation fails after a failed write too (a rollback
// truncates the history back), on a night of new users whose rows make the
// history grow.
TEST(PeriodFaults, EachFaultOfTheHistoryFileLeavesTheNightBeforeOrTheWholeNight) {
  Sweep_History_Faults(
      {
          {Sqlite_Fault::Read},
          {Sqlite_Fault::Read, true},
          {Sqlite_Fault::Write},
          {Sqlite_Fault::Write, true},
          {Sqlite_Fault::Write, false, Sqlite_Fault::Truncate},
          {Sqlite_Fault::Sync},
          {Sqlite_Fault::Sync, true},
          {Sqlite_Fault::Lock},
          {Sqlite_Fault::Busy},
          {Sqlite_Fault::Truncate},
          {Sqlite_Fault::Truncate, true},
      },
      3 * Fault_Records);
}

// Each of SQLite's allocations in a night.
TEST(PeriodFaults, EachFailedAllocationOfSqliteLeavesTheNightBeforeOrTheWholeNight) {
  Sweep_History_Faults({{Sqlite_Fault::Allocation}}, Fault_Records);
}

}  // namespace
