/*
 * Each step does its reading or opening first, then passes what it found to Warn, which alone
 * decides whether warnings stop the run. A false return always comes with `stop` filled for the
 * caller to show.
 */
#include "run_steps.h"

#include "config_check.h"
#include "platform.h"

namespace {

// Warnings go to standard error as they are found; a strict run stops
// after them with `strict_stop`.
bool Warn(const Step_Options& options, const std::vector<std::string>& found,
          std::vector<std::string>& warnings, std::string& stop,
          const char* strict_stop = Strict_Stop) {
  for (const std::string& w : found) {
    warnings.push_back(w);
    if (!options.quiet) Write_File(Standard_Error(), w.data(), w.size());
  }
  // Tested after the loop, so that a strict run reports every warning of the step before it stops.
  // Only `found` counts: `warnings` may hold those of earlier steps.
  if (options.strict && !found.empty()) {
    stop = strict_stop;
    return false;
  }
  return true;
}

}  // namespace

bool Read_Checked_Config(Console& console, const Step_Options& options, Config& config,
                         bool& defaults, std::vector<std::string>& warnings, std::string& stop) {
  if (!Read_Config(console, config, options.write_defaults, defaults, stop)) return false;
  return Warn(options, Config_Warnings(config), warnings, stop);
}

bool Read_Checked_Templates(const Step_Options& options, const std::string& dir,
                            std::vector<Sysop_Template>& templates, Sysop_Template* chart,
                            std::vector<std::string>& warnings, std::string& stop) {
  // Without a directory `templates` and `chart` stay as the caller gave them.
  if (dir.empty()) return true;
  std::vector<std::string> found;
  if (!Read_Templates(dir, templates, chart, found, stop)) return false;
  return Warn(options, found, warnings, stop, Strict_Templates_Stop);
}

bool Open_Checked_Users(Console& console, const Step_Options& options, const Config& config,
                        Users_File& users, std::vector<std::string>& warnings, std::string& stop) {
  Console_Write(console, "Opening User file....\n");
  if (!Open_Users_File(config.inputfilename, users)) {
    stop = Cannot_Open(config.inputfilename);
    return false;
  }
  // The check needs the opened file's length. A strict stop here leaves the file open, for the
  // caller to close as Stop_Run does.
  return Warn(options, Users_File_Warnings(config, users.length), warnings, stop);
}
