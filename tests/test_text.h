// Texts the tests write and read back: QUINTARO.CFG line by line, and the
// CR LF lines of the program's DOS text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "colors.h"

// Where each setting stands in QUINTARO.CFG, counted from 0.
enum Config_Line {
  Path_Line = 0,
  Excluded_Line = 1,  // to 5
  Cities_Line = 6,
  Users_Line = 7,
  Mode_Line = 8,
  Screen_Line = 9,
  Border_Line = 10,
  Titles_Line = 11,
  Data_Line = 12,
};

// The thirteen lines of the default QUINTARO.CFG.
std::vector<std::string> Default_Config_Lines();
// Every line ended by CR LF, as an editor on DOS writes them.
std::string Config_Text(const std::vector<std::string>& lines);

// The lines ended by CR LF, without it; a last piece with no CR LF after it
// is left out.
std::vector<std::string> Crlf_Lines(std::string_view bytes);

// The colour codes of the default QUINTARO.CFG's colours.
Color_Codes Default_Codes();
