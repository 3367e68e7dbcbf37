#include "colors.h"

#include "ascii.h"

namespace {

// In the order names are compared. YELLOW is 5 and MAGENTA 6, which a PC
// shows as magenta and brown; boards' colour schemes were chosen with these
// digits, so they stay.
struct Color_Name {
  const char* name;
  char digit;
};
constexpr Color_Name Color_Table[] = {
    {"BLACK", '0'},  {"BLUE", '1'},    {"GREEN", '2'},    {"CYAN", '3'},
    {"RED", '4'},    {"YELLOW", '5'},  {"MAGENTA", '6'},  {"WHITE", '7'},
    {"BBLACK", '8'}, {"BBLUE", '9'},   {"BGREEN", 'A'},   {"BCYAN", 'B'},
    {"BRED", 'C'},   {"BYELLOW", 'D'}, {"BMAGENTA", 'E'}, {"BWHITE", 'F'},
};

void Code(char out[5], uint8_t background, uint8_t foreground) {
  out[0] = '@';
  out[1] = 'X';
  out[2] = static_cast<char>(background);
  out[3] = static_cast<char>(foreground);
  out[4] = '\0';
}

}  // namespace

uint8_t Convert_Color(std::string_view color_str) {
  for (const Color_Name& c : Color_Table)
    if (Same_Ascii_Blind(color_str, c.name)) return static_cast<uint8_t>(c.digit);
  return Unknown_Color;
}

Color_Codes Build_Color_Codes(const Config& config) {
  Color_Codes codes;
  Code(codes.screen_color, Convert_Color(config.screen_str), 'F');
  Code(codes.border_color, Convert_Color(config.borderbg_str), Convert_Color(config.borderfg_str));
  Code(codes.text_color, Convert_Color(config.textbg_str), Convert_Color(config.textfg_str));
  Code(codes.data_color, Convert_Color(config.databg_str), Convert_Color(config.datafg_str));
  return codes;
}
