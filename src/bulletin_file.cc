#include "bulletin_file.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t Bulletin_Buffer_Limit = 1 << 16;
constexpr const char* New_Mark = ".quintaro-new.";

void Flush(Bulletin_File& file) {
  if (!file.failed && !file.pending.empty() &&
      !Write_File(file.file, file.pending.data(), file.pending.size()))
    file.failed = true;
  file.pending.clear();
}

std::string Directory_Of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string Base_Name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// New files that a killed run left beside `target`: exactly NAME, the mark
// and the number of a process no longer running.
void Remove_Leftovers(const std::string& target) {
  std::string directory = Directory_Of(target);
  std::string prefix = Base_Name(target) + New_Mark;
  for (const std::string& name : Directory_Names(directory)) {
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.size() > prefix.size() + 18)
      continue;
    std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    int64_t id = std::stoll(digits);
    if (id != Process_Id() && !Process_Running(id)) Remove_File(directory + "/" + name);
  }
}

bool Taken(const Path_Target& target, const File_Identity& users,
           const std::vector<Bulletin_File>& earlier) {
  if (target.exists && target.identity == users) return true;
  for (const Bulletin_File& e : earlier) {
    if (e.target.path == target.path) return true;
    if (target.exists && e.target.exists && e.target.identity == target.identity) return true;
  }
  return false;
}

void Close_Quietly(Bulletin_File& file) {
  if (Is_Open(file.file)) Close_Output_File(file.file);
}

void Drop_New_File(Bulletin_File& file) {
  Close_Quietly(file);
  if (!file.new_path.empty()) {
    Remove_File(file.new_path);
    Untrack_New_File(file.slot);
    file.new_path.clear();
  }
}

}  // namespace

bool Create_Bulletin(const std::string& name, const File_Identity& users,
                     const std::vector<Bulletin_File>& earlier, Bulletin_File& file, bool dry) {
  file = Bulletin_File{};
  file.name = name;
  file.dry = dry;
  file.slot = static_cast<int>(earlier.size()) % Tracked_Files;
  if (!Resolve_Path(name, file.target) || file.target.directory ||
      Taken(file.target, users, earlier))
    return false;
  const Path_Target& t = file.target;
  if (dry) {
    file.in_place = t.exists && (!t.regular || t.links > 1 || !May_Write(Directory_Of(t.path)));
    return file.in_place ? May_Write(t.path) : May_Write(Directory_Of(t.path));
  }
  Remove_Leftovers(t.path);
  if (!t.exists || (t.regular && t.links == 1)) {
    std::string new_path = t.path + New_Mark + std::to_string(Process_Id());
    Track_New_File(file.slot, new_path);
    if (Create_New_File(new_path, file.file)) {
      file.new_path = new_path;
      Copy_Attributes(file.file, t);
      return true;
    }
    Untrack_New_File(file.slot);
    if (!t.exists) return false;
  }
  file.in_place = true;
  return Open_For_Writing(t.path, file.file);
}

bool Create_Bulletin(const std::string& name, Bulletin_File& file) {
  return Create_Bulletin(name, File_Identity{}, {}, file);
}

void Bulletin_Printf(Bulletin_File& file, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Every text in a line has a precision, so no line comes near the buffer's
  // size; one that did would be a fault in a template, and is not hidden.
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) {
    file.failed = true;
    return;
  }
  for (int k = 0; k < n; ++k) {
    if (text[k] == '\n') file.pending.push_back('\r');
    file.pending.push_back(text[k]);
  }
  // A bulletin written in place waits whole until the end.
  if (file.dry) {
    if (file.pending.size() >= Bulletin_Buffer_Limit) file.pending.clear();
  } else if (!file.in_place && file.pending.size() >= Bulletin_Buffer_Limit) {
    Flush(file);
  }
}

std::vector<std::string> Commit_Bulletins(std::vector<Bulletin_File>& bulletins) {
  std::vector<std::string> failed;
  if (!bulletins.empty() && bulletins[0].dry) {
    for (Bulletin_File& file : bulletins)
      if (file.failed) failed.push_back(file.name);
    return failed;
  }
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
      if (file.failed) failed.push_back(file.name);
    Discard_Bulletins(bulletins);
    return failed;
  }
  // Past this point the run completes, whatever signal comes.
  Ignore_Interrupts();
  for (Bulletin_File& file : bulletins) {
    if (file.in_place) continue;
    if (!Replace_File(file.new_path, file.target.path)) {
      file.failed = true;
      Remove_File(file.new_path);
    }
    Untrack_New_File(file.slot);
    file.new_path.clear();
  }
  for (Bulletin_File& file : bulletins) {
    if (!file.in_place) continue;
    auto length = static_cast<int64_t>(file.pending.size());
    Flush(file);
    if (!file.failed && file.target.regular && !Truncate_File(file.file, length))
      file.failed = true;
    if (!Close_Output_File(file.file)) file.failed = true;
  }
  for (Bulletin_File& file : bulletins)
    if (file.failed) failed.push_back(file.name);
  return failed;
}

void Discard_Bulletins(std::vector<Bulletin_File>& bulletins) {
  for (Bulletin_File& file : bulletins) Drop_New_File(file);
}

bool Close_Bulletin(Bulletin_File& file) {
  std::vector<Bulletin_File> one;
  one.push_back(std::move(file));
  bool ok = Commit_Bulletins(one).empty();
  file = std::move(one[0]);
  return ok;
}
