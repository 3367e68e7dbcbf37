// Each night of a run's periods as the charts show it: the board's calls,
// callers, uploads and downloads that night, and each ranked row's count,
// from the history's changes (the one truth: nothing else is kept for it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history_db.h"
#include "name_list.h"
#include "table_rows.h"

// What the nights are read with: the history as tonight left it, and the
// names of tonight's records (`names` in name order, `order` each one's
// first record) for the users rows.
struct Series_Source {
  History& history;
  const Name_List& names;
  const std::vector<int32_t>& order;
  int64_t known;  // the first night measured: the history has the night before it
};

// Fills each set's `facts.nights`, one for every night from its first day
// to tonight, and each of its tables' rows' `by_night`, with one read of the
// changes of the nights they cover. A later record of a name has no nights
// of its own: its row's are Not_Measured. False with `error` set when the
// history fails.
bool Fill_Night_Series(const Series_Source& source, std::vector<Tops>& sets, std::string& error);
