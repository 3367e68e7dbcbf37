#include "run_stop.h"

#include <new>

#include "bulletin_file.h"
#include "platform.h"

int Stop_Run(Console& console, Run_Held& held, std::string& kept, const std::string& message,
             int status) {
  Close_Users_File(held.users);
  Discard_Bulletins(held.files.files);
  try {
    Console_Write(console, message);
    kept = message;
  } catch (const std::bad_alloc&) {
    Flush_Console(console);
    Write_File(console.out, message.data(), message.size());
  }
  return status;
}
