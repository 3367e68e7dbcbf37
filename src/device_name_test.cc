/*
 * Runs Is_Device_Name over one table of names, devices and near misses alike.
 */
#include "device_name.h"

#include <gtest/gtest.h>

TEST(DeviceName, TheDosDevicesInAnyCaseAndWithAnyExtension) {
  struct Case {
    const char* name;
    bool device;
  };
  // Only what precedes the first dot counts: "CON .x" leaves CON once its blank is dropped, ".CON"
  // leaves nothing.
  const Case cases[] = {
      {"CON", true},   {"con", true},      {"Nul.txt", true}, {"PRN", true},   {"AUX.", true},
      {"COM1", true},  {"com9.bbs", true}, {"LPT3", true},    {"NUL:", true},  {"CON .x", true},
      {"COM0", false}, {"COM", false},     {"COM10", false},  {"LPT", false},  {"CONS", false},
      {"TOP1", false}, {"WEEK1", false},   {"XCON", false},   {".CON", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Is_Device_Name(c.name), c.device) << c.name;
}
