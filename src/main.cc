// quintaro: writes the board's TOP1 to TOP4 bulletins from its users file.
#include <unistd.h>

#include <csignal>

#include "console.h"
#include "run.h"

int main() {
  // A console that goes away (a closed pipe) loses its text, but must not
  // kill the run halfway through writing the bulletins.
  std::signal(SIGPIPE, SIG_IGN);
  Console console = Open_Console(STDOUT_FILENO, isatty(STDOUT_FILENO));
  int status = Run_Quintaro(console, Read_Today());
  Flush_Console(console);
  return status;
}
