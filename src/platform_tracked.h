// Inside the system layer: the new files Track_New_Entry holds, read by each
// system's interrupt handler, which may not allocate or lock.
#pragma once

#include <cstdint>

// The entry tracked in `slot` and its directory's handle, or nullptr when
// the slot holds none.
const char* Tracked_Entry(int slot, intptr_t& directory);
// The same as one path.
const char* Tracked_Path(int slot);
