/*
 * Builds the report as one string and prints nothing itself: warnings first, then the settings and
 * name matches when a record count is known, then the ending shared through Check_Ending.
 */
#include "check.h"

#include "check_lines.h"
#include "config_check.h"
#include "table_names.h"

std::string Check_Summary(const Run_Report& r, int status) {
  std::string out;
  for (const std::string& w : r.warnings) out += w;
  if (r.defaults)
    out += "There is no QUINTARO.CFG: a run would write the default one; checked with it.\n";
  const Config& c = r.config;
  // A negative count drops this whole block, settings included; an empty users file, with 0
  // records, still gets it.
  if (r.records >= 0) {
    out += "Users file:  " + c.inputfilename + ", " + std::to_string(r.records) + " records\n";
    bool separate = Is_Separate_Mode(c.format);
    out += std::string("Mode:        ") + (separate ? "separate (" : "together (") +
           Mode_Tables(separate) + ")\n";
    out += "Sizes:       " + std::to_string(c.TopCitiesSize) + " cities, " +
           std::to_string(c.TopUsersSize) + " users per table\n";
    out += "Colours:     screen " + Readable_Code(r.colors.screen_color) + ", frame " +
           Readable_Code(r.colors.border_color) + ",\n             titles " +
           Readable_Code(r.colors.text_color) + ", data " + Readable_Code(r.colors.data_color) +
           "\n";
    // A name a line, with the records it matches, so that a misspelt
    // sysop's name shows: it matches none.
    for (int k = 0; k < 5; ++k) {
      std::string n = c.Exclude_Names[k];
      // Trailing spaces are cut: "SYSOP   " gives end 4, so 5 characters are kept. An empty or
      // all-blank name gives npos and is shown by a label instead.
      size_t end = n.find_last_not_of(' ');
      out += (k == 0 ? "Left out:    " : "             ") +
             (end == std::string::npos ? std::string("(blank names)") : n.substr(0, end + 1));
      int64_t m = r.excluded_matches[k];
      // A negative count prints the name alone; 0 is printed, as "0 records".
      if (m >= 0) out += ", " + std::to_string(m) + (m == 1 ? " record" : " records");
      out += "\n";
    }
  }
  return out + Check_Ending({r.bulletins, r.outputs, r.templates}, status == Run_Complete,
                            r.stop_message);
}
