// Each program's --help, byte for byte: its texts are put together from the
// tables and the period kinds, and must read as they did.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "period_options.h"
#include "test_dir.h"

namespace {

TEST(UsageGolden, EachProgramsHelpIsItsGoldenText) {
  Test_Dir dir = Make_Test_Dir();
  for (const auto& [program, golden] : {std::pair{QUINTARO_BINARY, "quintaro.txt"},
                                        std::pair{QUINTARO_PERIOD_BINARY, "quintaro-period.txt"}}) {
    Program_Result r = Run_With(dir, program, {"--help"});
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_EQ(r.output, Read_File(std::string(GOLDEN_DIR) + "/usage/" + golden)) << program;
  }
  Remove_Test_Dir(dir);
}

// The messages that name the period kinds or the bulletins, as they read.
TEST(UsageGolden, WrongPeriodsNameTheKindsAndTheBulletins) {
  const std::pair<std::vector<const char*>, std::string> cases[] = {
      {{"--keep", "9"}, "which period: week, month or days N"},
      {{"days", "0"}, "days needs a number of days from 1 to 366"},
      {{"week", "--out", "com"}, "--out com makes a device name, com1"},
      {{"week", "--out", "Top"}, "--out Top would write Top1 to Top4, quintaro's own bulletins"},
  };
  for (const auto& [arguments, error] : cases) {
    std::vector<const char*> argv = {"quintaro-period"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Period_Options o = Parse_Period_Arguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(o.action, Period_Options::Usage_Error) << error;
    EXPECT_EQ(o.error, error);
  }
}

}  // namespace
