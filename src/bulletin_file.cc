#include "bulletin_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t Bulletin_Buffer_Limit = 1 << 16;

void Flush(Bulletin_File& file) {
  const char* p = file.pending.data();
  size_t left = file.pending.size();
  while (left > 0 && !file.failed) {
    ssize_t n = write(file.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file.failed = true;
      break;
    }
    p += n;
    file.written += n;
    left -= static_cast<size_t>(n);
  }
  file.pending.clear();
}

}  // namespace

bool Create_Bulletin(const std::string& name, Bulletin_File& file) {
  // Non-blocking only for the open, so that a FIFO of that name cannot hang
  // a nightly run; writes then block as usual.
  // Not emptied on opening: emptying an existing file costs the file system
  // more than cutting it at the end, and a bulletin is the same length from
  // one night to the next.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  file = Bulletin_File{};
  file.name = name;
  file.fd = fd;
  file.regular = regular;
  file.old_size = regular ? st.st_size : 0;
  file.device = st.st_dev;
  file.inode = st.st_ino;
  return true;
}

void Empty_Bulletin(Bulletin_File& file) {
  if (file.regular && ftruncate(file.fd, 0) != 0) file.failed = true;
  file.old_size = 0;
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
  if (file.fd < 0) return !file.failed;
  Flush(file);
  if (file.regular && file.old_size > file.written && ftruncate(file.fd, file.written) != 0)
    file.failed = true;
  if (close(file.fd) != 0) file.failed = true;
  file.fd = -1;
  return !file.failed;
}
