// quintaro-period: this week's, this month's or the last days' tops, from a
// nightly history of the users file's counts.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console.h"
#include "directory_owner.h"
#include "period_check.h"
#include "period_options.h"
#include "period_run.h"
#include "platform.h"
#include "run_stop.h"

namespace {

// Every name the periods the command line gives may write.
std::vector<std::string> Period_Entries(const Period_Options& options) {
  std::vector<std::string> bases;
  for (const Period_Spec& p : options.periods) bases.push_back(p.out);
  return Written_Entries(bases, options.outputs, true);
}

// The run, from the command line to its status.
int Quintaro_Period(int argc, char** argv) {
  Fill_Standard_Streams();
  File_Handle out = Standard_Output();
  Period_Options options = Parse_Period_Arguments(argc, argv);
  switch (options.action) {
    case Period_Options::Help:
      return Write_File(out, Period_Usage().data(), Period_Usage().size()) ? 0 : 1;
    case Period_Options::Version:
      return Write_File(out, Period_Version_Line.data(), Period_Version_Line.size()) ? 0 : 1;
    case Period_Options::Usage_Error: {
      std::string usage = Period_Usage();
      std::string text =
          "quintaro-period: " + options.error + "\n" + usage.substr(0, usage.find('\n') + 1);
      Write_File(Standard_Error(), text.data(), text.size());
      return Period_Refused;
    }
    case Period_Options::Forget:
    case Period_Options::Run:
    case Period_Options::Check:
      break;
  }
  Local_Date today = Today();
  Civil_Date tonight{today.year, today.month, today.day};
  // A night no board has had yet is a typo: refused before any file is
  // looked at, so that it never blocks the nights after it.
  std::string late = Date_Too_Late(options, tonight);
  if (!late.empty()) {
    std::string text = "quintaro-period: " + late + "\n";
    Write_File(Standard_Error(), text.data(), text.size());
    return Period_Refused;
  }
  // Before any file of the board is opened.
  if (!Run_As_Directory_Owner("quintaro-period", Period_Entries(options))) return Period_Stopped;
  if (options.action == Period_Options::Forget) {
    Console console = Open_Console(out, Is_Terminal(out));
    int status = Forget_Nights(console, options);
    Flush_Console(console);
    return status;
  }
  Ignore_Closed_Console();
  Ignore_File_Size_Limit();
  Return_Large_Blocks();
  Stop_On_Interrupt();
  bool check = options.action == Period_Options::Check;
  Period_Report report;
  // A check's console shows nothing of the run, only its summary.
  Console console = Open_Console(check ? File_Handle{} : out, Is_Terminal(out));
  int status = Run_Period(console, options, tonight, report);
  Flush_Console(console);
  if (!check) return status;
  std::string summary = Period_Check_Summary(report, status);
  Write_File(out, summary.data(), summary.size());
  if (status != Period_Complete) return Period_Stopped;
  return report.warnings.empty() ? Period_Complete : Period_Check_Warned;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Quintaro_Period(argc, argv);
  } catch (const std::bad_alloc&) {
    return Stop_Out_Of_Memory();
  }
}
