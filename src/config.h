// QUINTARO.CFG: thirteen lines read as DOS text by word reads and
// length-limited line reads. A line longer than its read's limit is not an
// error: the rest of it is what the next read sees, and later lines shift.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"

constexpr const char* Config_File_Name = "QUINTARO.CFG";

struct Config {
  std::string inputfilename;  // a word, taken whole however long
  char Exclude_Names[5][25];  // 24 characters and a NUL each, once read
  int16_t TopCitiesSize = 0;
  int16_t TopUsersSize = 0;
  std::string format;  // the mode line, at most 8 characters
  std::string screen_str, borderbg_str, borderfg_str, textbg_str, textfg_str, databg_str,
      datafg_str;
};

// The file as it is written when missing: 13 lines, each ended by CR LF.
extern const char Default_Config_Text[];

// Fills `config` from the file's bytes. Values whose reads meet the end of the
// file keep their initial state.
void Parse_Config(std::string_view bytes, Config& config);

// Turns every byte of an entry that is not an ASCII letter or digit into a
// space, all 25 of them, then ends it at position 24.
void Normalize_Exclusion(char entry[25]);

// Leading blanks, an optional sign, decimal digits; no digits give 0.
int16_t Convert_Size(const char* text);

// Separate mode needs the first eight characters of the mode word to spell
// SEPARATE, ASCII case aside; a shorter word never does.
bool Is_Separate_Mode(const std::string& format);

enum class Config_Result { Read, Cannot_Create, Cannot_Open };

// Reads QUINTARO.CFG from the current directory, first writing the default
// file (after the two notices) when there is none. One that is there but
// cannot be read is left alone: Cannot_Open.
Config_Result Read_Config(Console& console, Config& config);
