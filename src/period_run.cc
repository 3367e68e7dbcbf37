#include "period_run.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <vector>

#include "bulletin_file.h"
#include "colors.h"
#include "config.h"
#include "file_formats.h"
#include "history_db.h"
#include "night_series.h"
#include "no_memory.h"
#include "period_board.h"
#include "period_work.h"
#include "run_files.h"
#include "run_steps.h"
#include "run_stop.h"
#include "version.h"

namespace {

// What a run holds that a stop must let go of, leaving every file as it was.
struct Period_Held {
  Run_Held run;
  History history;
  Period_Report& report;
  bool check = false;
};

// What the history had to say (a cache built again), on standard error, or
// in a check's summary.
void Say_History_Warnings(History& history, Period_Report* report = nullptr) {
  for (const std::string& w : history.warnings) {
    if (report)
      report->warnings.push_back(w);
    else
      Write_File(Standard_Error(), w.data(), w.size());
  }
  history.warnings.clear();
}

// The history let go of with what it had to say, then the stop of either
// program.
int Stop(Console& console, Period_Held& held, const std::string& message, int status) {
  Close_History(held.history);
  Say_History_Warnings(held.history, held.check ? &held.report : nullptr);
  return Stop_Run(console, held.run, held.report.stop_message, message, status);
}

// What the run's steps share, from the banner to the bulletins.
struct Period_Run {
  Console& console;
  const Period_Options& options;
  const Civil_Date& today;
  Period_Held& held;
  Period_Report& report = held.report;
  bool check = held.check;
  // A check writes no file (not even the default QUINTARO.CFG) and keeps
  // its warnings for its summary.
  Step_Options steps{!check, check, options.strict};
  int status = Period_Stopped;  // of a stop
  Config config{};
  Color_Codes colors{};
  std::vector<std::string> users_files{};  // the board's own, and a backup read instead
  // The board keeps the file open: the ranked records are read again.
  Period_Board board{};
  // The names in name order, in a fraction of their bytes.
  Name_List name_list{};
  std::vector<int32_t> order{};
  Night_Board night_board{name_list, order, board.counts, board.city, board.cities};
  int64_t tonight = INT64_MIN;
  int64_t last = INT64_MIN;
  Period_Night night{held.history, board, name_list, order, {}, 0, 0, INT64_MIN, options.movement};
  std::vector<Period_Work> works{};
  std::string failed{};   // the lines of bulletins not put in place
  std::string written{};  // the log's line of the files written
};

// The stop of a history that failed with `error`.
bool History_Failed(std::string& error) {
  error = "Cannot use the history " + error + "!\n";
  return false;
}

// A warning found on the way, on standard error unless the run is a check.
void Warn(Period_Run& r, const std::string& warning) {
  r.report.warnings.push_back(warning);
  if (!r.check) Write_File(Standard_Error(), warning.data(), warning.size());
}

// A count as the sysop reads it: 1,204.
std::string Counted(int64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// A users file older than the last night recorded (a backup given without
// --date) would take every count that went down for a reset: so many
// names with fewer calls, and not none, are no reset.
std::string Older_Warning(const std::string& users, const Fewer_Calls& calls) {
  if (calls.fewer * 2 <= calls.changed) return "";
  return users + " looks older than the night of " + Iso_Text(calls.night) + ": " +
         Counted(calls.fewer) + " of " + Counted(calls.changed) +
         " users whose calls changed have fewer; is it a backup? (--date gives its night)\n";
}

void Show_Banner(Period_Run& r) {
  Clear_Screen(r.console);
  Console_Printf(r.console, "Period Bulletins: QUINTARO v%s \n", Version_Text);
}

// QUINTARO.CFG, its colours, the tables' templates and the users file named.
bool Read_Settings(Period_Run& r, std::string& error) {
  Period_Report& report = r.report;
  Run_Files& run = r.held.run.files;
  if (!Read_Checked_Config(r.console, r.steps, r.config, report.defaults, report.warnings, error))
    return false;
  r.colors = Build_Color_Codes(r.config);
  Sysop_Template* chart = Nights_Asked(r.options.outputs) ? &run.chart_template : nullptr;
  if (!Read_Checked_Templates(r.steps, r.options.outputs.templates, run.templates, chart,
                              report.warnings, error))
    return false;
  // A backup's nights are recorded from the backup, never copied over the
  // board's own users file: neither is written.
  r.users_files = {r.config.inputfilename};
  if (!r.options.users.empty()) r.config.inputfilename = r.options.users;
  r.users_files.push_back(r.config.inputfilename);
  for (const Sysop_Template& t : run.templates)
    if (t.found) report.templates.push_back(t.file);
  if (run.chart_template.found) report.templates.push_back(run.chart_template.file);
  report.users = r.config.inputfilename;
  report.separate = Is_Separate_Mode(r.config.format);
  report.movement = r.options.movement;
  return true;
}

bool Open_Users(Period_Run& r, std::string& error) {
  Users_File& users = r.held.run.users;
  if (!Open_Checked_Users(r.console, r.steps, r.config, users, r.report.warnings, error))
    return false;
  // The history is never read as a users file (a mistyped --users).
  Path_Target history_file;
  if (Resolve_Path(History_File_Name, history_file) && history_file.exists &&
      history_file.identity == users.identity) {
    error =
        r.config.inputfilename + " is the history " + History_File_Name + ", not a users file!\n";
    return false;
  }
  return true;
}

// Every record read, and the names put in name order.
bool Read_Board(Period_Run& r, std::string& error) {
  std::vector<Name_Entry> names;
  if (!Read_Period_Board(r.held.run.users, r.config.inputfilename, r.board, names, error))
    return false;
  Console_Printf(r.console, "\n%d users found.\n", r.board.records);
  r.report.records = r.board.records;
  std::vector<std::string> repeated;
  Order_Names(names, r.name_list, r.order, repeated);
  std::vector<Name_Entry>().swap(names);
  for (const std::string& w : repeated) Warn(r, w);
  return true;
}

// The history opened (a check only reads it) and its last night, which
// tonight must not come before.
bool Open_Period_History(Period_Run& r, std::string& error) {
  Period_Report& report = r.report;
  History& history = r.held.history;
  r.tonight = Day_Number(r.options.dated ? r.options.date : r.today);
  bool found = true;
  bool opened = r.check ? Open_History_To_Read(History_File_Name, history, found, error)
                        : Open_History(History_File_Name, history, &r.night_board, error);
  if (!opened || (found && history.unread.empty() && !Last_Night(history, r.last, error)))
    return History_Failed(error);
  report.history = found;
  report.unread = history.unread;
  report.last = r.last;
  report.tonight = r.tonight;
  // Decided before the night is said to be recorded; the message names the
  // way out of a night recorded with a wrong date.
  if (r.tonight < r.last) {
    int64_t after = 0;
    if (!First_Night_After(history, r.tonight, after, error)) return History_Failed(error);
    r.status = Period_Refused;
    error = Iso_Text(r.tonight) + " is before the last night in " + History_File_Name + ", " +
            Iso_Text(r.last) + ": refused: quintaro-period forget " + Iso_Text(after) +
            " removes the nights from then on.\n";
    return false;
  }
  r.night.tonight = r.tonight;
  return true;
}

// Tonight's users file beside the last night: a backup's looks older.
bool Compare_With_Last_Night(Period_Run& r, std::string& error) {
  if (r.last == INT64_MIN || !r.held.history.unread.empty()) return true;
  Fewer_Calls calls;
  if (!Count_Fewer_Calls(r.held.history, r.tonight, r.night_board, calls, error))
    return History_Failed(error);
  std::string older = Older_Warning(r.config.inputfilename, calls);
  if (older.empty()) return true;
  Warn(r, older);
  if (!r.options.strict) return true;
  error = r.config.inputfilename + " looks older than the history: nothing written.\n";
  return false;
}

// Every file of the run's periods made ready (with `dry`, only looked at,
// for a check), and the files they lead to kept for its summary.
bool Make_Files(Period_Run& r, bool dry, std::string& error) {
  Run_Files& run = r.held.run.files;
  run.options = r.options.outputs;
  run.separate = r.report.separate;
  std::vector<std::string> bases;
  for (const Period_Spec& p : r.options.periods) bases.push_back(p.out);
  bool created = Create_Run_Files(bases, r.held.run.users.identity, dry, Board_Files(r.users_files),
                                  run, error);
  r.report.bulletins = File_Targets(run, true);
  r.report.outputs = File_Targets(run, false);
  return created;
}

// The plan of each period and the files a run would write, for a check:
// from the history as it is, tonight not recorded.
bool Plan_Check(Period_Run& r, std::string& error) {
  Period_Report& report = r.report;
  Period_Night& night = r.night;
  if (!report.unread.empty()) {
    // Its nights are read only once a run has done what it does first.
  } else if (report.last == INT64_MIN) {
    night.known = night.tonight + 1;
  } else if (!Known_From(r.held.history, night.known, error) ||
             !Pruned_Before(r.held.history, night.pruned, error)) {
    return History_Failed(error);
  }
  if (report.unread.empty())
    for (const Period_Spec& p : r.options.periods) report.periods.push_back(Plan_Period(night, p));
  return Make_Files(r, true, error);
}

bool Record_Tonight(Period_Run& r, std::string& error) {
  Console_Printf(r.console, "Recording %s in %s....\n", Iso_Text(r.tonight).c_str(),
                 History_File_Name);
  if (!Record_Night(r.held.history, r.tonight, r.night_board, error) ||
      !Start_Period_Night(r.night, error))
    return History_Failed(error);
  return true;
}

// Each period's activity, and the history pruned to what the next nights
// need.
bool Work_Out_Periods(Period_Run& r, std::string& error) {
  // Kept for --keep: the changes periods of up to that many days need, and
  // with the movement those that this run's previous periods need.
  int kept = r.options.keep;
  r.works.resize(r.options.periods.size());
  for (size_t n = 0; n < r.works.size(); ++n) {
    const Period_Spec& p = r.options.periods[n];
    if (!Work_Out_Period(r.night, p, r.works[n], kept, error)) return History_Failed(error);
    // A chart's nights not yet in their cache, and its rows' counts, are
    // read from the changes of its period.
    if (Nights_Asked(r.options.outputs))
      kept = static_cast<int>(
          std::max<int64_t>(kept, r.tonight - Plan_Period(r.night, p).first_day + 1));
  }
  if (!Keep_States(r.held.history, Kept_Baseline_Days(r.options.periods, r.tonight, r.night.known),
                   error) ||
      !Prune_History(r.held.history, r.tonight, r.last, Day_Number(r.today), kept, error))
    return History_Failed(error);
  return true;
}

bool Create_Files(Period_Run& r, std::string& error) {
  return Make_Files(r, false, error);
}

bool Write_Files(Period_Run& r, std::string& error) {
  std::vector<Tops> sets;
  for (Period_Work& work : r.works) {
    if (!Rank_Period(r.night, r.config, r.console, work, error)) return false;
    sets.push_back(std::move(work.tops));
  }
  if (Nights_Asked(r.options.outputs) &&
      !Fill_Night_Series({r.held.history, r.name_list, r.order, r.night.known}, sets, error))
    return History_Failed(error);
  return Write_Run_Files(sets, r.colors, r.held.run.files, error);
}

void Say_Failed(Period_Run& r) {
  Console_Write(r.console, r.failed);
}

// The bulletins in place first, the night committed after: a run that
// fails at either leaves both as they were.
bool Put_In_Place(Period_Run& r, std::string& error) {
  std::vector<Bulletin_File>& files = r.held.run.files.files;
  // Made before: once the night is committed, nothing more should need
  // memory that might not be there.
  r.written = "Written:";
  for (bool bulletins : {true, false})
    for (const std::string& name : File_Targets(r.held.run.files, bulletins))
      r.written += " " + name;
  r.written += "\n";
  if (!Replace_Bulletins(files, r.failed)) {
    Say_Failed(r);
    return false;
  }
  if (!Commit_History(r.held.history, error)) {
    Restore_Bulletins(files, r.failed);
    Say_Failed(r);
    return History_Failed(error);
  }
  return true;
}

int Finish(Period_Run& r) {
  // Killed here, the night is recorded but last night's bulletins are still
  // kept beside tonight's: the next run puts them back, as for any killed
  // run, records the night again over the same date, and writes its
  // bulletins once more.
  Finish_Bulletins(r.held.run.files.files, r.failed);
  Close_History(r.held.history);
  Say_History_Warnings(r.held.history);
  Say_Failed(r);
  if (!r.failed.empty()) return Period_Stopped;
  Console_Write(r.console, "\n\nWriting Reports to disk....   \n\n");
  Console_Write(r.console, r.written);
  return Period_Complete;
}

int Period_Steps(Period_Run& r) {
  Show_Banner(r);
  std::string error;
  bool done = Read_Settings(r, error) && Open_Users(r, error) && Read_Board(r, error) &&
              Open_Period_History(r, error) && Compare_With_Last_Night(r, error);
  if (done && r.check) {
    if (!Plan_Check(r, error)) return Stop(r.console, r.held, error, Period_Stopped);
    // Nothing is written: the check lets go of everything as a stop does.
    return Stop(r.console, r.held, "", Period_Complete);
  }
  done = done && Record_Tonight(r, error) && Work_Out_Periods(r, error) && Create_Files(r, error) &&
         Write_Files(r, error) && Put_In_Place(r, error);
  if (!done) return Stop(r.console, r.held, error, r.status);
  return Finish(r);
}

}  // namespace

int Forget_Nights(Console& console, const Period_Options& options) {
  Clear_Screen(console);
  Console_Printf(console, "Period Bulletins: QUINTARO v%s \n", Version_Text);
  Path_Target there;
  if (!Resolve_Path(History_File_Name, there) || !there.exists) {
    Console_Printf(console, "There is no history %s: nothing to forget.\n", History_File_Name);
    return Period_Stopped;
  }
  History history;
  std::string error;
  std::vector<int64_t> forgotten;
  int64_t from = Day_Number(options.date);
  int64_t before = INT64_MIN, after = INT64_MIN, last = INT64_MIN;
  auto cannot = [&] {
    Close_History(history);
    Say_History_Warnings(history);
    Console_Write(console, "Cannot use the history " + error + "!\n");
    return Period_Stopped;
  };
  if (!Open_History(History_File_Name, history, nullptr, error) ||
      !Pruned_Before(history, before, error) || !First_Night_After(history, from - 1, after, error))
    return cannot();
  // A night whose changes were pruned cannot be taken back.
  if (after != INT64_MIN && after < before) {
    Close_History(history);
    Console_Write(console, "Cannot forget the nights from " + Iso_Text(from) + ": " +
                               History_File_Name + " keeps the changes of the nights from " +
                               Iso_Text(before) + " on only (see --keep): quintaro-period forget " +
                               Iso_Text(before) + " or later.\n");
    return Period_Refused;
  }
  if (!Forget_Nights(history, from, forgotten, error) || !Last_Night(history, last, error) ||
      !Commit_History(history, error))
    return cannot();
  Close_History(history);
  Say_History_Warnings(history);
  if (forgotten.empty())
    Console_Write(console, "No night on or after " + Iso_Text(from) + " in " + History_File_Name +
                               ": nothing forgotten.\n");
  else if (forgotten.size() == 1)
    Console_Write(console, "Forgot 1 night, " + Iso_Text(forgotten[0]) + ".\n");
  else
    Console_Write(console, "Forgot " + std::to_string(forgotten.size()) + " nights, " +
                               Iso_Text(forgotten.front()) + " to " + Iso_Text(forgotten.back()) +
                               ".\n");
  // Pruned past every night left: the forgotten nights did it.
  if (!forgotten.empty() && before != INT64_MIN && (last == INT64_MIN || before > last))
    Console_Write(console, "The nights forgotten had pruned the changes before " +
                               Iso_Text(before) +
                               ", which cannot come back: periods start there at the earliest.\n");
  return Period_Complete;
}

int Run_Period(Console& console, const Period_Options& options, const Civil_Date& today,
               Period_Report& report) {
  Period_Held held{{}, {}, report, options.action == Period_Options::Check};
  try {
    Period_Run run{console, options, today, held};
    return Period_Steps(run);
  } catch (const std::bad_alloc&) {
    return Stop(console, held, No_Memory, Period_Stopped);
  }
}
