// quintaro-period's command line.
#pragma once

#include <string>

#include "civil_date.h"

enum class Period_Kind { Week, Month, Days };

struct Period_Options {
  enum Action { Run, Forget, Help, Version, Usage_Error } action = Run;
  std::string error;  // what is wrong with the command line
  Period_Kind kind = Period_Kind::Week;
  int days = 0;        // for Days: 1 to 366
  std::string out;     // the bulletins' names without their digit
  bool dated = false;  // --date given: tonight is `date`, not today
  Civil_Date date{};   // for Forget: the first night forgotten
  int keep = 400;      // days of history kept
  // Any warning about QUINTARO.CFG stops the run before anything is written.
  bool strict = false;
  std::string users;  // --users: this users file, not the configuration's
  bool week_from_sunday = false;
};

Period_Options Parse_Period_Arguments(int argc, const char* const* argv);
// WEEK, MONTH or DAYSn.
std::string Default_Out_Name(const Period_Options& o);

extern const char Period_Usage_Text[];
extern const char Period_Version_Line[];
