// A check tells what the run would do beside a stopped run's journal or
// journals that are no files; the history's other journals are never a
// file of a run; a template's width that is no number is a mistake
// --strict stops on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "civil_date.h"
#include "period_helpers.h"
#include "test_text.h"

namespace {

// Two nights recorded, the second yesterday.
Test_Dir Two_Nights() {
  const int64_t today = Machine_Today();
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  for (int n = 0; n < 2; ++n) {
    Write_Board(dir, Small_Board(n));
    EXPECT_EQ(Run_Period(dir, {"week", "--date", Iso_Text(today - 2 + n)}).status, 0);
  }
  Write_Board(dir, Small_Board(2));
  return dir;
}

// A writer killed half way through its transaction: its journal is left
// hot beside the history, as after a run killed by a power cut.
void Leave_Hot_Journal(const Test_Dir& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(In(dir, "QUINTARO.DB").c_str(), &db) != SQLITE_OK) _exit(1);
    sqlite3_exec(db,
                 "PRAGMA cache_size = 1; BEGIN; UPDATE changes SET times_on = times_on + 1000;"
                 " DELETE FROM states;",
                 nullptr, nullptr, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

long Size_Of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A check after a killed run: the run it speaks for rolls the journal back
// and completes, so the check must not say that it would stop.
TEST(PeriodCheck, AfterAKilledRunItSaysWhatTheRunDoes) {
  Test_Dir dir = Two_Nights();
  Leave_Hot_Journal(dir);
  ASSERT_GT(Size_Of(In(dir, "QUINTARO.DB-journal")), 0);
  std::string history = Read_File(In(dir, "QUINTARO.DB"));
  Program_Result check = Run_Period(dir, {"week", "--check"});
  EXPECT_NE(check.status, 1) << check.output;
  EXPECT_EQ(check.output.find("would stop"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("QUINTARO.DB, with a stopped run's journal, which a run rolls back "
                              "first:\n             a check reads its nights only after that\n"),
            std::string::npos)
      << check.output;
  EXPECT_EQ(Read_File(In(dir, "QUINTARO.DB")), history);
  EXPECT_EQ(Run_Period(dir, {"week"}).status, 0);
  Remove_Test_Dir(dir);
}

// Where a run would stop for the history's journal, so does its check,
// with or without a history there.
TEST(PeriodCheck, StopsWhereTheRunStopsForTheJournal) {
  for (bool first_night : {true, false}) {
    SCOPED_TRACE(first_night ? "no history yet" : "two nights");
    Test_Dir dir = first_night ? Make_Test_Dir() : Two_Nights();
    if (first_night) {
      Write_Period_Config(dir, 5, 5);
      Write_Board(dir, Small_Board(0));
    } else {
      ASSERT_EQ(unlink(In(dir, "QUINTARO.DB-journal").c_str()), 0);
    }
    ASSERT_EQ(mkdir(In(dir, "QUINTARO.DB-journal").c_str(), 0755), 0);
    Program_Result check = Run_Period(dir, {"week", "--check"});
    Program_Result run = Run_Period(dir, {"week"});
    ASSERT_EQ(run.status, 1);
    EXPECT_EQ(check.status, 1) << check.output;
    Remove_Test_Dir(dir);
  }
}

// The history's other journals, as the run's journal, are never a file
// of the run's: SQLite takes a -wal beside the history for its own and
// removes it, and the page in it with it.
TEST(HistoryJournals, NoOtherFormatIsTheHistorysWalOrShm) {
  for (const char* name : {"QUINTARO.DB-wal", "QUINTARO.DB-shm", "quintaro.db-WAL"}) {
    for (const char* option : {"--html", "--json"}) {
      SCOPED_TRACE(std::string(option) + " " + name);
      Test_Dir dir = Two_Nights();
      Program_Result r = Run_Period(dir, {"week", option, name});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE((r.output + r.errors).find(std::string("Cannot create ") + name + "!"),
                std::string::npos)
          << r.output << r.errors;
      Remove_Test_Dir(dir);
    }
  }
}

// A check writes no file at all, not even SQLite's shared memory beside a
// -wal it finds.
TEST(PeriodCheck, BesideAWriteAheadLogItMakesNoFile) {
  Test_Dir dir = Two_Nights();
  Write_File(In(dir, "QUINTARO.DB-wal"), "not a journal");
  Program_Result check = Run_Period(dir, {"week", "--check"});
  EXPECT_FALSE(Exists(In(dir, "QUINTARO.DB-shm"))) << check.output;
  EXPECT_EQ(Read_File(In(dir, "QUINTARO.DB-wal")), "not a journal");
  Remove_Test_Dir(dir);
}

// A width that is no number is a mistyped placeholder as @NAME:25 is: warned,
// so that --strict stops on it rather than publish it every night.
TEST(TemplateWidths, AWidthThatIsNoNumberIsWarned) {
  for (const char* piece : {"@TITLE:abc@", "@SIZE:x@", "@DATE: 10@", "@BOARD:+3@"}) {
    SCOPED_TRACE(piece);
    Test_Dir dir = Make_Test_Dir();
    Write_Period_Config(dir, 5, 5);
    Write_Board(dir, Small_Board(0));
    ASSERT_EQ(mkdir(In(dir, "t").c_str(), 0755), 0);
    Write_File(In(dir, "t/CALLERS.TPL"),
               std::string(piece) + "\r\n@ROWS@\r\n@POS:3@ @NAME:25@\r\n@END@\r\n");
    Program_Result r = Run_With(dir, QUINTARO_BINARY, {"--templates", "t", "--strict"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find(std::string("t/CALLERS.TPL:1: ") + piece), std::string::npos)
        << r.errors;
    Remove_Test_Dir(dir);
  }
}

}  // namespace
