/*
 * Checks the lookup of single colour names, then the four codes built from a configuration,
 * including a name that the table lacks.
 */
#include "colors.h"

#include <gtest/gtest.h>

namespace {

TEST(Colors, NamesGiveTheirDigits) {
  // Case is ignored but the whole name must match, so a missing letter, an extra one or a trailing
  // blank gives 0xFF. The byte 0xE2 is 'b' with its top bit set and must not pass for it.
  const std::pair<const char*, uint8_t> cases[] = {
      {"BLACK", '0'},    {"blue", '1'},     {"BLUE", '1'},    {"Green", '2'}, {"CYAN", '3'},
      {"RED", '4'},      {"YELLOW", '5'},   {"MAGENTA", '6'}, {"WHITE", '7'}, {"BBLACK", '8'},
      {"BBLUE", '9'},    {"BGREEN", 'A'},   {"BCYAN", 'B'},   {"BRED", 'C'},  {"BYELLOW", 'D'},
      {"bmagenta", 'E'}, {"BWHITE", 'F'},   {"BLUES", 0xFF},  {"BLU", 0xFF},  {"", 0xFF},
      {"BLUE ", 0xFF},   {"\xe2LUE", 0xFF},
  };
  for (auto [name, digit] : cases) EXPECT_EQ(Convert_Color(name), digit) << name;
}

TEST(Colors, CodesFromTheConfiguration) {
  Config c;
  c.screen_str = c.borderbg_str = c.textbg_str = c.databg_str = "BLUE";
  c.borderfg_str = "WHITE";
  c.textfg_str = "YELLOW";
  c.datafg_str = "BRED";
  Color_Codes codes = Build_Color_Codes(c);
  // All backgrounds are BLUE, digit 1, so the last digit tells the codes apart.
  EXPECT_STREQ(codes.screen_color, "@X1F");
  EXPECT_STREQ(codes.border_color, "@X17");
  EXPECT_STREQ(codes.text_color, "@X15");
  EXPECT_STREQ(codes.data_color, "@X1C");

  // The screen's foreground is always F; an unknown name stands as 0xFF.
  c.screen_str = "RED";
  c.textfg_str = "GOLD";
  codes = Build_Color_Codes(c);
  EXPECT_STREQ(codes.screen_color, "@X4F");
  EXPECT_STREQ(codes.text_color, "@X1\xff");
}

}  // namespace
