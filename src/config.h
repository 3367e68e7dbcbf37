// QUINTARO.CFG: thirteen lines read as DOS text by word reads and
// length-limited line reads. A line longer than its read's limit is not an
// error: the rest of it is what the next read sees, and later lines shift.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"

constexpr const char* Config_File_Name = "QUINTARO.CFG";
// quintaro-period's nightly history, beside it.
constexpr const char* History_File_Name = "QUINTARO.DB";

// How one read of the file went, kept for the warnings.
struct Setting_Read {
  int line = 0;      // where its text starts, from 1; 0 when the file ended first
  std::string text;  // as read, without a line end
  // False when the read stopped before the end of its line, so that the
  // rest of the line is read as the next setting.
  bool rest_of_line = true;
  bool cut = false;  // a word longer than it keeps
};

// The reads in their order: the path, five names, two sizes, the mode, seven
// colour words.
enum Setting {
  Path_Setting = 0,
  First_Name_Setting = 1,
  Cities_Setting = 6,
  Users_Setting = 7,
  Mode_Setting = 8,
  First_Color_Setting = 9,
  Setting_Count = 16
};

struct Config {
  std::string inputfilename;  // a word, taken whole however long
  char Exclude_Names[5][25];  // 24 characters and a NUL each, once read
  int16_t TopCitiesSize = 0;
  int16_t TopUsersSize = 0;
  std::string format;  // the mode line, at most 8 characters
  std::string screen_str, borderbg_str, borderfg_str, textbg_str, textfg_str, databg_str,
      datafg_str;
  Setting_Read reads[Setting_Count];
  bool byte_order_mark = false;  // a UTF-8 one at the start, skipped
  // Lines of only blanks that a word's read passed over, with the setting
  // whose read it was.
  std::vector<std::pair<int, int>> blank_lines;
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

// The stop for a file that cannot be opened (QUINTARO.CFG, the users file).
std::string Cannot_Open(const std::string& name);

// Reads QUINTARO.CFG from the current directory, first writing the default
// file (after the two notices) when there is none. One that is there but
// cannot be read is left alone. Without `write_defaults` a missing file is
// not written: the defaults are read as it would hold them, and `defaults`
// says so. False with the stop's message in `error`.
bool Read_Config(Console& console, Config& config, bool write_defaults, bool& defaults,
                 std::string& error);
