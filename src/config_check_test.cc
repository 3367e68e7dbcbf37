/*
 * Checks the warnings from the file's text to the finished words: each test changes the lines of
 * the default file or takes it whole, runs Parse_Config and looks for phrases in what comes back.
 * Because the parser is real, a change to how lines are read can fail these tests as well as a
 * change to the wording. The last test needs no Config and checks only how colour codes are shown.
 */
#include "config_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text.h"

namespace {

// One mistake at a time in an otherwise default file: the line it names and
// what the warning must say. A good file gives none.
TEST(ConfigCheck, EachMistakeItsWarning) {
  struct Case {
    int line;  // counted from 0, as Config_Line
    std::string text;
    std::vector<std::string> warnings;  // each must hold these words
  };
  // An empty list means that no warning at all may appear, which is how "separate" in small
  // letters and a changed but valid colour pair are shown to be accepted.
  const Case cases[] = {
      {Path_Line, "USERS", {}},
      {Path_Line, "USERS extra", {"QUINTARO.CFG:1: \"USERS\"", "excluded name 1", "one line late"}},
      {Excluded_Line + 1,
       std::string(24, 'N'),
       {"QUINTARO.CFG:3:", "takes all 24", "line end is read as excluded name 3"}},
      {Excluded_Line + 1,
       std::string(30, 'N'),
       {"QUINTARO.CFG:3:", "the rest of the line is read as excluded name 3"}},
      {Cities_Line, "100", {"QUINTARO.CFG:7: \"100\"", "takes all 3", "the users table size"}},
      {Cities_Line, " 20", {"QUINTARO.CFG:7:", "takes all 3"}},
      {Cities_Line,
       "abc",
       {"QUINTARO.CFG:7: \"abc\" as the cities table size: not a number: it reads as 0"}},
      {Users_Line, "0", {"QUINTARO.CFG:8: \"0\"", "shows no rows"}},
      {Users_Line, "-3", {"QUINTARO.CFG:8:", "negative"}},
      {Mode_Line,
       "SEPARATELY",
       {"QUINTARO.CFG:9: \"SEPARATE\"", "read as the screen colour",
        "\"LY\" as the screen colour: no such colour"}},
      {Mode_Line, "separate", {}},
      {Mode_Line,
       "Both",
       {"QUINTARO.CFG:9: \"Both\" is neither SEPARATE nor TOGETHER: it gives the together mode"}},
      {Mode_Line, "SEPARATEd", {"QUINTARO.CFG:9:", "\"d\" as the screen colour"}},
      {Titles_Line, "BLUE YELLOW", {}},
      {Data_Line,
       "BLUE BREDD",
       {"QUINTARO.CFG:13: \"BREDD\" as the data foreground: no such colour",
        "the data code's foreground gets the byte 0xFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines = Default_Config_Lines();
    lines[c.line] = c.text;
    Config config;
    Parse_Config(Config_Text(lines), config);
    std::vector<std::string> got = Config_Warnings(config);
    // The warnings are joined before the search, so the expected phrases may come from different
    // ones: SEPARATELY gives one on the shift and another on "LY".
    std::string all;
    for (const std::string& w : got) all += w;
    if (c.warnings.empty()) {
      EXPECT_EQ(all, "");
    }
    for (const std::string& words : c.warnings)
      EXPECT_NE(all.find(words), std::string::npos) << all;
    // Each warning must be a single line: its first line end is also its last character.
    for (const std::string& w : got)
      EXPECT_TRUE(w.ends_with("\n") && w.find('\n') == w.size() - 1) << w;
  }
}

TEST(ConfigCheck, AShortFileNamesWhatIsNotRead) {
  std::vector<std::string> lines = Default_Config_Lines();
  // Keeps the lines up to the frame colours. The two lines dropped hold four colour words, and
  // these must share one warning instead of getting one each.
  lines.resize(11);
  Config config;
  Parse_Config(Config_Text(lines), config);
  std::vector<std::string> got = Config_Warnings(config);
  // Has to stop the test on failure, since got[0] is read next.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("QUINTARO.CFG:12: the file ends before the titles background: the titles "
                        "background, the titles foreground, the data background and the data "
                        "foreground are not read"),
            std::string::npos)
      << got[0];
}

TEST(ConfigCheck, UsersFileOfPartOfARecordOrNone) {
  Config config;
  Parse_Config(Default_Config_Text, config);
  // 800 bytes are exactly two records, 1000 leave 200 over, and 0 hold none.
  EXPECT_TRUE(Users_File_Warnings(config, 800).empty());
  std::vector<std::string> part = Users_File_Warnings(config, 1000);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_NE(part[0].find("\"USERS\" is 1000 bytes: its last 200 bytes are no whole record"),
            std::string::npos);
  // `at` throws if the list is empty, so a missing warning fails the test instead of reading past
  // the vector.
  EXPECT_NE(Users_File_Warnings(config, 0).at(0).find("it holds no record"), std::string::npos);
}

TEST(ConfigCheck, CodesShownAsAPcShowsThem) {
  EXPECT_EQ(Readable_Code("@X1F"), "@X1F (white on blue)");
  EXPECT_EQ(Readable_Code("@X5E"), "@X5E (yellow on magenta)");
  // The input ends in the single byte 0xFF; the expected text spells it out as a backslash, an x
  // and two letters.
  EXPECT_EQ(Readable_Code("@X1\xff"), "@X1\\xFF (broken (0xFF) on blue)");
}

}  // namespace
