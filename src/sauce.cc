#include "sauce.h"

#include <algorithm>
#include <cstdio>

#include "bulletin_date.h"

namespace {

// The record's flags: iCE colours, letter spacing 2 (9 pixels) and aspect
// ratio 1 (stretched), as the VGA draws 80 x 25 characters.
constexpr unsigned char Ice_Colors = 1, Nine_Pixel_Letters = 2 << 1, Stretched = 1 << 3;

void Text_Field(std::string& out, std::string_view text, size_t size) {
  text = text.substr(0, std::min(text.size(), size));
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7F ? '?' : c;
  }
  out.append(size - text.size(), ' ');
}

void Little_Endian(std::string& out, unsigned long value, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>(value >> (8 * k) & 0xFF);
}

}  // namespace

std::string Sauce_Record(std::string_view title, std::string_view group, const Bulletin_Date& date,
                         size_t screen_bytes, size_t rows) {
  std::string out =
      "\x1a"
      "SAUCE00";
  Text_Field(out, title, 35);
  Text_Field(out, "", 20);
  Text_Field(out, group, 20);
  char day[16];
  std::snprintf(day, sizeof day, "%04d%02d%02d", date.da_year % 10000, date.da_mon % 100,
                date.da_day % 100);
  out += day;
  Little_Endian(out, screen_bytes, 4);
  out += '\x01';  // characters
  out += '\x01';  // ANSI
  Little_Endian(out, 80, 2);
  Little_Endian(out, std::min<size_t>(rows, 0xFFFF), 2);
  Little_Endian(out, 0, 4);  // TInfo3 and TInfo4: none for an ANSI screen
  out += '\0';               // no comment lines
  out += static_cast<char>(Ice_Colors | Nine_Pixel_Letters | Stretched);
  std::string font = "IBM VGA";
  out += font;
  out.append(22 - font.size(), '\0');
  return out;
}
