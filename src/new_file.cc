/*
 * Makes, recognizes and clears away the entries that stand beside a file while it is replaced.
 * Beside_Name builds the names and Is_Leftover takes them apart again, so a change to the form
 * must be made in both. Put_Back_Kept needs the new files still there to pair kept ones with, so
 * it must run before Remove_Leftovers.
 */
#include "new_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

bool All_Of(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

std::string Random_Part() {
  // Sixteen digits, padded with zeros, and the NUL; Is_Leftover refuses a random part of another
  // length.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Random_Number()));
  return hex;
}

}  // namespace

std::string Beside_Name(const std::string& name, const char* mark) {
  return name + mark + std::to_string(Process_Id()) + "." + Random_Part();
}

bool Create_Beside(const Directory_Handle& directory, const std::string& name, const char* mark,
                   int slot, File_Handle& file, std::string& entry) {
  // A name planted in the way is stepped around; only a directory where
  // nothing can be made gives up.
  for (int attempt = 0; attempt < 16; ++attempt) {
    entry = Beside_Name(name, mark);
    // Tracked before it is created, so an interrupt between the two steps cannot leave an
    // untracked file.
    if (slot >= 0) Track_New_Entry(slot, directory, entry);
    if (Create_Entry(directory, entry, file)) return true;
    if (slot >= 0) Untrack_New_File(slot);
    Path_Target there;
    // Another name is tried only if this one is taken; any other failure would likely repeat.
    if (!Entry_Facts(directory, entry, there) || !there.exists) break;
  }
  entry.clear();
  return false;
}

bool Is_Leftover(const std::string& entry, const std::string& name, const char* mark,
                 bool journals) {
  std::string_view rest(entry);
  if (!rest.starts_with(name)) return false;
  rest.remove_prefix(name.size());
  if (!rest.starts_with(mark)) return false;
  rest.remove_prefix(std::string_view(mark).size());
  bool journal = journals && rest.ends_with("-journal");
  if (journal) rest.remove_suffix(8);
  // Earlier versions named them by the process alone.
  size_t dot = rest.find('.');
  std::string_view digits = rest.substr(0, dot);
  // At most 18 digits keeps std::stoll within 64 bits. All_Of refuses empty text first, so
  // digits[0] exists.
  if (!All_Of(digits, "0123456789") || digits.size() > 18 || digits[0] == '0') return false;
  if (journal && dot == std::string_view::npos) return false;
  if (dot != std::string_view::npos) {
    std::string_view random = rest.substr(dot + 1);
    if (random.size() != 16 || !All_Of(random, "0123456789abcdef")) return false;
  }
  int64_t id = std::stoll(std::string(digits));
  // An entry of this run, or of another still at work, is no leftover.
  return id != Process_Id() && !Process_Running(id);
}

void Remove_Leftovers(const Directory_Handle& directory, const std::string& name, bool journals) {
  for (const std::string& entry : Entry_Names(directory)) {
    Path_Target facts;
    if (Is_Leftover(entry, name, New_Mark, journals) && Entry_Facts(directory, entry, facts) &&
        facts.regular && facts.owner == Account_Id())
      Remove_Entry(directory, entry);
  }
}

bool Put_Back_Kept(const Directory_Handle& directory, const std::string& name) {
  bool all = true;
  for (const std::string& entry : Entry_Names(directory)) {
    // Looked up anew for each entry, since an earlier turn may have renamed a file to this name.
    Path_Target kept, now;
    if (!Is_Leftover(entry, name, Kept_Mark, false) || !Entry_Facts(directory, entry, kept) ||
        !kept.regular || !Entry_Facts(directory, name, now))
      continue;
    Path_Target paired;
    // TOP1.quintaro-old.4242.R is paired with TOP1.quintaro-new.4242.R, R being the same random
    // part.
    std::string new_entry = name + New_Mark + entry.substr(name.size() + strlen(Kept_Mark));
    if ((now.exists && now.identity == kept.identity) ||
        (Entry_Facts(directory, new_entry, paired) && paired.exists &&
         paired.identity == kept.identity)) {
      // The call stands before all, so an earlier failure does not skip it.
      all = Remove_Entry(directory, entry) && all;
      continue;
    }
    // One link only: never a second name of some other file, which would
    // then be published as the bulletin.
    bool owned = kept.owner == Account_Id() || (now.exists && kept.owner == now.owner);
    if (kept.links == 1 && owned) all = Rename_Entry(directory, entry, name) && all;
  }
  return all;
}
