// quintaro: writes the board's TOP1 to TOP4 bulletins from its users file.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "check.h"
#include "console.h"
#include "directory_owner.h"
#include "options.h"
#include "platform.h"
#include "run.h"
#include "run_stop.h"

namespace {

// The run, from the command line to its status.
int Quintaro(int argc, char** argv) {
  // Before any file is opened, so none takes the console's place.
  Fill_Standard_Streams();
  File_Handle out = Standard_Output();
  Program_Options arguments = Parse_Arguments(argc, argv);
  Program_Action action = arguments.action;
  if (action == Program_Action::Usage_Error) {
    std::string text = "quintaro: " + arguments.error + "\n";
    std::string usage = Usage();
    text += usage.substr(0, usage.find('\n') + 1);
    Write_File(Standard_Error(), text.data(), text.size());
    return Run_Usage_Error;
  }
  if (action == Program_Action::Help || action == Program_Action::Version) {
    std::string text = action == Program_Action::Help ? Usage() : Version_Line;
    return Write_File(out, text.data(), text.size()) ? 0 : 1;
  }
  // Before any file of the board is opened.
  if (!Run_As_Directory_Owner("quintaro", Written_Entries({"TOP"}, arguments.outputs, false)))
    return Run_Stopped;
  // A console that goes away loses its text, but must not end the run
  // halfway through writing the bulletins.
  Ignore_Closed_Console();
  Ignore_File_Size_Limit();
  Stop_On_Interrupt();
  Local_Date today = Today();
  Run_Options options{action == Program_Action::Check, arguments.strict, arguments.outputs};
  Run_Report report;
  // A check's console shows nothing of the run, only its summary.
  Console console = Open_Console(options.check ? File_Handle{} : out, Is_Terminal(out));
  int status =
      Run_Quintaro(console, Bulletin_Date{today.month, today.day, today.year}, options, report);
  Flush_Console(console);
  if (options.check) {
    std::string summary = Check_Summary(report, status);
    Write_File(out, summary.data(), summary.size());
    // A run that would complete, but not as the sysop meant it.
    if (status == Run_Complete && !report.warnings.empty()) return Check_Warned;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Quintaro(argc, argv);
  } catch (const std::bad_alloc&) {
    return Stop_Out_Of_Memory();
  }
}
