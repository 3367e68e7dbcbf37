// The steps both programs take before their own: QUINTARO.CFG read and
// checked, the users file opened and checked. Each gives false and the
// stop's message when the run must stop there.
#pragma once

#include <string>
#include <vector>

#include "config.h"
#include "console.h"
#include "template_file.h"
#include "users_file.h"

struct Step_Options {
  bool write_defaults = true;  // a missing QUINTARO.CFG is written with them
  bool quiet = false;          // warnings are only kept, not printed
  bool strict = false;         // any warning stops the run
};

// The stops of a strict run with warnings: the configuration's, the
// templates'.
constexpr const char* Strict_Stop = "QUINTARO.CFG has mistakes: nothing written.\n";
constexpr const char* Strict_Templates_Stop = "The templates have mistakes: nothing written.\n";

// `defaults` says that there was none and its defaults were read.
bool Read_Checked_Config(Console& console, const Step_Options& options, Config& config,
                         bool& defaults, std::vector<std::string>& warnings, std::string& stop);

// The tables' templates from `dir` (none when it is empty), and CHART.TPL
// into `chart` when the run draws charts; their warnings stop a strict run
// as the configuration's do.
bool Read_Checked_Templates(const Step_Options& options, const std::string& dir,
                            std::vector<Sysop_Template>& templates, Sysop_Template* chart,
                            std::vector<std::string>& warnings, std::string& stop);

bool Open_Checked_Users(Console& console, const Step_Options& options, const Config& config,
                        Users_File& users, std::vector<std::string>& warnings, std::string& stop);
