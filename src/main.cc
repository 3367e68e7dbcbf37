// quintaro: writes the board's TOP1 to TOP4 bulletins from its users file.
#include <unistd.h>

#include "console.h"
#include "run.h"

int main() {
  Console console = Open_Console(STDOUT_FILENO, isatty(STDOUT_FILENO));
  int status = Run_Quintaro(console, Read_Today());
  Flush_Console(console);
  return status;
}
