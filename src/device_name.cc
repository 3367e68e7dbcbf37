#include "device_name.h"

#include "ascii.h"

bool Is_Device_Name(std::string_view name) {
  // The device is what comes before the first dot; Windows also drops
  // blanks and a colon at its end.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (Same_Ascii_Blind(base, device)) return true;
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  return Same_Ascii_Blind(base.substr(0, 3), "COM") || Same_Ascii_Blind(base.substr(0, 3), "LPT");
}
