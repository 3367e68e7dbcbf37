// A bulletin file: written as DOS text, every line feed as CR LF, and put in
// place only when the whole run's bulletins are complete, so that a caller
// opening one at any moment gets last night's or tonight's, whole.
//
// Each bulletin is written to a new file beside the file its name leads to
// (TOP1.quintaro-new.PID, PID being the run's process), which is renamed
// over the old one at the end. Where a rename cannot serve (a name that is
// no regular file, such as /dev/null; a file with more than one name; a
// directory where no file can be made though the bulletin is writable), the
// bulletin is kept in memory and written over the old one in place, after
// every other bulletin is complete.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

struct Bulletin_File {
  std::string name;  // as the run names it
  Path_Target target;
  bool in_place = false;
  std::string new_path;  // the new file while it is written
  File_Handle file;      // the new file, or the bulletin itself in place
  int slot = 0;          // tracked for removal on an interrupt
  std::string pending;
  bool failed = false;
  bool dry = false;  // only looked at: nothing is made or written
};

// Makes ready to write `name` (in the current directory, or wherever its
// links lead). False when it cannot be: a directory of that name, no file
// can be made and none written, or the name leads to the users file
// (`users`) or to the same file as an earlier bulletin of the run.
// With `dry`, only whether it could be: no file is made or written.
bool Create_Bulletin(const std::string& name, const File_Identity& users,
                     const std::vector<Bulletin_File>& earlier, Bulletin_File& file,
                     bool dry = false);
// Formats with one of the program's own templates; never outside text.
void Bulletin_Printf(Bulletin_File& file, const char* format, ...);
// Puts every bulletin in place, in order, if every new one could be written
// in full and flushed to the disk; then writes the in-place ones. Returns
// the names of the bulletins that failed: when a new one failed, none was
// replaced.
std::vector<std::string> Commit_Bulletins(std::vector<Bulletin_File>& bulletins);
// Leaves every bulletin as it was.
void Discard_Bulletins(std::vector<Bulletin_File>& bulletins);

// One bulletin alone, as tests write them.
bool Create_Bulletin(const std::string& name, Bulletin_File& file);
bool Close_Bulletin(Bulletin_File& file);
