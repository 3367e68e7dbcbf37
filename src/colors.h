// The bulletins' colour codes: "@X", a background digit, a foreground digit.
#pragma once

#include <cstdint>
#include <string_view>

#include "config.h"

// A name the colour table lacks gives this byte, and it stands in the code.
constexpr uint8_t Unknown_Color = 0xFF;

struct Color_Codes {
  char screen_color[5];
  char border_color[5];
  char text_color[5];
  char data_color[5];
};

uint8_t Convert_Color(std::string_view color_str);
Color_Codes Build_Color_Codes(const Config& config);
