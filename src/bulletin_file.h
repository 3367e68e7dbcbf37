// A bulletin file: written as DOS text, every line feed as CR LF, and every
// failed write remembered so the run can say which file is incomplete.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

struct Bulletin_File {
  std::string name;
  Output_File out;
  std::string pending;
  bool failed = false;
  int64_t written = 0;
};

// Creates `name` in the current directory, or opens it to be written over
// in place; what is left of an old bulletin is cut off when it is closed.
bool Create_Bulletin(const std::string& name, Bulletin_File& file);
// Empties a bulletin now rather than when it is closed.
void Empty_Bulletin(Bulletin_File& file);
// Formats with one of the program's own templates; never outside text.
void Bulletin_Printf(Bulletin_File& file, const char* format, ...);
// Flushes, cuts off what is left of the old bulletin and closes; false when
// any write to the file failed.
bool Close_Bulletin(Bulletin_File& file);
