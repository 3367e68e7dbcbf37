#include "bulletin_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(View, ColourDigitsInBothPositions) {
  // PC digit -> ANSI colour: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
  // 6 brown (ANSI yellow), 7 grey; 8-F the bright ones.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
  for (int digit = 0; digit < 16; ++digit) {
    int bright = digit >= 8;
    EXPECT_EQ(Ansi_Colors(static_cast<uint8_t>(digit)),
              std::to_string((bright ? 90 : 30) + ansi[digit]) + ";40")
        << digit;
    EXPECT_EQ(Ansi_Colors(static_cast<uint8_t>(digit << 4 | 7)),
              "37;" + std::to_string((bright ? 100 : 40) + ansi[digit]))
        << digit;
  }
}

TEST(View, CodesColourTheTextAfterThem) {
  std::vector<View_Line> lines = Parse_Bulletin("@X1FA@x2eB\r\n@X4cC\r\n\r\nD");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 6u);  // "@x" is plain text: a code has a capital X
  EXPECT_EQ(lines[0][0].attribute, 0x1F);
  EXPECT_FALSE(lines[0][1].invalid);
  EXPECT_EQ(Render_Terminal(lines),
            "\x1b[0;97;44mA@x2eB\x1b[0m\n"
            "\x1b[0;91;41mC\x1b[0m\n\x1b[0m\n\x1b[0;91;41mD\x1b[0m\n\x1b[0m");
}

TEST(View, BrokenCodesAreShownAsTheyStand) {
  // A misspelt colour name puts the byte 0xFF where its digit belongs.
  std::vector<View_Line> lines = Parse_Bulletin("@X1\xff\xc9@X\r\n");
  ASSERT_EQ(lines.size(), 1u);
  std::u32string shown;
  for (const View_Cell& c : lines[0]) shown += c.ch;
  EXPECT_EQ(shown, U"@X1?╔@X");
  EXPECT_TRUE(lines[0][0].invalid && lines[0][3].invalid && !lines[0][4].invalid);
  std::string html = Render_Html({{"TOP1", lines}});
  EXPECT_NE(html.find("<i class=\"bad\">@</i>"), std::string::npos);
  EXPECT_NE(html.find("<i class=\"f7 b0\">╔</i>"), std::string::npos);
}

// The PC screen: 80 columns a row; a line of exactly 80 is ended by the
// wrap, one of 81 wraps onto a row of its own, an empty line is a row; a
// broken code keeps its bytes with its colours swapped.
TEST(View, ScreenRowsWrapAsOnAPc) {
  std::string full(80, 'x');
  std::string screen =
      Render_Screen(Parse_Bulletin("@X1F" + full + "x\r\n\r\n" + full + "\r\nab@X1\xff!\r\n"));
  ASSERT_EQ(screen.size(), 5u * 160);
  EXPECT_EQ(screen.substr(0, 2), "x\x1f");
  EXPECT_EQ(screen.substr(158, 2), "x\x1f");
  EXPECT_EQ(screen.substr(160, 4), "x\x1f \x07");  // the 81st column, then blank
  EXPECT_EQ(screen.substr(320, 2), " \x07");       // the empty line
  EXPECT_EQ(screen.substr(480, 2), "x\x1f");
  screen.erase(0, 320);
  EXPECT_EQ(screen.substr(320, 10),
            "a\x1f"
            "b\x1f"
            "@\xf1"
            "X\xf1"
            "1\xf1");
  EXPECT_EQ(screen.substr(330, 4),
            "\xff\xf1"
            "!\x1f");
}

}  // namespace
