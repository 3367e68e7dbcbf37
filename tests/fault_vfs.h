// A disk and a memory that fail when told, for SQLite in the tests: a VFS
// over the system's own that fails the k-th call of one kind on a main
// database or its journal, as a failing disk would, and an allocator over
// SQLite's own that fails the k-th allocation. Calls are counted only
// while a fault is armed; every other call goes through unchanged.
#pragma once

#include <cstdint>

enum class Sqlite_Fault {
  Read,        // xRead: SQLITE_IOERR_READ
  Write,       // xWrite: SQLITE_IOERR_WRITE
  Sync,        // xSync: SQLITE_IOERR_FSYNC
  Lock,        // xLock: SQLITE_IOERR_LOCK, a lock that cannot be taken at all
  Busy,        // xLock: SQLITE_BUSY, another process holding it this once
  Truncate,    // xTruncate: SQLITE_IOERR_TRUNCATE (of the kept journal, the commit)
  Allocation,  // SQLite's xMalloc or xRealloc: nullptr
};
const char* Fault_Name(Sqlite_Fault kind);

// Makes the VFS SQLite's default, once. The allocator is SQLite's from the
// start of the process, before SQLite is first initialised; false if that
// could not be done.
bool Install_Fault_Vfs();

// From now on the k-th call of `kind` (0 the first) fails; with
// `from_then_on` every later one too, as a disk that has gone. Faults of
// several kinds may be armed at once.
void Arm_Sqlite_Fault(Sqlite_Fault kind, int64_t k, bool from_then_on = false);
// Whether the last fault armed of `kind` came to its turn.
bool Sqlite_Fault_Fired(Sqlite_Fault kind);
// Every kind back to no fault.
void Disarm_Sqlite_Faults();
