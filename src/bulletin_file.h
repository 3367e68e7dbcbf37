// A bulletin file: written as DOS text, every line feed as CR LF, and every
// failed write remembered so the run can say which file is incomplete.
#pragma once

#include <cstdint>
#include <string>

struct Bulletin_File {
  std::string name;
  int fd = -1;
  std::string pending;
  bool failed = false;
  // A regular file is written over in place and cut to what was written when
  // it is closed; `old_size` is its length before.
  bool regular = false;
  int64_t old_size = 0;
  int64_t written = 0;
  // Which file it is, whatever name or link reached it.
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Creates `name` in the current directory, or opens it to be written over:
// until it is closed, an existing bulletin keeps the bytes not yet written
// over (a run that dies leaves the old bulletin, not an empty one).
bool Create_Bulletin(const std::string& name, Bulletin_File& file);
// Empties a bulletin now rather than when it is closed.
void Empty_Bulletin(Bulletin_File& file);
// Formats with one of the program's own templates; never outside text.
void Bulletin_Printf(Bulletin_File& file, const char* format, ...);
// Flushes, cuts off what is left of the old bulletin and closes; false when
// any write to the file failed.
bool Close_Bulletin(Bulletin_File& file);
