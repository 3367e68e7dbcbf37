// What the period tests share: a board that changes night by night, kept as
// the fixture's own numbers, and the rows of a written table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_dir.h"
#include "users_writer.h"

// The board's users in record order.
using Board = std::vector<Fixture_User>;

void Write_Board(const Test_Dir& dir, const Board& board);
// Thirty callers in three cities, `nights_later` nights on: some of them
// called, up- and downloaded.
Board Small_Board(int nights_later);
// Every file in the directory with its bytes.
std::map<std::string, std::string> Files(const Test_Dir& dir);
// QUINTARO.CFG for USERS with these sizes and mode, the sysop excluded.
void Write_Period_Config(const Test_Dir& dir, int cities, int users,
                         const std::string& mode = "SEPARATE");

// Runs SQL on the history from another connection: false when it fails.
bool History_Sql(const Test_Dir& dir, const std::string& sql);
// The first column of the first row the query gives on the history, read
// from another connection; -1 when there is none.
int64_t History_Number(const Test_Dir& dir, const std::string& sql);
// The same as text, "<none>" for none.
std::string History_Text(const Test_Dir& dir, const std::string& sql);

// The machine's local date as a day number: tonight, for a run without
// --date. Nights of a test are counted back from it, none after tomorrow.
int64_t Machine_Today();

// quintaro-period with these arguments.
Program_Result Run_Period(const Test_Dir& dir, const std::vector<std::string>& arguments);

// The CR LF lines of a bulletin's table between its heading and its bottom
// border; the title line.
std::vector<std::string> Table_Rows(const std::string& bulletin);
std::string Table_Title(const std::string& bulletin);
// The columns of the bulletin's widest line: a byte each, colour codes none.
size_t Widest_Line(const std::string& bulletin);
