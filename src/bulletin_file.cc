#include "bulletin_file.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t Bulletin_Buffer_Limit = 1 << 16;

void Flush(Bulletin_File& file) {
  if (!file.failed && !file.pending.empty()) {
    if (Write_File(file.out.file, file.pending.data(), file.pending.size()))
      file.written += static_cast<int64_t>(file.pending.size());
    else
      file.failed = true;
  }
  file.pending.clear();
}

}  // namespace

bool Create_Bulletin(const std::string& name, Bulletin_File& file) {
  // Not emptied on opening: emptying an existing file costs the file system
  // more than cutting it at the end, and a bulletin is the same length from
  // one night to the next.
  Output_File out;
  if (!Open_Output_File(name, out)) return false;
  file = Bulletin_File{};
  file.name = name;
  file.out = out;
  return true;
}

void Empty_Bulletin(Bulletin_File& file) {
  if (file.out.regular && !Truncate_File(file.out.file, 0)) file.failed = true;
  file.out.length = 0;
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
  if (file.pending.size() >= Bulletin_Buffer_Limit) Flush(file);
}

bool Close_Bulletin(Bulletin_File& file) {
  if (!Is_Open(file.out.file)) return !file.failed;
  Flush(file);
  if (file.out.regular && file.out.length > file.written &&
      !Truncate_File(file.out.file, file.written))
    file.failed = true;
  if (!Close_Output_File(file.out.file)) file.failed = true;
  return !file.failed;
}
