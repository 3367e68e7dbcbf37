// A file of the run (a bulletin, or the same tables in another format): put in
// place only when the whole run's bulletins are complete, so that a caller
// opening one at any moment gets last night's or tonight's, whole.
//
// A bulletin's directory is held from the moment its name is resolved, and
// every step is made in it: no link or rename on the way can send a later
// step elsewhere. Each bulletin is written to a new file beside the file
// its name leads to (TOP1.quintaro-new.PID.RANDOM). When all are complete,
// each is put in place keeping the old one: the old one given a second
// name (.quintaro-old.), or copied whole to one where the file system has
// no second names, then the new one renamed over it. The kept ones are
// removed at the end; a rename that fails puts every old bulletin back,
// and so does the next run when this one is killed on the way. Where a rename cannot
// serve (a name that is no regular file, such as /dev/null; a file with
// more than one name; a directory where no file can be made, or one where
// only the file's owner may replace it, though the bulletin is writable),
// the bulletin is kept in memory and written over the old one in place,
// after every other bulletin is in place, its old bytes kept to write back
// if the run cannot complete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

struct Bulletin_File {
  std::string name;  // as the run names it
  Resolved_Name place;
  File_Identity users;  // never to be written over
  bool in_place = false;
  std::string new_entry;  // the new file while it is written
  File_Identity new_identity;
  std::string kept_entry;  // the old one's second name while they are put in place
  bool replaced = false;   // the new one is in place
  File_Handle file;        // the new file, or the bulletin itself in place
  std::string old_bytes;   // an in-place bulletin's, to write back
  bool old_known = false;
  int slot = 0;  // tracked for removal on an interrupt: its place among the run's files
  std::string pending;
  bool failed = false;
  bool dry = false;  // only looked at: nothing is made or written
};

// Makes ready to write `name` (in the current directory, or wherever its
// links lead). False when it cannot be: a DOS device name (a bulletin
// that would be a port or nothing on DOS and Windows), a link that is not
// to be followed,
// a directory of that name, no file can be made and none written, or the
// name leads to the users file (`users`) or to the same file as an earlier
// bulletin of the run. With `dry`, only whether it could be: no file is
// made or written.
bool Create_Bulletin(const std::string& name, const File_Identity& users,
                     const std::vector<Bulletin_File>& earlier, Bulletin_File& file,
                     bool dry = false);
// Appends the bytes as they are: a renderer's lines end as its format has
// them.
void Write_Bulletin(Bulletin_File& file, std::string_view bytes);

// Putting them in place is three steps, so that another commit (the
// history's) can come between the second and the third. Each adds to
// `failed` the lines its failures print ("Cannot write TOP2!\n").
// 1. If every new bulletin could be written in full and flushed to the
// disk, puts each in place, keeping the old ones, then writes the in-place
// ones; from here on interrupts are ignored. False when one could not be
// written or put in place: then every bulletin is as it was.
bool Replace_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed);
// 2. Or puts the old ones back, as if none had been replaced.
void Restore_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed);
// 3. Lets go of the old ones.
void Finish_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed);
// All three: false, with the lines in `failed`, when one failed (when a new
// one could not be written, none was replaced).
bool Commit_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed);
// Leaves every bulletin as it was.
void Discard_Bulletins(std::vector<Bulletin_File>& bulletins);
