/*
 * Turns a finished Period_Report into the text of a check. Sections appear only when the report's
 * fields hold something for them, so a run that stopped early gives a shorter text. The two
 * helpers word tonight and one period, and Check_Ending closes the text with the outcome.
 */
#include "period_check.h"

#include <climits>

#include "check_lines.h"
#include "civil_date.h"
#include "config.h"
#include "table_names.h"

namespace {

std::string Tonight_Line(const Period_Report& r) {
  std::string night = "Tonight:     " + Iso_Text(r.tonight);
  // INT64_MIN in last means that no night is recorded, so it is tested before last is compared or
  // printed as a date.
  if (r.last == INT64_MIN) return night + ", the history's first night\n";
  if (r.tonight == r.last) return night + " again: a run would record it over the night recorded\n";
  return night + (r.tonight > r.last ? ", after" : ", before") + " the last night recorded, " +
         Iso_Text(r.last) + "\n";
}

std::string Period_Lines(const Period_Report& r, const Period_Plan& p) {
  std::string out = "Period:      " + p.label + "\n             " + Iso_Text(p.first_day) + " to " +
                    Iso_Text(r.tonight);
  // Tested before the comparison with first_day: a start after tonight is also after the period's
  // first day, and the next branch would take it.
  if (p.counted_from > r.tonight)
    out += ": nothing counted yet, the history begins tonight";
  else if (p.counted_from > p.first_day)
    out += ", counted from " + Iso_Text(p.counted_from) + " on";
  // The earlier period ends the day before this one begins: a week from 2026-12-21 is set against
  // 2026-12-14 to 2026-12-20.
  std::string before = Iso_Text(p.previous) + " to " + Iso_Text(p.first_day - 1);
  out += "\n             ";
  if (p.compared) return out + "movement against " + before + "\n";
  if (!r.movement) return out + "no movement column (--no-movement)\n";
  return out + "movement blank: the history does not reach back to " + before + "\n";
}

}  // namespace

std::string Period_Check_Summary(const Period_Report& r, int status) {
  std::string out;
  for (const std::string& w : r.warnings) out += w;
  if (r.defaults)
    out += "There is no QUINTARO.CFG: a run would write the default one; checked with it.\n";
  if (r.records >= 0) {
    out += "Users file:  " + r.users + ", " + std::to_string(r.records) + " records\n";
    std::string tables = Table_Count_Word();
    out += "Mode:        " +
           (r.separate ? "separate (one table in each of a period's " + tables + " bulletins)\n"
                       : "together (all " + tables + " tables in a period's first bulletin)\n");
  }
  if (r.tonight != INT64_MIN) {
    out += std::string("History:     ") + History_File_Name;
    // With the nights unread, r.last says nothing about the history, so only tonight's date is
    // printed.
    if (!r.unread.empty()) {
      out += ", " + r.unread + ":\n             a check reads its nights only after that\n";
      out += "Tonight:     " + Iso_Text(r.tonight) + "\n";
    } else {
      // A history that does not exist yet is ruled out first, then one without nights; only then
      // is last a real date.
      out += !r.history            ? ", none yet: a run would make it\n"
             : r.last == INT64_MIN ? ", no night recorded yet\n"
                                   : ", last night recorded " + Iso_Text(r.last) + "\n";
      out += Tonight_Line(r);
    }
  }
  for (const Period_Plan& p : r.periods) out += Period_Lines(r, p);
  return out + Check_Ending({r.bulletins, r.outputs, r.templates}, status == 0, r.stop_message);
}
