// quintaro-period's templates as quintaro's: --strict stops on their
// warnings before the night is recorded, and @BOARD@ is the --board name.
#include <gtest/gtest.h>

#include <filesystem>

#include "period_helpers.h"
#include "test_dir.h"
#include "test_text.h"

namespace {

TEST(PeriodTemplates, StrictStopsOnTheTemplatesWarningsAndBoardIsTheNameGiven) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  std::filesystem::create_directory(dir.path + "/t");
  Write_File(dir.path + "/t/CALLERS.TPL", "[@BOARD@]\n@ROWS@ \n@NAME@\n@END@\n");
  const std::string warning =
      "t/CALLERS.TPL:2: @ROWS@: blanks after the marker: taken as the marker\n";
  std::map<std::string, std::string> before = Files(dir);
  Program_Result r =
      Run_Period(dir, {"week", "--strict", "--templates", "t", "--board", "-=Night Owl=-"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, warning);
  EXPECT_TRUE(r.output.ends_with("\nThe templates have mistakes: nothing written.\n")) << r.output;
  // No night recorded, no history made, no bulletin written.
  EXPECT_TRUE(Files(dir) == before);

  for (const char* board : {"-=Night Owl=-", ""}) {
    std::vector<std::string> arguments = {"week", "--templates", "t"};
    if (*board) arguments.insert(arguments.end(), {"--board", board});
    r = Run_Period(dir, arguments);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(r.errors, warning);
    std::vector<std::string> lines = Crlf_Lines(Files(dir)["WEEK4"]);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], std::string("[") + board + "]");
  }
  Remove_Test_Dir(dir);
}

}  // namespace
