// The names DOS and Windows give their devices in every directory: a file
// of that name (with any extension) is the device, so a bulletin of that
// name would go to a serial port or nowhere.
#pragma once

#include <string_view>

// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, with or
// without an extension; `name` is one entry, not a path.
bool Is_Device_Name(std::string_view name);
