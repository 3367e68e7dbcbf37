#include "bulletin_view.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "render_ansi.h"

namespace {

// A colour by the name the manuals give it: its terminal code (ECMA-48's
// order, black red green yellow blue magenta cyan white, the bright ones
// from 90) and the VGA's own shade of it.
struct Named_Color {
  int sgr;
  const char* rgb;
};
const std::map<std::string, Named_Color> Named = {
    {"black", {30, "#000000"}},      {"green", {32, "#00aa00"}},
    {"red", {31, "#aa0000"}},        {"brown", {33, "#aa5500"}},
    {"blue", {34, "#0000aa"}},       {"magenta", {35, "#aa00aa"}},
    {"cyan", {36, "#00aaaa"}},       {"grey", {37, "#aaaaaa"}},
    {"dark grey", {90, "#555555"}},  {"light blue", {94, "#5555ff"}},
    {"light red", {91, "#ff5555"}},  {"light green", {92, "#55ff55"}},
    {"yellow", {93, "#ffff55"}},     {"bright magenta", {95, "#ff55ff"}},
    {"light cyan", {96, "#55ffff"}}, {"white", {97, "#ffffff"}},
};

// Codes in the colours the manuals name for them, drawn by each renderer:
// the preview's terminal and page, and the .ANS screen (a bright
// foreground there is bold, a bright background blinks).
TEST(View, CodesShowTheColoursTheManualsName) {
  const struct {
    const char* code;
    const char* foreground;
    const char* background;
  } cases[] = {
      // quintaro(1)'s CALLERS.TPL, drawn "in yellow, dark grey, white, light
      // cyan, cyan, yellow again and light green".
      {"@X0E", "yellow", "black"},
      {"@X08", "dark grey", "black"},
      {"@X0F", "white", "black"},
      {"@X0B", "light cyan", "black"},
      {"@X03", "cyan", "black"},
      {"@X0A", "light green", "black"},
      // Its colour names: "brown MAGENTA, bright magenta BYELLOW, magenta
      // YELLOW", the digits 6, D and 5.
      {"@X06", "brown", "black"},
      {"@X0D", "bright magenta", "black"},
      {"@X05", "magenta", "black"},
      // The default frame (BLUE, WHITE, BRED), and quintaro-view(1)'s
      // bright backgrounds.
      {"@X1F", "white", "blue"},
      {"@X17", "grey", "blue"},
      {"@X4C", "light red", "red"},
      {"@XE1", "blue", "yellow"},
      // Colour names of QUINTARO.CFG for the digits' PC colours: BBLUE on
      // GREEN, BLACK on WHITE.
      {"@X29", "light blue", "green"},
      {"@X70", "black", "grey"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const Named_Color& fg = Named.at(c.foreground);
    const Named_Color& bg = Named.at(c.background);
    std::vector<View_Line> lines = Parse_Bulletin(std::string(c.code) + "A");
    EXPECT_EQ(Render_Terminal(lines), "\x1b[0;" + std::to_string(fg.sgr) + ";" +
                                          std::to_string(bg.sgr + 10) + "mA\x1b[0m\n\x1b[0m");
    std::string page = Render_Html({{"TOP1", lines}});
    size_t at = page.find("<i class=\"f");
    ASSERT_NE(at, std::string::npos);
    std::string classes = page.substr(at + 10, page.find('"', at + 10) - at - 10);
    std::string f = classes.substr(0, classes.find(' ')), b = classes.substr(classes.find(' ') + 1);
    EXPECT_NE(page.find("." + f + "{color:" + fg.rgb + "}"), std::string::npos) << classes;
    EXPECT_NE(page.find("." + b + "{background:" + bg.rgb + "}"), std::string::npos) << classes;
    std::string ansi = "\x1b[0;";
    if (fg.sgr >= 90) ansi += "1;";
    if (bg.sgr >= 90) ansi += "5;";
    ansi += std::to_string(30 + fg.sgr % 10) + ";" + std::to_string(40 + bg.sgr % 10) + "mA";
    EXPECT_EQ(Ansi_Screen(std::string(c.code) + "A").bytes, ansi + "\x1b[0m");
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
