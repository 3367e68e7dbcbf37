#include "period_run.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <vector>

#include "bulletin_file.h"
#include "colors.h"
#include "config.h"
#include "history_db.h"
#include "period_board.h"
#include "period_work.h"
#include "run.h"
#include "run_files.h"
#include "run_steps.h"
#include "version.h"

namespace {

// What a run holds that a stop must let go of, leaving every file as it was.
struct Period_Files {
  Users_File users;
  History history;
  Run_Files run;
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

int Stop(Console& console, Period_Files& files, const std::string& message, int status) {
  Close_Users_File(files.users);
  Discard_Bulletins(files.run.files);
  Close_History(files.history);
  Say_History_Warnings(files.history, files.check ? &files.report : nullptr);
  Console_Write(console, message);
  files.report.stop_message = message;
  return status;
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

// The plan of each period and the files a run would write, for a check:
// from the history as it is, tonight not recorded.
int Check_Steps(Console& console, const Period_Options& options, Period_Night& night,
                const std::vector<std::string>& users_files, Period_Files& files) {
  Period_Report& report = files.report;
  std::string error;
  if (!report.unread.empty()) {
    // Its nights are read only once a run has done what it does first.
  } else if (report.last == INT64_MIN) {
    night.known = night.tonight + 1;
  } else if (!Known_From(files.history, night.known, error) ||
             !Pruned_Before(files.history, night.pruned, error)) {
    return Stop(console, files, "Cannot use the history " + error + "!\n", Period_Stopped);
  }
  if (report.unread.empty())
    for (const Period_Spec& p : options.periods) report.periods.push_back(Plan_Period(night, p));
  Run_Files& run = files.run;
  run.options = options.outputs;
  run.separate = report.separate;
  std::vector<std::string> bases;
  for (const Period_Spec& p : options.periods) bases.push_back(p.out);
  std::string failed_name;
  bool created = Create_Run_Files(bases, files.users.identity, true, Board_Files(users_files), run,
                                  failed_name);
  report.bulletins = File_Targets(run, true);
  report.outputs = File_Targets(run, false);
  if (!created) return Stop(console, files, "Cannot create " + failed_name + "!\n", Period_Stopped);
  return Stop(console, files, "", Period_Complete);
}

int Period_Steps(Console& console, const Period_Options& options, const Civil_Date& today,
                 Period_Files& files) {
  Clear_Screen(console);
  Console_Printf(console, "Period Bulletins: QUINTARO v%s \n", Version_Text);
  Config config;
  bool check = files.check;
  Period_Report& report = files.report;
  // A check writes no file (not even the default QUINTARO.CFG) and keeps
  // its warnings for its summary.
  Step_Options steps{!check, check, options.strict};
  std::vector<std::string>& warnings = report.warnings;
  std::string stop;
  if (!Read_Checked_Config(console, steps, config, report.defaults, warnings, stop))
    return Stop(console, files, stop, Period_Stopped);
  Color_Codes colors = Build_Color_Codes(config);
  if (!Read_Checked_Templates(steps, options.outputs.templates, files.run.templates, warnings,
                              stop))
    return Stop(console, files, stop, Period_Stopped);
  // A backup's nights are recorded from the backup, never copied over the
  // board's own users file: neither is written.
  std::vector<std::string> users_files = {config.inputfilename};
  if (!options.users.empty()) config.inputfilename = options.users;
  users_files.push_back(config.inputfilename);
  for (const Sysop_Template& t : files.run.templates)
    if (t.found) report.templates.push_back(t.file);
  report.users = config.inputfilename;
  report.separate = Is_Separate_Mode(config.format);
  report.movement = options.movement;
  if (!Open_Checked_Users(console, steps, config, files.users, warnings, stop))
    return Stop(console, files, stop, Period_Stopped);
  // The history is never read as a users file (a mistyped --users).
  Path_Target history_file;
  if (Resolve_Path(History_File_Name, history_file) && history_file.exists &&
      history_file.identity == files.users.identity)
    return Stop(
        console, files,
        config.inputfilename + " is the history " + History_File_Name + ", not a users file!\n",
        Period_Stopped);
  // The board keeps the file open: the ranked records are read again.
  Period_Board board;
  std::vector<Name_Entry> names;
  std::string cannot_read = "Cannot read " + config.inputfilename + "!\n";
  if (!Read_Period_Board(files.users, board, names))
    return Stop(console, files, cannot_read, Period_Stopped);
  Console_Printf(console, "\n%d users found.\n", board.records);
  report.records = board.records;
  // The names in name order from here on, in a fraction of their bytes.
  Name_List name_list;
  std::vector<int32_t> order;
  std::vector<std::string> repeated;
  Order_Names(names, name_list, order, repeated);
  std::vector<Name_Entry>().swap(names);
  for (const std::string& w : repeated) {
    warnings.push_back(w);
    if (!check) Write_File(Standard_Error(), w.data(), w.size());
  }

  int64_t tonight = Day_Number(options.dated ? options.date : today);
  std::string error;
  auto history_stop = [&] {
    return Stop(console, files, "Cannot use the history " + error + "!\n", Period_Stopped);
  };
  History& history = files.history;
  Night_Board night_board{name_list, order, board.counts, board.city, board.cities};
  int64_t last = INT64_MIN;
  bool found = true;
  bool opened = check ? Open_History_To_Read(History_File_Name, history, found, error)
                      : Open_History(History_File_Name, history, &night_board, error);
  if (!opened || (found && history.unread.empty() && !Last_Night(history, last, error)))
    return history_stop();
  report.history = found;
  report.unread = history.unread;
  report.last = last;
  report.tonight = tonight;
  // Decided before the night is said to be recorded; the message names the
  // way out of a night recorded with a wrong date.
  if (tonight < last) {
    int64_t after = 0;
    if (!First_Night_After(history, tonight, after, error)) return history_stop();
    return Stop(console, files,
                Iso_Text(tonight) + " is before the last night in " + History_File_Name + ", " +
                    Iso_Text(last) + ": refused: quintaro-period forget " + Iso_Text(after) +
                    " removes the nights from then on.\n",
                Period_Refused);
  }
  if (last != INT64_MIN && history.unread.empty()) {
    Fewer_Calls calls;
    if (!Count_Fewer_Calls(history, tonight, night_board, calls, error)) return history_stop();
    std::string older = Older_Warning(config.inputfilename, calls);
    if (!older.empty()) {
      warnings.push_back(older);
      if (!check) Write_File(Standard_Error(), older.data(), older.size());
      if (options.strict)
        return Stop(console, files,
                    config.inputfilename + " looks older than the history: nothing written.\n",
                    Period_Stopped);
    }
  }
  Period_Night night{history, board, name_list, order, {}, tonight, 0, INT64_MIN, options.movement};
  if (check) return Check_Steps(console, options, night, users_files, files);
  Console_Printf(console, "Recording %s in %s....\n", Iso_Text(tonight).c_str(), History_File_Name);
  if (!Record_Night(history, tonight, night_board, error)) return history_stop();

  if (!Start_Period_Night(night, error)) return history_stop();
  // Kept for --keep: the changes periods of up to that many days need, and
  // with the movement those that this run's previous periods need.
  int kept = options.keep;
  std::vector<Period_Work> works(options.periods.size());
  for (size_t n = 0; n < works.size(); ++n)
    if (!Work_Out_Period(night, options.periods[n], works[n], kept, error)) return history_stop();
  if (!Keep_States(history, Kept_Baseline_Days(options.periods, tonight, night.known), error) ||
      !Prune_History(history, tonight, last, Day_Number(today), kept, error))
    return history_stop();

  Run_Files& run = files.run;
  run.options = options.outputs;
  run.separate = Is_Separate_Mode(config.format);
  std::vector<std::string> bases;
  for (const Period_Spec& p : options.periods) bases.push_back(p.out);
  std::string failed_name;
  if (!Create_Run_Files(bases, files.users.identity, false, Board_Files(users_files), run,
                        failed_name))
    return Stop(console, files, "Cannot create " + failed_name + "!\n", Period_Stopped);
  std::vector<Tops> sets;
  for (Period_Work& work : works) {
    if (!Rank_Period(night, config, console, work))
      return Stop(console, files, cannot_read, Period_Stopped);
    sets.push_back(std::move(work.tops));
  }
  if (!Write_Run_Files(sets, colors, run, error))
    return Stop(console, files, error, Period_Stopped);

  // The bulletins in place first, the night committed after: a run that
  // fails at either leaves both as they were.
  std::vector<std::string> written = File_Targets(run, true), others = File_Targets(run, false);
  written.insert(written.end(), others.begin(), others.end());
  std::vector<std::string> failed;
  auto say_failed = [&] {
    for (const std::string& line : failed) Console_Write(console, line);
  };
  if (!Replace_Bulletins(files.run.files, failed)) {
    say_failed();
    return Stop(console, files, "", Period_Stopped);
  }
  if (!Commit_History(history, error)) {
    Restore_Bulletins(files.run.files, failed);
    say_failed();
    return history_stop();
  }
  Close_History(history);
  Say_History_Warnings(history);
  // Killed here, the night is recorded but last night's bulletins are still
  // kept beside tonight's: the next run puts them back, as for any killed
  // run, records the night again over the same date, and writes its
  // bulletins once more.
  Finish_Bulletins(files.run.files, failed);
  say_failed();
  if (!failed.empty()) return Period_Stopped;
  Console_Write(console, "\n\nWriting Reports to disk....   \n\n");
  std::string line = "Written:";
  for (const std::string& name : written) line += " " + name;
  Console_Write(console, line + "\n");
  return Period_Complete;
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
  Period_Files files{{}, {}, {}, report, options.action == Period_Options::Check};
  try {
    return Period_Steps(console, options, today, files);
  } catch (const std::bad_alloc&) {
    return Stop(console, files, No_Memory, Period_Stopped);
  }
}
