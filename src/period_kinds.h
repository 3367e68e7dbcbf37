// The kinds of period a run writes, as one table of their rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "period_spec.h"

// What tells one kind of period from another, one entry a kind.
struct Period_Rules {
  Period_Kind kind;
  const char* name;  // on the command line and in the JSON document
  const char* out;   // its bulletins' names without their digit (days: and N)
  // The number of days N follows its name on the command line and in its
  // bulletins' names (DAYS30).
  bool counted;
  // The period's first day: Monday (or Sunday) for a week, the 1st for a
  // month, N - 1 days before tonight for the last N days.
  int64_t (*first_day)(const Period_Spec& o, int64_t tonight);
  // The first day of the period of the same kind just before the one that
  // begins on `first_day`: the week before, the calendar month before, the
  // N days before.
  int64_t (*previous_first_day)(const Period_Spec& o, int64_t first_day);
  // "This Week", "This Month", "Last N Days".
  std::string (*label)(const Period_Spec& o);
};
extern const Period_Rules Period_Kinds[];
const Period_Rules& Rules_Of(const Period_Spec& o);
// The kind a command line names ("week"), or nullptr.
const Period_Rules* Kind_Named(std::string_view name);
// Every kind as a command line names it, `between` each two and `last`
// before the last: "week|month|days N", "week, month or days N".
std::string Kind_Names(const char* between, const char* last);
// The bulletins' names unless --out gives them, as above: "WEEK, MONTH or
// DAYSn".
std::string Default_Out_Names(const char* between, const char* last);
