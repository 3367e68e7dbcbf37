// Whole bulletins and console output of a fixed board, compared byte for byte
// with files checked by hand against the table layouts. The header's date is
// today's, so the golden files hold @DATE@ in its place; a run during which
// the date changed is run again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

std::string With_Date(std::string golden, const std::string& date = Today_Text()) {
  for (size_t at; (at = golden.find("@DATE@")) != std::string::npos;) golden.replace(at, 6, date);
  return golden;
}

std::string Golden(const std::string& name) {
  return Read_File(GOLDEN_DIR "/" + name);
}

// `old` holds bulletins from an earlier run, left where the run writes.
void Check_Board(const std::string& mode, const std::vector<std::string>& bulletins,
                 const std::vector<std::pair<std::string, std::string>>& old = {}) {
  Test_Dir dir = Make_Test_Dir();
  Program_Result r;
  std::string date;
  do {
    for (const auto& [name, bytes] : old) Write_File(In(dir, name), bytes);
    ASSERT_TRUE(Put_Board(dir, {{Cities_Line, "5"}, {Users_Line, "4"}, {Mode_Line, mode}},
                          Golden_Board_Users()));
    date = Today_Text();
    r = Run_Program(dir);
  } while (Today_Text() != date);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, Golden("console.txt"));
  for (const std::string& name : bulletins)
    EXPECT_EQ(Read_File(In(dir, name)), With_Date(Golden(mode + "/" + name), date)) << name;
  Remove_Test_Dir(dir);
}

TEST(Golden, TogetherMode) {
  Check_Board("TOGETHER", {"TOP1"});
}
TEST(Golden, SeparateMode) {
  Check_Board("SEPARATE", {"TOP1", "TOP2", "TOP3", "TOP4"});
}
// Existing bulletins are written over: longer ones lose their tails, a
// shorter one and one of the same length leave nothing of theirs.
TEST(Golden, EarlierBulletinsAreReplaced) {
  std::string same_length(With_Date(Golden("SEPARATE/TOP3")).size(), 'x');
  Check_Board("SEPARATE", {"TOP1", "TOP2", "TOP3", "TOP4"},
              {{"TOP1", std::string(200000, '@')},
               {"TOP2", "short\r\n"},
               {"TOP3", same_length},
               {"TOP4", With_Date(Golden("SEPARATE/TOP4")) + "\r\n"}});
  Check_Board("TOGETHER", {"TOP1"}, {{"TOP1", std::string(200000, '@')}});
}

}  // namespace
