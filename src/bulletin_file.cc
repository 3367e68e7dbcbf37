#include "bulletin_file.h"

#include <cstring>
#include <new>
#include <utility>

#include "device_name.h"
#include "new_file.h"

namespace {

constexpr size_t Bulletin_Buffer_Limit = 1 << 16;

void Flush(Bulletin_File& file) {
  if (!file.failed && !file.pending.empty() &&
      !Write_File(file.file, file.pending.data(), file.pending.size()))
    file.failed = true;
  file.pending.clear();
}

const Directory_Handle& Directory(const Bulletin_File& file) {
  return file.place.directory;
}

bool Taken(const Resolved_Name& place, const File_Identity& users,
           const std::vector<Bulletin_File>& earlier) {
  const Path_Target& target = place.target;
  if (target.exists && target.identity == users) return true;
  for (const Bulletin_File& e : earlier) {
    if (e.place.directory.identity == place.directory.identity && e.place.entry == place.entry)
      return true;
    if (target.exists && e.place.target.exists && e.place.target.identity == target.identity)
      return true;
  }
  return false;
}

void Close_Quietly(Bulletin_File& file) {
  if (Is_Open(file.file)) Close_Output_File(file.file);
}

void Drop_New_File(Bulletin_File& file) {
  Close_Quietly(file);
  if (!file.new_entry.empty()) {
    Remove_Entry(Directory(file), file.new_entry);
    Untrack_New_File(file.slot);
    file.new_entry.clear();
  }
}

// The old bulletin's bytes, when it can be read and is still the file
// resolved.
bool Read_Old(const Bulletin_File& file, std::string& bytes) {
  File_Handle in;
  if (!Open_Entry_For_Reading(Directory(file), file.place.entry, in)) return false;
  File_Identity identity;
  bool ok = File_Identity_Of(in, identity) && identity == file.place.target.identity;
  char buffer[65536];
  int64_t at = 0;
  for (int64_t n; ok && (n = Read_File_At(in, at, buffer, sizeof buffer)) != 0; at += n) {
    ok = n > 0;
    if (ok) bytes.append(buffer, static_cast<size_t>(n));
  }
  Close_File(in);
  if (!ok) bytes.clear();
  return ok;
}

// The old bulletin's bytes, mode and owner in a file of the kept form:
// where the file system has no second names. Written whole under a new
// file's name first: a kept name never holds half a copy, which the next
// run would put back.
bool Copy_Old(Bulletin_File& file) {
  std::string old, copy;
  File_Handle out;
  if (!Read_Old(file, old) ||
      !Create_Beside(Directory(file), file.place.entry, New_Mark, -1, out, copy))
    return false;
  Copy_Attributes(out, file.place.target);
  bool ok = Write_File(out, old.data(), old.size()) && Sync_File(out);
  ok = Close_Output_File(out) && ok;
  std::string kept = Beside_Name(file.place.entry, Kept_Mark);
  if (ok && Move_To_Free_Entry(Directory(file), copy, kept)) {
    file.kept_entry = kept;
    return true;
  }
  Remove_Entry(Directory(file), copy);
  return false;
}

// Writes the whole bulletin over the old one, cut to its length.
bool Write_In_Place(Bulletin_File& file) {
  auto length = static_cast<int64_t>(file.pending.size());
  Flush(file);
  if (!file.failed && file.place.target.regular &&
      (!Truncate_File(file.file, length) || !Sync_File(file.file)))
    file.failed = true;
  if (!Close_Output_File(file.file)) file.failed = true;
  return !file.failed;
}

// Last night's bytes written back over an in-place bulletin.
bool Put_Back_In_Place(Bulletin_File& file) {
  if (!file.old_known) return false;
  File_Handle out;
  File_Identity opened;
  bool ok = Open_Entry_For_Writing(Directory(file), file.place.entry, out, opened) &&
            opened == file.place.target.identity &&
            Write_File(out, file.old_bytes.data(), file.old_bytes.size()) &&
            Truncate_File(out, static_cast<int64_t>(file.old_bytes.size())) && Sync_File(out);
  if (Is_Open(out)) ok = Close_Output_File(out) && ok;
  return ok;
}

// A second name for the old bulletin, to put it back by.
bool Keep_Old(Bulletin_File& file) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string kept = Beside_Name(file.place.entry, Kept_Mark);
    if (Link_Entry(Directory(file), file.place.entry, kept)) {
      file.kept_entry = std::move(kept);
      return true;
    }
    Path_Target there;
    if (!Entry_Facts(Directory(file), kept, there) || !there.exists) break;
  }
  return Copy_Old(file);
}

// The new bulletin in the old one's place, the old one under its kept
// name, so that whenever the run is killed a kept file is either the old
// bulletin, for the next run to put back, or known not to be. Where the
// file system swaps two names, the new file is first given the kept name
// beside its own (TOP1.quintaro-old.PID.RANDOM to its .quintaro-new. one):
// before the swap the kept name is a second name of the new file, after it
// the old bulletin. Otherwise the old one is kept by a second name or a
// copy, and the new one renamed over it.
bool Swap_In(Bulletin_File& file) {
  const Directory_Handle& directory = Directory(file);
  const std::string& entry = file.place.entry;
  std::string kept = entry + Kept_Mark + file.new_entry.substr(entry.size() + strlen(New_Mark));
  if (Link_Entry(directory, file.new_entry, kept)) {
    switch (Exchange_Entries(directory, kept, entry)) {
      case Exchange_Result::Done:
        // Nothing that may need memory between the swap and these two.
        file.replaced = true;
        file.kept_entry = std::move(kept);
        // The new one's own name goes: it would count as a second name.
        return Remove_Entry(directory, file.new_entry);
      case Exchange_Result::Failed:
        Remove_Entry(directory, kept);
        return false;
      case Exchange_Result::Unsupported:
        Remove_Entry(directory, kept);
        break;
    }
  }
  return Keep_Old(file) && Rename_Entry(directory, file.new_entry, entry);
}

// Puts the new bulletin in place, keeping the old one to put back, unless
// the entry has become the users file since it was resolved. A bulletin
// that another run put where there was none is never replaced.
bool Put_In_Place(Bulletin_File& file) {
  const Directory_Handle& directory = Directory(file);
  const std::string& entry = file.place.entry;
  Path_Target now;
  if (!Entry_Facts(directory, entry, now) || (now.exists && now.identity == file.users))
    return false;
  // Another run may put its own there between the look and the move: that
  // one is then replaced as an old one is.
  if (!now.exists && !Move_To_Free_Entry(directory, file.new_entry, entry) &&
      !(Entry_Facts(directory, entry, now) && now.exists && now.identity != file.users))
    return false;
  if (now.exists && !Swap_In(file)) return false;
  file.replaced = true;
  Untrack_New_File(file.slot);
  file.new_entry.clear();
  if (Faults.after_putting_in_place) Faults.after_putting_in_place();
  return true;
}

// The old one's second name, once it is not needed; one that cannot be
// removed is named: the next run would take it for a killed run's.
void Drop_Kept(Bulletin_File& file, std::string& failed) {
  if (file.kept_entry.empty()) return;
  if (!Remove_Entry(Directory(file), file.kept_entry))
    failed += "Cannot remove " + Directory(file).path + file.kept_entry + ", last night's " +
              file.name + ": remove it, or the next run puts it back!\n";
  file.kept_entry.clear();
}

void Close_Directories(std::vector<Bulletin_File>& bulletins) {
  for (Bulletin_File& file : bulletins) Close_Directory(file.place.directory);
}

}  // namespace

bool Create_Bulletin(const std::string& name, const File_Identity& users,
                     const std::vector<Bulletin_File>& earlier, Bulletin_File& file, bool dry) {
  file = Bulletin_File{};
  file.name = name;
  file.users = users;
  file.dry = dry;
  file.slot = static_cast<int>(earlier.size());
  size_t slash = name.find_last_of("/\\");
  if (Is_Device_Name(slash == std::string::npos ? name : name.substr(slash + 1))) return false;
  bool resolved = Resolve_Name(name, file.place);
  if (resolved && Faults.after_resolving) Faults.after_resolving();
  if (!resolved || file.place.target.directory || Is_Device_Name(file.place.entry) ||
      Taken(file.place, users, earlier)) {
    Close_Directory(file.place.directory);
    return false;
  }
  const Directory_Handle& directory = Directory(file);
  Path_Target& t = file.place.target;
  const std::string& entry = file.place.entry;
  if (!dry) {
    // Looked at again (another run may have put its bulletin there since,
    // or a killed run's kept one been put back): still no link, directory
    // or file the run must not write.
    Path_Target now;
    bool same = Entry_Facts(directory, entry, now) && !now.link && !now.directory;
    now.path = t.path;
    t = now;
    if (!same || Taken(file.place, users, earlier)) {
      Close_Directory(file.place.directory);
      return false;
    }
  }
  // Known now, not half way through putting them in place: whether this
  // one can be renamed over.
  bool replaceable = !t.exists || (t.regular && t.links == 1 && May_Replace_Entry(directory, t));
  if (dry) {
    file.in_place = t.exists && (!replaceable || !May_Write_Entry(directory, "."));
    bool ok = file.in_place ? May_Write_Entry(directory, entry) : May_Write_Entry(directory, ".");
    if (!ok) Close_Directory(file.place.directory);
    return ok;
  }
  if (replaceable) {
    if (Create_Beside(directory, entry, New_Mark, file.slot, file.file, file.new_entry) &&
        File_Identity_Of(file.file, file.new_identity)) {
      Copy_Attributes(file.file, t);
      return true;
    }
    Drop_New_File(file);
  }
  file.in_place = true;
  // Opened by its name: still the file resolved, and never the users file.
  File_Identity opened;
  if (t.exists && Open_Entry_For_Writing(directory, entry, file.file, opened) &&
      opened == t.identity && !(opened == users)) {
    // Its bytes, to write back if the run cannot complete.
    if (t.regular) file.old_known = Read_Old(file, file.old_bytes);
    return true;
  }
  Close_Quietly(file);
  Close_Directory(file.place.directory);
  return false;
}

void Write_Bulletin(Bulletin_File& file, std::string_view bytes) {
  file.pending += bytes;
  // A bulletin written in place waits whole until the end.
  if (file.dry) {
    if (file.pending.size() >= Bulletin_Buffer_Limit) file.pending.clear();
  } else if (!file.in_place && file.pending.size() >= Bulletin_Buffer_Limit) {
    Flush(file);
  }
}

bool Replace_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed) {
  bool complete = true;
  for (Bulletin_File& file : bulletins) {
    if (file.in_place) {
      complete = complete && !file.failed;
      continue;
    }
    Flush(file);
    if (!Sync_File(file.file)) file.failed = true;
    if (!Close_Output_File(file.file)) file.failed = true;
    complete = complete && !file.failed;
  }
  if (!complete) {
    for (Bulletin_File& file : bulletins)
      if (file.failed) failed += "Cannot write " + file.name + "!\n";
    Discard_Bulletins(bulletins);
    return false;
  }
  // From the first rename to the last clean-up, no signal stops the run.
  Ignore_Interrupts();
  if (Faults.before_replacing) Faults.before_replacing();
  try {
    for (Bulletin_File& file : bulletins) {
      if (file.in_place || Put_In_Place(file)) continue;
      failed += "Cannot write " + file.name + "!\n";
      Restore_Bulletins(bulletins, failed);
      return false;
    }
    // Then those written over in place, each put back from its old bytes if
    // any of them fails.
    for (Bulletin_File& file : bulletins) {
      if (!file.in_place) continue;
      file.replaced = true;
      if (Write_In_Place(file)) continue;
      failed += "Cannot write " + file.name + "!\n";
      Restore_Bulletins(bulletins, failed);
      return false;
    }
  } catch (const std::bad_alloc&) {
    // Memory that ran out halfway: those in place go back before the run
    // stops as it does for any lack of memory (should that fail too, the
    // next run puts them back).
    Restore_Bulletins(bulletins, failed);
    throw;
  }
  return true;
}

void Restore_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed) {
  for (Bulletin_File& file : bulletins) {
    if (!file.replaced) continue;
    file.replaced = false;
    const Directory_Handle& directory = Directory(file);
    if (file.in_place) {
      // A device (/dev/null) has nothing to put back.
      if (file.place.target.regular && !Put_Back_In_Place(file))
        failed += "Cannot put " + file.name + " back: it is not last night's!\n";
      continue;
    }
    // Only this run's own bulletin is taken away: nothing another run has
    // put there since.
    Path_Target now;
    bool ours = Entry_Facts(directory, file.place.entry, now) && now.exists &&
                now.identity == file.new_identity;
    if (!ours) continue;
    if (file.kept_entry.empty()) {
      Remove_Entry(directory, file.place.entry);
    } else if (Rename_Entry(directory, file.kept_entry, file.place.entry)) {
      file.kept_entry.clear();
    } else {
      // Never lost: the sysop is told where it is.
      failed += "Cannot put " + file.name + " back: last night's is " + directory.path +
                file.kept_entry + ", which the next run puts back!\n";
      file.kept_entry.clear();
    }
  }
  for (Bulletin_File& file : bulletins) Drop_Kept(file, failed);
  Discard_Bulletins(bulletins);
}

void Finish_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed) {
  for (Bulletin_File& file : bulletins) {
    Drop_Kept(file, failed);
    // Tonight's for good: nothing is put back any more.
    file.replaced = false;
  }
  Close_Directories(bulletins);
}

bool Commit_Bulletins(std::vector<Bulletin_File>& bulletins, std::string& failed) {
  if (!bulletins.empty() && bulletins[0].dry) {
    for (Bulletin_File& file : bulletins)
      if (file.failed) failed += "Cannot write " + file.name + "!\n";
    Close_Directories(bulletins);
    return failed.empty();
  }
  if (Replace_Bulletins(bulletins, failed)) Finish_Bulletins(bulletins, failed);
  return failed.empty();
}

void Discard_Bulletins(std::vector<Bulletin_File>& bulletins) {
  // A stop between putting them in place and letting the old ones go (the
  // history's commit failing, memory running out) puts the old ones back.
  for (const Bulletin_File& file : bulletins)
    if (file.replaced) {
      std::string unsaid;
      Restore_Bulletins(bulletins, unsaid);
      return;
    }
  for (Bulletin_File& file : bulletins) Drop_New_File(file);
  Close_Directories(bulletins);
}
