// Inside the system layer: the new files Track_New_File holds, read by each
// system's interrupt handler, which may not allocate or lock.
#pragma once

// The path tracked in `slot`, or nullptr when the slot holds none.
const char* Tracked_Path(int slot);
