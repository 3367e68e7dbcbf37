// A chart bulletin read back as a caller's screen shows it, with none of
// the program's code: its bytes are code page 437 with "@X" colour codes,
// its lines ended CR LF, each chart in a double-line frame.
#pragma once

#include <string>
#include <vector>

struct Read_Chart {
  std::string title;  // "Calls per Night - This Week", without how many nights a bar is
  int per_bar = 1;    // nights a bar, from "each bar 3 nights"
  // Each bar's height in half rows, from the axis up; the files' chart has
  // the downloads' below it in `down` (empty for the calls' chart).
  std::vector<int> heights, down;
  std::vector<int> days;      // the day number under each bar
  std::vector<bool> missing;  // marked as not measured
  std::string total_line;     // the first line under the plot, without its blanks
  std::string legend;         // the line after it, or empty
};

// The bulletin's charts, in order. False, with `error`, for bytes that are
// no chart bulletin: a line not ended CR LF, a frame not closed, a bar that
// does not stand on its axis, a day number that is not one.
bool Read_Charts(const std::string& bulletin, std::vector<Read_Chart>& charts, std::string& error);
