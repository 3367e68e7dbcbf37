#include "cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code page 437 as IBM published it, written out here independently of the
// program's table: the control range's glyphs, ASCII, then 0x7F to 0xFF.
const char* const Published =
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

TEST(Cp437, EveryByteShowsItsCharacter) {
  std::string ours;
  for (int b = 0; b < 256; ++b) Append_Utf8(ours, Cp437_To_Unicode[b]);
  EXPECT_EQ(ours, Published);
}

TEST(Cp437, FrameCharactersBecomeSingleBytes) {
  EXPECT_EQ(Utf8_To_Cp437("╔═╗║╟─┬╢│┼╚╧╝ ok"),
            "\xc9\xcd\xbb\xba\xc7\xc4\xc2\xb6\xb3\xc5\xc8\xcf\xbc ok");
}

}  // namespace
