/*
 * Lists the names a run may write in the current directory, and moves a superuser's run to the
 * directory owner's account, reporting the outcome on standard error.
 */
#include "directory_owner.h"

#include "config.h"
#include "platform.h"
#include "run_list.h"

std::vector<std::string> Written_Entries(const std::vector<std::string>& bases,
                                         const Output_Options& outputs, bool history) {
  std::vector<std::string> names;
  // A file elsewhere is not this directory's to give.
  for (const Run_Entry& e : Run_List(bases, true, outputs))
    if (e.name.find('/') == std::string::npos) names.push_back(e.name);
  names.emplace_back(Config_File_Name);
  // The empty ending is the database itself; the others are files SQLite may create beside it.
  if (history)
    for (const char* end : {"", "-journal", "-wal", "-shm"})
      names.push_back(std::string(History_File_Name) + end);
  return names;
}

bool Run_As_Directory_Owner(const std::string& program, const std::vector<std::string>& entries) {
  Directory_Owner owner;
  bool taken = Become_Directory_Owner(entries, owner);
  std::string text;
  // Files left to root are reported even when the switch failed. With none of them and no change
  // of account, nothing is printed and the run goes on.
  for (const std::string& entry : owner.kept)
    text += program + ": " + entry + " is root's and has another name too: left as it is\n";
  if (!taken)
    text += program + ": " + owner.error + ": stopped\n";
  else if (owner.taken)
    text += program + ": running as " + owner.account + " (uid " + std::to_string(owner.id) +
            "), the owner of this directory\n";
  if (!text.empty()) Write_File(Standard_Error(), text.data(), text.size());
  return taken;
}
