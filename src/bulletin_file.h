// A bulletin file: written as DOS text, every line feed as CR LF, and every
// failed write remembered so the run can say which file is incomplete.
#pragma once

#include <string>

struct Bulletin_File {
  std::string name;
  int fd = -1;
  std::string pending;
  bool failed = false;
};

// Creates or empties `name` in the current directory.
bool Create_Bulletin(const std::string& name, Bulletin_File& file);
// Formats with one of the program's own templates; never outside text.
void Bulletin_Printf(Bulletin_File& file, const char* format, ...);
// Flushes and closes; false when any write to the file failed.
bool Close_Bulletin(Bulletin_File& file);
