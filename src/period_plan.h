// What a period of tonight's run covers.
#pragma once

#include <cstdint>
#include <string>

// What a period covers tonight, as its titles and its movement tell it.
struct Period_Plan {
  std::string label;     // as the titles show it: "This Week, since 12/01/2026"
  int64_t first_day;     // the period's own first day
  int64_t counted_from;  // the first day counted: later when the history is younger
  int64_t previous;      // the first day of the period before it
  bool compared;         // the movement is measured against that period
};
