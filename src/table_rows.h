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
  size_t Rows() const { return cities.size() + users.size(); }
  const Ranking_Def& Def() const { return Rankings[ranking]; }
};

// What a period's tables cover, for the formats that say so.
struct Period_Facts {
  std::string kind;       // "week", "month" or "days"
  int days = 0;           // for "days"
  std::string first_day;  // ISO dates
  std::string tonight;
  std::string since;  // the history's first day, when it is younger than the period
  std::string label;  // "This Week", and since when
};

// One run's tables for one period, or the lifetime's.
struct Tops {
  Bulletin_Date date{};
  int32_t records = 0;
  bool period = false;
  Period_Facts facts{};  // when `period`
  std::vector<Table_Rows> tables{};
};
