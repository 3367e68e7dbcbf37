// What the reports find, before any format: for each table its rows, in
// the order shown. Every renderer (the bulletin, ANSI, JSON, the web page)
// writes these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bulletin_date.h"
#include "city_tally.h"
#include "rankings.h"
#include "users_file.h"

struct City_Row {
  HomeTown city;
  float percent;  // of all calls, as the bulletin prints it (two decimals)
};

struct Table_Rows {
  int ranking = 0;  // its definition in Rankings
  int size = 0;     // the configured size
  // A period table's title ("Top 10 Callers - This Week"), centred in the
  // frame; empty for a lifetime table, which has its frame's own. A period
  // table without rows says so (its ranking's `none`).
  std::string title{};
  std::vector<City_Row> cities{};
  std::vector<SysRecord> users{};
  // A period table's movement since the previous period, when it is shown:
  // each row's position in the previous period's table of its kind (1 for
  // the first row), 0 for a row that was not in it. Not `compared` when
  // the history has no night before the period: the column is blank.
  bool movement = false;
  bool compared = false;
  std::vector<int32_t> previous{};
  // A period table's users rows' records in tonight's file.
  std::vector<int32_t> records{};
  // With --charts: each row's activity in the count the table ranks, one
  // value for each of the period's nights (Period_Facts::nights), a night
  // not measured as Not_Measured. Empty otherwise.
  std::vector<std::vector<int64_t>> by_night{};
  size_t Rows() const { return cities.size() + users.size(); }
  const Ranking_Def& Def() const { return Rankings[ranking]; }
};

// A night's activity on the board, from the history's changes: the calls
// (times on, with the reset rule of the period tables), the callers (names
// whose calls count that night), the uploads and the downloads. A night is
// `measured` when the history has a record of it and of a night before it:
// after nights the machine was off, what happened on them counts on the
// night that follows. One not `recorded` is missing: the machine was off,
// the history had not begun, or its changes were pruned (--keep). One
// recorded but not measured is the first night the history knows: nothing
// before it to compare.
struct Night_Activity {
  std::string night;  // ISO date
  int64_t day = 0;    // its day number (civil_date.h)
  bool recorded = false;
  bool measured = false;
  int64_t calls = 0, callers = 0, uploads = 0, downloads = 0;
};
constexpr int64_t Not_Measured = -1;

// What a period's tables cover, for the formats that say so.
struct Period_Facts {
  std::string kind;       // "week", "month" or "days"
  int days = 0;           // for "days"
  std::string first_day;  // ISO dates
  std::string tonight;
  std::string since;  // the history's first day, when it is younger than the period
  std::string label;  // "This Week", and since when
  // With --charts: every night from the period's first day to tonight, in
  // order. Empty otherwise, and then no format shows a chart.
  std::vector<Night_Activity> nights{};
};

// One run's tables for one period, or the lifetime's.
struct Tops {
  Bulletin_Date date{};
  int32_t records = 0;
  bool period = false;
  Period_Facts facts{};  // when `period`
  std::vector<Table_Rows> tables{};
};
