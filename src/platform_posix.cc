// The system layer on POSIX systems (Linux, the BSDs, macOS).
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform.h"

namespace {

int Fd(const File_Handle& file) {
  return static_cast<int>(file.os);
}

File_Identity Identity_Of(const struct stat& st) {
  return File_Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

bool Open_Regular_File(const std::string& path, File_Handle& file, int64_t& length,
                       File_Identity& identity) {
  // Non-blocking so that a FIFO of that name cannot hang the run.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  file.os = fd;
  length = st.st_size;
  identity = Identity_Of(st);
  return true;
}

void Close_File(File_Handle& file) {
  if (Is_Open(file)) close(Fd(file));
  file.os = -1;
}

int64_t Read_File_At(const File_Handle& file, int64_t position, void* buffer, size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(Fd(file), bytes + got, size - got, static_cast<off_t>(position + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

bool Open_Output_File(const std::string& path, Output_File& out) {
  // Non-blocking only for the open, so that a FIFO of that name cannot hang
  // a nightly run; writes then block as usual.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  out = Output_File{};
  out.file.os = fd;
  out.regular = known && S_ISREG(st.st_mode);
  out.length = out.regular ? st.st_size : 0;
  if (known) out.identity = Identity_Of(st);
  return true;
}

bool Write_File(const File_Handle& file, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(Fd(file), bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Truncate_File(const File_Handle& file, int64_t length) {
  return ftruncate(Fd(file), static_cast<off_t>(length)) == 0;
}

bool Close_Output_File(File_Handle& file) {
  bool ok = close(Fd(file)) == 0;
  file.os = -1;
  return ok;
}

File_Handle Standard_Output() {
  return File_Handle{STDOUT_FILENO};
}

bool Is_Terminal(const File_Handle& file) {
  return isatty(Fd(file)) == 1;
}

void Ignore_Closed_Console() {
  std::signal(SIGPIPE, SIG_IGN);
}

Local_Date Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Local_Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

int Available_Cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n < 1 ? 1 : n;
}

void* Allocate_Large(size_t bytes) {
  constexpr size_t Huge_Page = size_t{2} << 20;
  // An array smaller than a huge page has its pages mapped at once, which is
  // cheaper than faulting them in one by one; a larger one is left to fault
  // in huge pages, by whichever thread fills each part (mapping thousands of
  // small pages up front would hold up the start of the reading).
  bool huge = bytes >= Huge_Page;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | (huge ? 0 : MAP_POPULATE), -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (huge) madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

void Release_Large(void* p, size_t bytes) {
  munmap(p, bytes);
}
