/*
 * Makes a chosen SQLite call fail on demand, by standing between SQLite and both its default VFS
 * and its allocator. Arm_Sqlite_Fault sets a countdown for one kind of call; the file methods and
 * the allocator wrappers ask Fails at each call of that kind, and either return an error without
 * calling through or pass the call on. The allocator is swapped during static initialization,
 * while the VFS is registered by the first Install_Fault_Vfs, which has to come before the
 * databases to be watched are opened. The countdowns are global atomics, shared by all connections
 * and threads of the process.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// The countdown of one kind of fault. The fields are atomic because SQLite may call in from
// several threads.
struct Armed_Fault {
  std::atomic<bool> armed{false};
  // Calls still to let through before the failing one; it goes on falling below zero afterwards.
  std::atomic<int64_t> left{-1};
  std::atomic<bool> from_then_on{false};
  std::atomic<bool> fired{false};
};
// Indexed by the kind's value and sized from Allocation, so a kind numbered after Allocation would
// fall outside the array.
Armed_Fault Armed[static_cast<int>(Sqlite_Fault::Allocation) + 1];

// True for the call of `kind` whose turn it is to fail.
bool Fails(Sqlite_Fault kind) {
  Armed_Fault& a = Armed[static_cast<int>(kind)];
  if (!a.armed.load(std::memory_order_relaxed)) return false;
  // fetch_sub gives the value before the subtraction, so exactly one call sees 0. Armed with 2,
  // the calls see 2, 1, 0: two pass and the third fails. The fourth sees -1 and fails only with
  // from_then_on.
  int64_t left = a.left.fetch_sub(1);
  bool now = left == 0 || (left < 0 && a.from_then_on);
  if (now) a.fired = true;
  return now;
}

// SQLite's own allocator, called through.
sqlite3_mem_methods Real_Memory;

void* Fault_Malloc(int bytes) {
  return Fails(Sqlite_Fault::Allocation) ? nullptr : Real_Memory.xMalloc(bytes);
}
// A refused resize leaves the old block untouched and still owned by the caller, as SQLite expects
// of a failed xRealloc.
void* Fault_Realloc(void* p, int bytes) {
  return Fails(Sqlite_Fault::Allocation) ? nullptr : Real_Memory.xRealloc(p, bytes);
}

sqlite3_mem_methods Fault_Memory = {Fault_Malloc,
                                    [](void* p) { Real_Memory.xFree(p); },
                                    Fault_Realloc,
                                    [](void* p) { return Real_Memory.xSize(p); },
                                    [](int bytes) { return Real_Memory.xRoundup(bytes); },
                                    [](void*) { return Real_Memory.xInit(Real_Memory.pAppData); },
                                    [](void*) { Real_Memory.xShutdown(Real_Memory.pAppData); },
                                    nullptr};

// Before main, so before anything in the process can have used SQLite: an
// allocator can be replaced only then.
const bool Allocator_Installed =
    sqlite3_config(SQLITE_CONFIG_GETMALLOC, &Real_Memory) == SQLITE_OK &&
    sqlite3_config(SQLITE_CONFIG_MALLOC, &Fault_Memory) == SQLITE_OK;

sqlite3_vfs* Real_Vfs = nullptr;

// A file of this VFS: the system VFS's own file follows it in the room
// SQLite gives.
struct Fault_File {
  // Has to stay first: SQLite knows the file only as a sqlite3_file*, and the methods cast that
  // pointer back to Fault_File.
  sqlite3_file base;
  sqlite3_file* real;
  bool watched;  // a main database or its journal
};
// The size rounded up to a multiple of 8, to keep the system VFS's file aligned: 12 bytes would
// become 16, and 24 stay 24.
constexpr size_t Real_At = (sizeof(Fault_File) + 7) & ~size_t{7};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<Fault_File*>(f)->real;
}
bool Fails_On(sqlite3_file* f, Sqlite_Fault kind) {
  // watched is tested first, so that calls on temporary files and the like don't use up the
  // countdown.
  return reinterpret_cast<Fault_File*>(f)->watched && Fails(kind);
}

// Version 2: shared memory for a history in WAL mode, but no memory-mapped
// pages, so that every read of a page is an xRead that can fail.
const sqlite3_io_methods File_Methods = {
    2, [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
      return Fails_On(f, Sqlite_Fault::Read) ? SQLITE_IOERR_READ
                                             : Real(f)->pMethods->xRead(Real(f), p, n, at);
    },
    [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
      return Fails_On(f, Sqlite_Fault::Write) ? SQLITE_IOERR_WRITE
                                              : Real(f)->pMethods->xWrite(Real(f), p, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
      return Fails_On(f, Sqlite_Fault::Truncate) ? SQLITE_IOERR_TRUNCATE
                                                 : Real(f)->pMethods->xTruncate(Real(f), size);
    },
    [](sqlite3_file* f, int flags) {
      return Fails_On(f, Sqlite_Fault::Sync) ? SQLITE_IOERR_FSYNC
                                             : Real(f)->pMethods->xSync(Real(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) {
      return Real(f)->pMethods->xFileSize(Real(f), size);
    },
    [](sqlite3_file* f, int level) {
      // An I/O error on locking is a hard failure, while SQLITE_BUSY reads as another connection
      // holding the lock, which a busy handler may retry. A call failed as Lock is not counted for
      // Busy.
      if (Fails_On(f, Sqlite_Fault::Lock)) return SQLITE_IOERR_LOCK;
      if (Fails_On(f, Sqlite_Fault::Busy)) return SQLITE_BUSY;
      return Real(f)->pMethods->xLock(Real(f), level);
    },
    [](sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); },
    // Asked only when a journal is there as a run begins: a night on a
    // sound history never is.
    [](sqlite3_file* f, int* reserved) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), reserved);
    },
    [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
      return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
    nullptr, nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  Fault_File* file = reinterpret_cast<Fault_File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + Real_At);
  // Cleared so that the test after xOpen sees null, not leftover bytes, if the system VFS fails
  // before setting its methods.
  file->real->pMethods = nullptr;
  file->watched = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
  int rc = Real_Vfs->xOpen(Real_Vfs, name, file->real, flags, out_flags);
  // A file the system VFS left methods on is closed through them, opened
  // or not.
  f->pMethods = file->real->pMethods ? &File_Methods : nullptr;
  return rc;
}

sqlite3_vfs Fault_Vfs = {
    2,
    0,  // szOsFile and mxPathname: the system VFS's, once it is found
    0,
    nullptr,
    "quintaro-faults",
    nullptr,
    Open,
    [](sqlite3_vfs*, const char* name, int sync_directory) {
      return Real_Vfs->xDelete(Real_Vfs, name, sync_directory);
    },
    [](sqlite3_vfs*, const char* name, int flags, int* result) {
      return Real_Vfs->xAccess(Real_Vfs, name, flags, result);
    },
    [](sqlite3_vfs*, const char* name, int n, char* out) {
      return Real_Vfs->xFullPathname(Real_Vfs, name, n, out);
    },
    [](sqlite3_vfs*, const char* name) { return Real_Vfs->xDlOpen(Real_Vfs, name); },
    [](sqlite3_vfs*, int n, char* message) { Real_Vfs->xDlError(Real_Vfs, n, message); },
    [](sqlite3_vfs*, void* library, const char* symbol) {
      return Real_Vfs->xDlSym(Real_Vfs, library, symbol);
    },
    [](sqlite3_vfs*, void* library) { Real_Vfs->xDlClose(Real_Vfs, library); },
    [](sqlite3_vfs*, int n, char* out) { return Real_Vfs->xRandomness(Real_Vfs, n, out); },
    [](sqlite3_vfs*, int microseconds) { return Real_Vfs->xSleep(Real_Vfs, microseconds); },
    [](sqlite3_vfs*, double* now) { return Real_Vfs->xCurrentTime(Real_Vfs, now); },
    [](sqlite3_vfs*, int n, char* out) { return Real_Vfs->xGetLastError(Real_Vfs, n, out); },
    [](sqlite3_vfs*, sqlite3_int64* now) { return Real_Vfs->xCurrentTimeInt64(Real_Vfs, now); },
    nullptr,
    nullptr,
    nullptr};

}  // namespace

const char* Fault_Name(Sqlite_Fault kind) {
  // In the order of the kinds' values, which index it directly.
  constexpr const char* names[] = {"read",      "write",    "sync",      "lock",
                                   "busy lock", "truncate", "allocation"};
  return names[static_cast<int>(kind)];
}

bool Install_Fault_Vfs() {
  static const bool registered = [] {
    // Has to precede the registration below, after which the default VFS would be this one and
    // calls would forward to themselves.
    Real_Vfs = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64, which Fault_Vfs forwards, exists only from version 2 of the VFS
    // structure.
    if (!Real_Vfs || Real_Vfs->iVersion < 2) return false;
    // SQLite allocates this many bytes per open file: the wrapper, then the system VFS's own file
    // at Real_At.
    Fault_Vfs.szOsFile = static_cast<int>(Real_At) + Real_Vfs->szOsFile;
    Fault_Vfs.mxPathname = Real_Vfs->mxPathname;
    // The 1 makes it the default VFS, so connections opened without naming one go through it.
    return sqlite3_vfs_register(&Fault_Vfs, 1) == SQLITE_OK;
  }();
  return registered && Allocator_Installed;
}

// Lets k calls of the kind pass and fails the next, so 0 fails the very first. The kind is
// disarmed while its fields change and armed last; other kinds keep their state.
void Arm_Sqlite_Fault(Sqlite_Fault kind, int64_t k, bool from_then_on) {
  Armed_Fault& a = Armed[static_cast<int>(kind)];
  a.armed = false;
  a.fired = false;
  a.left = k;
  a.from_then_on = from_then_on;
  a.armed = true;
}

bool Sqlite_Fault_Fired(Sqlite_Fault kind) {
  return Armed[static_cast<int>(kind)].fired;
}

// Leaves fired as it was, so Sqlite_Fault_Fired still answers for the last arming after this.
void Disarm_Sqlite_Faults() {
  for (Armed_Fault& a : Armed) a.armed = false;
}
