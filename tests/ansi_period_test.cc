// quintaro-period's .ANS screens, each period's, as libansilove draws them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi_check.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

// The board `night` nights on.
std::vector<Fixture_User> Night_Board(int night) {
  std::vector<Fixture_User> users;
  // From night 0 to night 1 the first count grows by k % 4, the second by one for every caller,
  // and the third by two where k is odd. CALLER 7 goes from 17, 1, 2 to 20, 2, 4.
  for (int k = 0; k < 30; ++k)
    users.push_back({"CALLER " + std::to_string(k), k % 3 ? "Brenlow, QX" : "Ulgrave, NL", "122126",
                     10, static_cast<int16_t>(10 + k + night * (k % 4)),
                     static_cast<int16_t>(k % 3 + night),
                     static_cast<int16_t>(k % 5 + 2 * night * (k % 2))});
  return users;
}

TEST(AnsiFiles, EachPeriodsScreensAreDrawnAsItsBulletins) {
  Test_Dir dir = Make_Test_Dir();
  const Config_Changes config = {
      {Mode_Line, "SEPARATE"}, {Screen_Line, "BBLUE"}, {Titles_Line, "BCYAN BLACK"}};
  ASSERT_TRUE(Put_Board(dir, config, Night_Board(0)));
  // This run has to see the night 0 board before it is replaced; the next one, dated a day later,
  // then meets counts that have moved.
  ASSERT_EQ(Run_With(dir, QUINTARO_PERIOD_BINARY, {"week", "month", "--date", "2026-12-21"}).status,
            0);
  ASSERT_TRUE(Put_Board(dir, config, Night_Board(1)));
  Program_Result r = Run_With(dir, QUINTARO_PERIOD_BINARY,
                              {"week", "month", "--date", "2026-12-22", "--ansi", "--board", "Q"});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  std::vector<std::string> names;
  // In SEPARATE mode each of the four tables has its own file, so the names are WEEK1 to WEEK4 and
  // MONTH1 to MONTH4.
  for (const char* kind : {"WEEK", "MONTH"})
    for (int k = 1; k <= 4; ++k) names.push_back(kind + std::to_string(k));
  Expect_Screens(dir, names, "Q");
  Remove_Test_Dir(dir);
}

}  // namespace
