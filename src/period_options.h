// quintaro-period's command line.
#pragma once

#include <string>
#include <vector>

#include "civil_date.h"
#include "output_options.h"
#include "period_spec.h"

// The most periods one run writes, each with a bulletin for each table.
constexpr int Max_Periods = 4;

struct Period_Options {
  // Check: everything read as a run reads it, nothing written, and what a
  // run would do said.
  enum Action { Run, Check, Forget, Help, Version, Usage_Error } action = Run;
  std::string error;                 // what is wrong with the command line
  std::vector<Period_Spec> periods;  // each once, in the order given
  bool dated = false;                // --date given: tonight is `date`, not today
  Civil_Date date{};                 // for Forget: the first night forgotten
  int keep = 400;                    // days of history kept
  // Any warning about QUINTARO.CFG stops the run before anything is written.
  bool strict = false;
  // Each period table shows each row's movement since the previous period.
  bool movement = true;
  std::string users;  // --users: this users file, not the configuration's
  Output_Options outputs;
};

Period_Options Parse_Period_Arguments(int argc, const char* const* argv);
// What is wrong with a --date after tomorrow (today is the machine's local
// date), the nights no board has had yet; empty for any other.
std::string Date_Too_Late(const Period_Options& o, const Civil_Date& today);
// WEEK, MONTH or DAYSn.
std::string Default_Out_Name(const Period_Spec& p);

std::string Period_Usage();
extern const std::string Period_Version_Line;
