// A period whose tables a run writes, as the command line gives it.
#pragma once

#include <string>

enum class Period_Kind { Week, Month, Days };
constexpr int Period_Kind_Count = 3;

// One period whose tables a run writes.
struct Period_Spec {
  Period_Kind kind = Period_Kind::Week;
  int days = 0;     // for Days: 1 to 366
  std::string out;  // the bulletins' names without their digit
  bool week_from_sunday = false;
};
