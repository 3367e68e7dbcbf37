// Inside the system layer: the new files Track_New_Entry holds, read by each
// system's interrupt handler. On POSIX systems that is a signal handler,
// which may not allocate or lock: these only read fixed storage. On
// Windows it is a thread of its own, which may.
#pragma once

#include <cstdint>

// The slots there are now: each one past them holds none.
int Tracked_Count();
// The entry tracked in `slot` and its directory's handle, or nullptr when
// the slot holds none.
const char* Tracked_Entry(int slot, intptr_t& directory);
// The same as one path.
const char* Tracked_Path(int slot);
