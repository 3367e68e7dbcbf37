// Fuzz target: QUINTARO.CFG reading and the colour codes on any bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "colors.h"
#include "config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Config config;
  Parse_Config(std::string_view(reinterpret_cast<const char*>(data), size), config);
  for (const auto& entry : config.Exclude_Names) {
    // An entry is always 24 characters and a closing zero, so a short or empty name must come out
    // filled with spaces.
    if (std::strlen(entry) != 24) std::abort();
    for (int k = 0; k < 24; ++k) {
      unsigned char c = static_cast<unsigned char>(entry[k]);
      bool letter_or_digit =
          (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!letter_or_digit && c != ' ') std::abort();
    }
  }
  // -99 and 999 are the least and greatest numbers that three characters can spell.
  if (config.TopCitiesSize < -99 || config.TopCitiesSize > 999) std::abort();
  if (config.TopUsersSize < -99 || config.TopUsersSize > 999) std::abort();
  if (config.format.size() > 8) std::abort();
  Color_Codes codes = Build_Color_Codes(config);
  // The length is checked first, so index 3 is read only when there is a fourth character.
  if (std::strlen(codes.screen_color) != 4 || codes.screen_color[3] != 'F') std::abort();
  return 0;
}
