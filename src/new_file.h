// The files a run makes beside the ones it replaces: NAME, a mark, the
// run's process and a random part, as in TOP1.quintaro-new.4242.9f3c2a7b01d4e5f6.
// A new file becomes NAME at the end of the run; a kept one holds the old
// NAME until every bulletin is in place. A run killed outright may leave
// them: the next run puts each kept one back as NAME, then removes the new
// ones, so that a set half put in place is last night's again.
#pragma once

#include <string>

#include "platform.h"

constexpr const char* New_Mark = ".quintaro-new.";
constexpr const char* Kept_Mark = ".quintaro-old.";

// A name of that form for `name`, its random part new each time.
std::string Beside_Name(const std::string& name, const char* mark);
// Creates an entry of that form in `directory` without following a link,
// another random part tried while one is taken; tracked in `slot` (unless
// -1) for removal on an interrupt. `entry` is its name.
bool Create_Beside(const Directory_Handle& directory, const std::string& name, const char* mark,
                   int slot, File_Handle& file, std::string& entry);
// The name of a leftover of `name` with `mark`, of a process no longer
// running: only exactly that form (as earlier versions made it too,
// without the random part), or with `journals` SQLite's journal of a new
// one.
bool Is_Leftover(const std::string& entry, const std::string& name, const char* mark,
                 bool journals);
// Removes the new files left of `name` that are regular files of this
// account.
void Remove_Leftovers(const Directory_Handle& directory, const std::string& name,
                      bool journals = false);
// Puts back as `name` each kept file left of it: a regular file with one
// name, of this account or of the owner of the file now at `name` (the
// killed run gave its new file the old one's owner). A kept name that is a
// second name of the file at `name`, or of the new file of the same
// process and random part, was made before the killed run put its own in
// place: it is only removed. Anything else is left as it is. False when
// one that is to go back cannot: it is then still there.
bool Put_Back_Kept(const Directory_Handle& directory, const std::string& name);
