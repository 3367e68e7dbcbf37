/*
 * Sets up a test directory with a users file and a configuration, runs the program in it, and
 * reads back what the run left: bulletin text, file bytes and history values. The helpers share no
 * state except the files in that directory, so a test writes the board and configuration before
 * the run and reads afterwards. The history readers each open and close their own SQLite
 * connection.
 */
#include "period_helpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "civil_date.h"
#include "platform.h"
#include "test_board.h"
#include "test_text.h"

void Write_Board(const Test_Dir& dir, const Board& board) {
  // A failed write is recorded without ending the test, so the caller runs on.
  if (!Write_Users_File(In(dir, "USERS"), User_Records(board)))
    ADD_FAILURE() << "cannot write " << In(dir, "USERS");
}

void Write_Period_Config(const Test_Dir& dir, int cities, int users, const std::string& mode) {
  Write_File(In(dir, "QUINTARO.CFG"), Config_Text_Of({{Excluded_Line, "SYSOP"},
                                                      {Cities_Line, std::to_string(cities)},
                                                      {Users_Line, std::to_string(users)},
                                                      {Mode_Line, mode}}));
}

int64_t Machine_Today() {
  Local_Date today = Today();
  return Day_Number(Civil_Date{today.year, today.month, today.day});
}

Program_Result Run_Period(const Test_Dir& dir, const std::vector<std::string>& arguments) {
  return Run_With(dir, QUINTARO_PERIOD_BINARY, arguments);
}

namespace {

// Frame lines in code page 437: a rule joins the sides with ╟, the bottom
// border starts with ╚, a side is ║.
bool Has(const std::string& line, char c) {
  return line.find(c) != std::string::npos;
}

}  // namespace

std::vector<std::string> Table_Rows(const std::string& bulletin) {
  std::vector<std::string> rows;
  int rules = 0;
  for (const std::string& line : Crlf_Lines(bulletin)) {
    // The order of these three checks keeps the borders out: the second rule is counted only after
    // its own line was passed over, and the bottom border stops the loop before it could be added.
    if (Has(line, '\xC8')) break;
    if (rules == 2) rows.push_back(line);
    if (Has(line, '\xC7')) ++rules;
  }
  return rows;
}

std::string Table_Title(const std::string& bulletin) {
  std::vector<std::string> lines = Crlf_Lines(bulletin);
  // Comparing k + 1 with the size keeps an empty bulletin from wrapping below zero and a top
  // border on the last line from reading past the end.
  for (size_t k = 0; k + 1 < lines.size(); ++k)
    if (Has(lines[k], '\xC9')) return lines[k + 1];
  return "";
}

size_t Widest_Line(const std::string& bulletin) {
  size_t widest = 0;
  for (const std::string& line : Crlf_Lines(bulletin)) {
    size_t columns = 0;
    for (size_t k = 0; k < line.size(); ++k) {
      // A colour code is four bytes, @X and two more: "@X1FAB" counts 2 columns. One cut short by
      // the line's end counts as plain text.
      if (line[k] == '@' && k + 3 < line.size() && line[k + 1] == 'X')
        k += 3;
      else
        ++columns;
    }
    widest = std::max(widest, columns);
  }
  return widest;
}

Board Small_Board(int nights_later) {
  Board board;
  const char* cities[] = {"Brenlow, QX", "Quillmere, VR", "Ulgrave, NL"};
  for (int k = 0; k < 30; ++k) {
    Fixture_User u;
    u.name = "CALLER " + std::to_string(k);
    u.city = cities[k % 3];
    u.last_on = "120126";
    // Counts only grow with nights_later: caller 4 has 14 calls at 0 and 14 + 2 * 4 = 22 at 2,
    // while caller 0 gains none, as 0 % 5 is 0.
    u.times_on = static_cast<int16_t>(10 + k % 7 + (k % 4 == 0 ? nights_later * (k % 5) : 0));
    u.uploads = static_cast<int16_t>(k % 3 + (k % 6 == 0 ? nights_later : 0));
    u.downloads = static_cast<int16_t>(k % 11 + (k % 5 == 0 ? 2 * nights_later : 0));
    board.push_back(u);
  }
  return board;
}

std::map<std::string, std::string> Files(const Test_Dir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : Directory_Listing(dir)) files[name] = Read_File(In(dir, name));
  return files;
}

std::string History_Text(const Test_Dir& dir, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  std::string text = "<none>";
  if (sqlite3_open_v2(In(dir, "QUINTARO.DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
          SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  // The statement goes before its connection, which SQLite will not close while one is open;
  // finalizing null does nothing.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return text;
}

bool History_Sql(const Test_Dir& dir, const std::string& sql) {
  sqlite3* db = nullptr;
  // Several statements may be given; those before a failing one stay applied unless the SQL opens
  // a transaction.
  bool ok = sqlite3_open(In(dir, "QUINTARO.DB").c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

int64_t History_Number(const Test_Dir& dir, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  // Stays -1 when opening, preparing or stepping fails; a NULL column reads as 0.
  int64_t number = -1;
  if (sqlite3_open_v2(In(dir, "QUINTARO.DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
          SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    number = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return number;
}
