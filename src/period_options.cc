/*
 * Turns quintaro-period's arguments into a Period_Options, or into a Usage_Error with its message,
 * and builds the usage text and default bulletin names. The parser walks the arguments once to
 * gather periods and options, and only then fills in default names and refuses those that would
 * collide with one another or with quintaro's TOP bulletins. Whether a date is too late depends on
 * today, so the parser leaves that to Date_Too_Late.
 */
#include "period_options.h"

#include "period_kinds.h"

#include <string_view>

#include "ascii.h"
#include "device_name.h"
#include "file_formats.h"
#include "output_arguments.h"
#include "rankings.h"
#include "table_names.h"
#include "version.h"

// After the kinds of period on the usage line.
const char Period_Usage_Text[] =
    " [--out NAME] [more periods ...]\n"
    "                       [--date YYYY-MM-DD]\n"
    "                       [--keep DAYS] [--users FILE] [--week-start sunday|monday]\n"
    "                       [--strict] [--no-movement]\n"
    "                       ";
// After the formats.
const char Period_Usage_Synopsis_After[] =
    "\n"
    "                       [--templates DIR] [--board NAME] [--check]\n"
    "       quintaro-period forget YYYY-MM-DD\n"
    "       quintaro-period --help | --version\n"
    "\n"
    "Reads QUINTARO.CFG and the users file as quintaro does, records tonight's\n"
    "counts in the history QUINTARO.DB, and writes the tables of this week (from\n"
    "Monday, or Sunday), this month (from the 1st) or the last N days (1 to 366) as the\n"
    "bulletins ";
// After the bulletins and their default names.
const char Period_Usage_Text_Middle[] =
    " unless given, at most 7 letters, digits, _ or -. Several periods in\n"
    "one run (week month days 30, each with its own --out) record the night\n"
    "once and replace all their bulletins together.\n"
    "\n"
    "  --date D   record tonight as date D (back-filling from old backups);\n"
    "             a date before the last night recorded, or after tomorrow,\n"
    "             is refused\n"
    "  --keep N   keep the history that periods of up to N days need (400)\n"
    "  --users F  read the users file F (a backup, say), not the one QUINTARO.CFG\n"
    "             names; it is only read\n"
    "  --week-start sunday|monday\n"
    "             the day a week begins (monday)\n"
    "  --strict   run, unless QUINTARO.CFG or the templates have mistakes or the\n"
    "             users file looks older than the last night: then write nothing\n"
    "  --check    read everything as a run would, write no file, and print the\n"
    "             warnings and what a run would do; status 0 if it would\n"
    "             complete, 1 if it would stop, 3 if it would complete with\n"
    "             warnings\n"
    "  --no-movement\n"
    "             no column of each row's movement since the previous period\n";
const char Period_Usage_Text_After[] =
    "\n"
    "forget D removes every night recorded on or after D from the history, as if\n"
    "they had never been recorded (after a wrong --date, or a wrong clock).\n"
    "\n"
    "Exit status 0 after a complete run, 1 after any stop, 2 for a wrong\n"
    "command line or a refused date. The manual: man quintaro-period.\n";

const std::string Period_Version_Line = std::string("quintaro-period ") + Version_Text + "\n";

// The output options' lines stand before --help's.
std::string Period_Usage() {
  // The pieces meet in mid-sentence: Period_Usage_Synopsis_After ends with "bulletins " and
  // Period_Usage_Text_Middle begins with " unless given", so their outer spaces and line breaks
  // are part of the text.
  return "usage: quintaro-period " + Kind_Names("|", "|") + Period_Usage_Text +
         Output_Synopsis(true) + Period_Usage_Synopsis_After + Bulletin_Range("NAME") +
         " (SEPARATE mode) or " + Together_Bulletin("NAME") + "; NAME is " +
         Default_Out_Names(", ", " or\n") + Period_Usage_Text_Middle + Output_Usage(true) +
         Period_Usage_Text_After;
}

namespace {

// Digits alone are taken, so a sign, a space or a trailing letter as in 7x fails. Leading zeros
// pass: 007 gives 7. On false, `value` keeps what it held.
bool Parse_Number(std::string_view text, int low, int high, int& value) {
  // Six digits reach 999999 at most, so v cannot overflow an int before the range is tested.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// At most 7 characters, so that the name with its digit is a DOS name.
bool Valid_Out_Name(std::string_view name) {
  if (name.empty() || name.size() > 7) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The answer starts from fresh options, so nothing parsed before the mistake reaches the caller:
// only the action and the message differ from the defaults.
Period_Options Wrong(const std::string& why) {
  Period_Options o;
  o.action = Period_Options::Usage_Error;
  o.error = why;
  return o;
}

}  // namespace

Period_Options Parse_Period_Arguments(int argc, const char* const* argv) {
  Period_Options o;
  // forget counts only as the first argument, and argc must be 3: the program, forget and the
  // date. `dated` stays false here, so the date is not taken for a --date.
  if (argc >= 2 && std::string_view(argv[1]) == "forget") {
    if (argc != 3 || !Parse_Iso_Date(argv[2], o.date))
      return Wrong(
          "forget takes one date as YYYY-MM-DD, the first night to forget, and nothing "
          "else");
    o.action = Period_Options::Forget;
    return o;
  }
  // An --out before any period names the first one.
  std::string early_out;
  // Runs parallel to o.periods: named[i] is true once an --out has followed period i. Both grow
  // together, so back() is there whenever a period is.
  std::vector<bool> named;
  // Kept apart until the loop ends, so that --week-start holds for every period, whether it stands
  // before or after them.
  bool from_sunday = false;
  for (int k = 1; k < argc; ++k) {
    std::string_view a = argv[k];
    // Takes the next argument, whatever it looks like, and moves k past it; when none is left it
    // returns false and k stays.
    auto value = [&](std::string_view& v) {
      if (k + 1 >= argc) return false;
      v = argv[++k];
      return true;
    };
    std::string_view v;
    std::string error;
    // The output options have first claim on each argument; one that is Not_One of them leaves the
    // switch for the chain below. The `continue` belongs to the for loop.
    switch (Parse_Output_Argument(argc, argv, k, o.outputs, true, error)) {
      case Output_Argument::Taken:
        continue;
      case Output_Argument::Wrong:
        return Wrong(error);
      case Output_Argument::Not_One:
        break;
    }
    if (a == "--help" || a == "-h") {
      o.action = Period_Options::Help;
      return o;
    } else if (a == "--version" || a == "-V") {
      o.action = Period_Options::Version;
      return o;
    } else if (const Period_Rules* kind = Kind_Named(a)) {
      if (static_cast<int>(o.periods.size()) == Max_Periods)
        return Wrong("at most " + std::to_string(Max_Periods) + " periods in one run");
      Period_Spec p;
      p.kind = kind->kind;
      if (kind->counted && !(value(v) && Parse_Number(v, 1, 366, p.days)))
        return Wrong(std::string(kind->name) + " needs a number of days from 1 to 366");
      o.periods.push_back(p);
      named.push_back(false);
    } else if (a == "--out") {
      if (!value(v) || !Valid_Out_Name(v))
        return Wrong("--out needs a name of 1 to 7 letters, digits, _ or -");
      for (const std::string& name : Bulletin_Names(std::string(v), true))
        if (Is_Device_Name(name))
          return Wrong("--out " + std::string(v) + " makes a device name, " + name);
      // Before the first period the slot is early_out, afterwards it is the latest period's. In
      // `week --out A --out B` the second --out finds named.back() true and is refused.
      if (o.periods.empty() ? !early_out.empty() : named.back())
        return Wrong("one --out for each period");
      if (o.periods.empty()) {
        early_out = v;
      } else {
        o.periods.back().out = v;
        named.back() = true;
      }
    } else if (a == "--date") {
      if (!value(v) || !Parse_Iso_Date(std::string(v), o.date))
        return Wrong("--date needs a date as YYYY-MM-DD, from 1980 on");
      o.dated = true;
    } else if (a == "--strict" || a == "--check") {
      // A check stops on nothing: a strict one would say a run completes
      // that a strict run would not.
      bool check = a == "--check";
      // Each option looks for the other, whichever came first: in `--check --strict` the second
      // finds the action already Check.
      if (check ? o.strict : o.action == Period_Options::Check)
        return Wrong(std::string(check ? "--strict" : "--check") + " and " + std::string(a) +
                     " do not go together");
      if (check ? o.action == Period_Options::Check : o.strict)
        return Wrong(std::string(a) + " given twice");
      if (check)
        o.action = Period_Options::Check;
      else
        o.strict = true;
    } else if (a == "--no-movement") {
      o.movement = false;
    } else if (a == "--users") {
      // An empty name is refused because an empty `users` stands for the configuration's own file.
      if (!value(v) || v.empty()) return Wrong("--users needs the users file to read");
      o.users = std::string(v);
    } else if (a == "--week-start") {
      if (!value(v) || (v != "sunday" && v != "monday"))
        return Wrong("--week-start needs sunday or monday");
      from_sunday = v == "sunday";
    } else if (a == "--keep") {
      if (!value(v) || !Parse_Number(v, 1, 36600, o.keep))
        return Wrong("--keep needs a number of days from 1 to 36600");
    } else {
      return Wrong("unknown argument '" + std::string(a) + "'");
    }
  }
  if (o.periods.empty()) return Wrong("which period: " + Kind_Names(", ", " or "));
  if (!early_out.empty()) {
    // `--out A week --out B` gets this far, since the second --out found the period still unnamed;
    // it is caught here.
    if (named[0]) return Wrong("one --out for each period");
    o.periods[0].out = early_out;
  }
  // Defaults are filled in before the checks below so that they are compared too: `week week`
  // makes WEEK twice and is refused.
  for (Period_Spec& p : o.periods) {
    p.week_from_sunday = from_sunday;
    if (p.out.empty()) p.out = Default_Out_Name(p);
  }
  // Case aside, as a DOS disk tells names apart; quintaro's own bulletins
  // are never a period's.
  for (const Period_Spec& p : o.periods)
    if (Same_Ascii_Blind(p.out, "TOP"))
      return Wrong("--out " + p.out + " would write " + Bulletin_Range(p.out) +
                   ", quintaro's own bulletins");
  // Nor is the document or the page, wherever it is: nor their screens.
  for (const auto& [format, file] : o.outputs.formats) {
    if (file.empty()) continue;
    std::string_view name = file;
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name. From ../bbs/TOP4 it leaves TOP4.
    name = name.substr(name.find_last_of("/\\") + 1);
    for (const Ranking_Def& r : Rankings)
      for (int f = 0; f < Format_Count; ++f) {
        // The name is held against each ranking's bulletin in each format not named by
        // Option_File: Top2.ans is refused, TOP5 is not, as no ranking has a bulletin 5.
        std::string top = "TOP" + std::to_string(r.bulletin) + Formats[f].suffix;
        if (Formats[f].naming != Format_Naming::Option_File && Same_Ascii_Blind(name, top))
          return Wrong(std::string(Formats[format].option) + " " + file +
                       " would write over quintaro's own " + std::string(name));
      }
  }
  for (size_t i = 0; i < o.periods.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (Same_Ascii_Blind(o.periods[i].out, o.periods[j].out))
        return Wrong("two periods would write " + o.periods[i].out + "1");
  return o;
}

std::string Date_Too_Late(const Period_Options& o, const Civil_Date& today) {
  // Day numbers carry the one day allowed over month and year ends: with today 2026-01-31,
  // 2026-02-01 passes and 2026-02-02 is refused. Without --date, `date` is only its default, so
  // `dated` is asked first.
  if (!o.dated || Day_Number(o.date) <= Day_Number(today) + 1) return "";
  return "--date " + Iso_Text(Day_Number(o.date)) + " is after tomorrow: no such night yet";
}

// A counted kind adds its days: 30 gives DAYS30. The largest, DAYS366, has exactly the 7
// characters Valid_Out_Name allows, so a four-digit count would outgrow a DOS name.
std::string Default_Out_Name(const Period_Spec& o) {
  std::string out = Rules_Of(o).out;
  return Rules_Of(o).counted ? out + std::to_string(o.days) : out;
}
