// The system layer on Linux with the GNU C library: POSIX calls, and
// renameat2, fdatasync and sched_getaffinity, which other systems lack.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform.h"
#include "platform_tracked.h"

namespace {

int Fd(const File_Handle& file) {
  return static_cast<int>(file.os);
}

File_Identity Identity_Of(const struct stat& st) {
  return File_Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Keeps `fd` as `file` only when it is open on a regular file (anything
// else of that name counts as a file that cannot be opened).
bool Regular_Only(int fd, struct stat& st, File_Handle& file) {
  if (fd < 0) return false;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  file.os = fd;
  return true;
}

void Fill_Facts(const struct stat& st, Path_Target& facts) {
  facts.exists = true;
  facts.directory = S_ISDIR(st.st_mode);
  facts.regular = S_ISREG(st.st_mode);
  facts.link = S_ISLNK(st.st_mode);
  facts.links = static_cast<int64_t>(st.st_nlink);
  facts.identity = Identity_Of(st);
  facts.mode = st.st_mode & 07777;
  facts.owner = st.st_uid;
  facts.group = st.st_gid;
}

}  // namespace

bool Open_Regular_File(const std::string& path, File_Handle& file, int64_t& length,
                       File_Identity& identity) {
  // Non-blocking so that a FIFO of that name cannot hang the run.
  struct stat st;
  if (!Regular_Only(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), st, file)) return false;
  length = st.st_size;
  identity = Identity_Of(st);
  return true;
}

void Close_File(File_Handle& file) {
  if (Is_Open(file)) close(Fd(file));
  file.os = -1;
}

int64_t Read_Once(const File_Handle& file, int64_t position, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = pread(Fd(file), buffer, size, static_cast<off_t>(position));
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool Resolve_Path(const std::string& name, Path_Target& target) {
  target = Path_Target{};
  std::string path = name;
  // Each link's text is read relative to the link's own directory.
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      target.path = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      target.path = path;
      Fill_Facts(st, target);
      return true;
    }
    if (hops == 40) return false;
    std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) >= text.size()) return false;
    text.resize(static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    path = text.starts_with('/') || slash == std::string::npos ? text
                                                               : path.substr(0, slash + 1) + text;
  }
}

bool Write_File(const File_Handle& file, const char* bytes, size_t size) {
  if (Fault_Now(Faults.write_failure_in)) {
    errno = EIO;
    return false;
  }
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

void Copy_Attributes(const File_Handle& file, const Path_Target& from) {
  if (!from.exists) return;
  // Owner and group first: changing them can clear the set-id bits.
  if (fchown(Fd(file), static_cast<uid_t>(from.owner), static_cast<gid_t>(from.group)) != 0) {
    // Not ours to give away: the new file stays this process's own.
  }
  fchmod(Fd(file), static_cast<mode_t>(from.mode));
}

bool Sync_File(const File_Handle& file) {
  return fdatasync(Fd(file)) == 0;
}

bool Close_Output_File(File_Handle& file) {
  bool ok = close(Fd(file)) == 0;
  file.os = -1;
  return ok;
}

namespace {

int Dir_Fd(const Directory_Handle& directory) {
  return static_cast<int>(directory.os);
}

// Holds `fd`, a directory: its owner and sticky bit as they are now.
bool Hold(int fd, const std::string& path, Directory_Handle& directory) {
  struct stat st;
  if (fd < 0) return false;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    close(fd);
    return false;
  }
  Close_Directory(directory);
  directory.os = fd;
  directory.path = path;
  directory.identity = Identity_Of(st);
  directory.owner = st.st_uid;
  directory.sticky = (st.st_mode & S_ISVTX) != 0;
  return true;
}

// A directory on the way, never through a link: read access where the
// directory grants it (its names are listed), search access otherwise.
int Open_Directory_At(int at, const char* name) {
  int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES)
    fd = openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#endif
  return fd;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

}  // namespace

void Close_Directory(Directory_Handle& directory) {
  if (directory.os != -1) close(Dir_Fd(directory));
  directory.os = -1;
}

bool Open_Directory(const std::string& path, Directory_Handle& directory) {
  std::string shown = path.empty() || path.ends_with('/') ? path : path + "/";
  return Hold(Open_Directory_At(AT_FDCWD, path.empty() ? "." : path.c_str()), shown, directory);
}

bool Resolve_Name(const std::string& name, Resolved_Name& resolved, bool own_links_only) {
  resolved.entry.clear();
  resolved.target = Path_Target{};
  bool absolute = name.starts_with('/');
  if (!Open_Directory(absolute ? "/" : "", resolved.directory)) return false;
  // The way still to go, last part at the back.
  std::vector<std::string> way = Components(name);
  std::reverse(way.begin(), way.end());
  std::string shown = absolute ? "/" : "";
  for (int links = 0; !way.empty();) {
    std::string part = way.back();
    way.pop_back();
    if (part == "." && !way.empty()) continue;
    int at = Dir_Fd(resolved.directory);
    struct stat st;
    if (fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !way.empty()) return false;
      resolved.entry = part;
      resolved.target.path = shown + part;
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      if (static_cast<int64_t>(st.st_uid) != Account_Id() &&
          (own_links_only || static_cast<int64_t>(st.st_uid) != resolved.directory.owner))
        return false;
      if (++links > 40) return false;
      std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
      ssize_t n = readlinkat(at, part.c_str(), text.data(), text.size());
      if (n <= 0 || static_cast<size_t>(n) >= text.size()) return false;
      text.resize(static_cast<size_t>(n));
      if (text.starts_with('/')) {
        if (!Open_Directory("/", resolved.directory)) return false;
        shown.assign(1, '/');
      }
      std::vector<std::string> more = Components(text);
      if (more.empty()) return false;
      way.insert(way.end(), more.rbegin(), more.rend());
      continue;
    }
    if (way.empty()) {
      resolved.entry = part;
      resolved.target.path = shown + part;
      Fill_Facts(st, resolved.target);
      return true;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    // Opened without following a link: a name swapped for one since the
    // look above fails here.
    shown.append(part).push_back('/');
    if (!Hold(Open_Directory_At(at, part.c_str()), shown, resolved.directory)) return false;
  }
  return false;  // a name of no parts
}

bool Entry_Facts(const Directory_Handle& directory, const std::string& entry, Path_Target& facts) {
  facts = Path_Target{};
  facts.path = directory.path + entry;
  struct stat st;
  if (fstatat(Dir_Fd(directory), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  Fill_Facts(st, facts);
  return true;
}

bool May_Write_Entry(const Directory_Handle& directory, const std::string& entry) {
  return faccessat(Dir_Fd(directory), entry.c_str(), W_OK, 0) == 0;
}

bool May_Replace_Entry(const Directory_Handle& directory, const Path_Target& entry) {
  return !directory.sticky || !entry.exists || Account_Id() == 0 || entry.owner == Account_Id() ||
         directory.owner == Account_Id();
}

bool Create_Entry(const Directory_Handle& directory, const std::string& entry, File_Handle& file) {
  int fd = openat(Dir_Fd(directory), entry.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  file.os = fd;
  return true;
}

bool Open_Entry_For_Writing(const Directory_Handle& directory, const std::string& entry,
                            File_Handle& file, File_Identity& identity) {
  // Non-blocking only for the open, so that a FIFO of that name cannot hang
  // a nightly run; writes then block as usual.
  int fd = openat(Dir_Fd(directory), entry.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.os = fd;
  return File_Identity_Of(file, identity);
}

bool File_Identity_Of(const File_Handle& file, File_Identity& identity) {
  struct stat st;
  if (fstat(Fd(file), &st) != 0) return false;
  identity = Identity_Of(st);
  return true;
}

bool Open_File_Facts(const File_Handle& file, Path_Target& facts) {
  facts = Path_Target{};
  struct stat st;
  if (fstat(Fd(file), &st) != 0) return false;
  Fill_Facts(st, facts);
  return true;
}

bool Open_Entry_For_Reading(const Directory_Handle& directory, const std::string& entry,
                            File_Handle& file) {
  struct stat st;
  return Regular_Only(
      openat(Dir_Fd(directory), entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC), st,
      file);
}

bool Rename_Entry(const Directory_Handle& directory, const std::string& from,
                  const std::string& to) {
  if (Rename_Fault()) return false;
  return renameat(Dir_Fd(directory), from.c_str(), Dir_Fd(directory), to.c_str()) == 0;
}

Exchange_Result Exchange_Entries(const Directory_Handle& directory, const std::string& a,
                                 const std::string& b) {
  if (Faults.no_exchange) return Exchange_Result::Unsupported;
  if (Rename_Fault()) return Exchange_Result::Failed;
#ifdef RENAME_EXCHANGE
  if (renameat2(Dir_Fd(directory), a.c_str(), Dir_Fd(directory), b.c_str(), RENAME_EXCHANGE) == 0)
    return Exchange_Result::Done;
  // A file system (or a kernel) that cannot swap two names.
  return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP
             ? Exchange_Result::Unsupported
             : Exchange_Result::Failed;
#else
  (void)directory, (void)a, (void)b;
  return Exchange_Result::Unsupported;
#endif
}

bool Link_Entry(const Directory_Handle& directory, const std::string& from, const std::string& to) {
  if (Faults.no_links) return false;
  return linkat(Dir_Fd(directory), from.c_str(), Dir_Fd(directory), to.c_str(), 0) == 0;
}

bool Remove_Entry(const Directory_Handle& directory, const std::string& entry) {
  return unlinkat(Dir_Fd(directory), entry.c_str(), 0) == 0;
}

bool Move_To_Free_Entry(const Directory_Handle& directory, const std::string& from,
                        const std::string& to) {
  if (Rename_Fault()) return false;
  int at = Dir_Fd(directory);
  if (linkat(at, from.c_str(), at, to.c_str(), 0) == 0) {
    if (unlinkat(at, from.c_str(), 0) == 0) return true;
    // Never two names of one new file: the one just made goes again.
    unlinkat(at, to.c_str(), 0);
    return false;
  }
  if (errno == EEXIST) return false;
  // A file system without hard links (a DOS disk): a rename, if the name
  // is still free.
  struct stat st;
  if (fstatat(at, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
  return renameat(at, from.c_str(), at, to.c_str()) == 0;
}

std::vector<std::string> Entry_Names(const Directory_Handle& directory) {
  std::vector<std::string> names;
  // Its own descriptor: reading moves a directory's position.
  int fd = openat(Dir_Fd(directory), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return names;
  }
  while (struct dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

int64_t Account_Id() {
  return geteuid();
}

namespace {

enum class Leftover { None, Given, Other_Name, Failed };

// Given when the file `fd` is the entry's, a regular file of root's with
// that one name.
Leftover Look_At_Leftover(int at, const std::string& entry, int fd) {
  struct stat opened, named;
  if (fstat(fd, &opened) != 0) return Leftover::Failed;
  if (fstatat(at, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Leftover::None : Leftover::Failed;
  if (!S_ISREG(opened.st_mode) || opened.st_uid != 0 ||
      !(Identity_Of(named) == Identity_Of(opened)))
    return Leftover::None;
  return opened.st_nlink > 1 || named.st_nlink > 1 ? Leftover::Other_Name : Leftover::Given;
}

// Gives `entry` to the account when it is a file the superuser left: a
// regular file of root's with one name. The directory's owner may swap
// the entry for a second name of another file of root's at any moment:
// the change is made to the file opened, once it is seen to be the
// entry's with one name, twice. A rename in the directory half made when
// it was first looked at (the name may still show the file it takes away,
// one name fewer already) is complete once the directory's lock is taken,
// which a rename of the entry onto itself does, changing nothing. An
// O_PATH open has no effect on what it opens (a device, a FIFO).
Leftover Give_Leftover(int at, const std::string& entry, uid_t uid, gid_t gid) {
  struct stat st;
  if (fstatat(at, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != 0)
    return Leftover::None;
  if (st.st_nlink > 1) return Leftover::Other_Name;
  int fd = openat(at, entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Leftover::Failed;
  Leftover result = Look_At_Leftover(at, entry, fd);
  if (result == Leftover::Given) {
    renameat(at, entry.c_str(), at, entry.c_str());
    result = Look_At_Leftover(at, entry, fd);
  }
  if (result == Leftover::Given && fchownat(fd, "", uid, gid, AT_EMPTY_PATH) != 0)
    result = Leftover::Failed;
  close(fd);
  return result;
}

bool Refuse(Directory_Owner& owner, const std::string& why) {
  owner.error = why + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool Become_Directory_Owner(const std::vector<std::string>& entries, Directory_Owner& owner) {
  owner = Directory_Owner{};
  if (geteuid() != 0) return true;
  Directory_Handle here;
  if (!Open_Directory("", here)) return Refuse(owner, "cannot tell whose this directory is");
  int at = Dir_Fd(here);
  owner.id = here.owner;
  if (owner.id == 0) {
    Close_Directory(here);
    return true;
  }
  // Without an account there is no name to take the groups of, and no
  // group of its own: the directory's group (one the uid may never have
  // had) would be a guess at rights no account was given. Refused.
  uid_t uid = static_cast<uid_t>(owner.id);
  const struct passwd* account = getpwuid(uid);
  if (!account) {
    Close_Directory(here);
    owner.error = "this directory belongs to uid " + std::to_string(owner.id) +
                  ", for which no account is found to run as";
    return false;
  }
  owner.account = account->pw_name;
  gid_t gid = account->pw_gid;
  for (const std::string& entry : entries) {
    Leftover left = Give_Leftover(at, entry, uid, gid);
    if (left == Leftover::Other_Name) owner.kept.push_back(entry);
    if (left == Leftover::Failed) {
      Refuse(owner, "cannot give " + entry + " to " + owner.account);
      Close_Directory(here);
      return false;
    }
  }
  Close_Directory(here);
  std::string as = owner.account + " (uid " + std::to_string(owner.id) + ")";
  if (initgroups(owner.account.c_str(), gid) != 0)
    return Refuse(owner, "cannot take the groups of " + as);
  if (setgid(gid) != 0) return Refuse(owner, "cannot take the group of " + as);
  if (setuid(uid) != 0) return Refuse(owner, "cannot run as " + as);
  // The superuser's rights gone for good, or the run goes no further.
  if (getuid() != uid || geteuid() != uid || getgid() != gid || getegid() != gid ||
      setuid(0) == 0) {
    owner.error = "cannot run as " + as + " alone: the superuser's rights remain";
    return false;
  }
  owner.taken = true;
  return true;
}

int64_t Process_Id() {
  return getpid();
}

bool Process_Running(int64_t id) {
  return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

namespace {

void On_Interrupt(int signal_number) {
  for (int k = 0, n = Tracked_Count(); k < n; ++k) {
    intptr_t at = AT_FDCWD;
    if (const char* entry = Tracked_Entry(k, at)) unlinkat(static_cast<int>(at), entry, 0);
  }
  _exit(128 + signal_number);
}

}  // namespace

void Stop_On_Interrupt() {
  struct sigaction action {};
  action.sa_handler = On_Interrupt;
  sigfillset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

void Ignore_Interrupts() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_IGN);
}

void Fill_Standard_Streams() {
  if (Faults.run_starting) Faults.run_starting();
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) close(null);
  }
}

void Ignore_File_Size_Limit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

void Return_Large_Blocks() {
#ifdef __GLIBC__
  // A fixed threshold: glibc otherwise raises it to the largest block
  // freed (the board's sorted names, 25 MB at a million records).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

File_Handle Standard_Output() {
  return File_Handle{STDOUT_FILENO};
}

File_Handle Standard_Error() {
  return File_Handle{STDERR_FILENO};
}

bool Is_Terminal(const File_Handle& file) {
  return isatty(Fd(file)) == 1;
}

void Clear_Terminal(const File_Handle& file) {
  Write_File(file, "\x1b[H\x1b[2J", 7);
}

void Cursor_Left(const File_Handle& file, int columns) {
  std::string move = "\x1b[" + std::to_string(columns) + "D";
  Write_File(file, move.data(), move.size());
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

Local_Time Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Local_Time{{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900},
                    local.tm_hour,
                    local.tm_min,
                    local.tm_sec,
                    static_cast<int>(local.tm_gmtoff / 60)};
}

int Available_Cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n < 1 ? 1 : n;
}

void* Allocate_Large(size_t bytes) {
  if (Fault_Now(Faults.allocation_failure_in)) return nullptr;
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
