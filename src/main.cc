// quintaro: writes the board's TOP1 to TOP4 bulletins from its users file.
#include "console.h"
#include "platform.h"
#include "run.h"

int main() {
  // Before any file is opened, so none takes the console's place.
  Fill_Standard_Streams();
  // A console that goes away loses its text, but must not end the run
  // halfway through writing the bulletins.
  Ignore_Closed_Console();
  Ignore_File_Size_Limit();
  Stop_On_Interrupt();
  File_Handle out = Standard_Output();
  Console console = Open_Console(out, Is_Terminal(out));
  Local_Date today = Today();
  int status = Run_Quintaro(console, Bulletin_Date{today.month, today.day, today.year});
  Flush_Console(console);
  return status;
}
