#include "run_stop.h"

#include <cstring>
#include <new>

#include "bulletin_file.h"
#include "no_memory.h"
#include "platform.h"

int Stop_Run(Console& console, Run_Held& held, std::string& kept, const std::string& message,
             int status) {
  Close_Users_File(held.users);
  Discard_Bulletins(held.files.files);
  // The console takes it whatever the memory left; the report, if it can.
  Console_Write(console, message);
  try {
    kept = message;
  } catch (const std::bad_alloc&) {
    kept.clear();
  }
  return status;
}

int Stop_Out_Of_Memory() {
  Write_File(Standard_Output(), No_Memory, std::strlen(No_Memory));
  return 1;
}
