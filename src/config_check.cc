/*
 * Turns what Parse_Config recorded about its reads into warning lines, without changing the
 * Config. Config_Warnings works from two sources: `reads` tells where each setting's text came
 * from and whether it ended with its line, and the converted fields tell what the run will use.
 * Both must come from the same parse. The helpers in the unnamed namespace each word one kind of
 * mistake. Users_File_Warnings needs the users file's length as well, so it is a separate call,
 * and Readable_Code stands apart from the warnings.
 */
#include "config_check.h"

#include "ascii.h"
#include "colors.h"
#include "table_names.h"
#include "users_file.h"

namespace {

// Indexed by Setting, so the order must be that of the enum. Shift_Warning also takes the entry at
// k + 1 to name the setting that receives the leftover text.
const char* const Setting_Names[Setting_Count] = {
    "the users file path",   "excluded name 1",       "excluded name 2",
    "excluded name 3",       "excluded name 4",       "excluded name 5",
    "the cities table size", "the users table size",  "the mode",
    "the screen colour",     "the frame background",  "the frame foreground",
    "the titles background", "the titles foreground", "the data background",
    "the data foreground"};

// Each colour word's place in the codes.
const char* const Color_Places[7] = {"the background of every line's margins (the screen code)",
                                     "the frame code's background",
                                     "the frame code's foreground",
                                     "the title and heading code's background",
                                     "the title and heading code's foreground",
                                     "the data code's background",
                                     "the data code's foreground"};

// What a PC shows for each digit.
const char* const Pc_Colors[16] = {"black",      "blue",           "green",        "cyan",
                                   "red",        "magenta",        "brown",        "grey",
                                   "dark grey",  "bright blue",    "bright green", "bright cyan",
                                   "bright red", "bright magenta", "yellow",       "white"};

std::string At(int line) {
  return std::string(Config_File_Name) + ":" + std::to_string(line) + ": ";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Meant for the settings read with a length limit: the names, the two sizes and the mode. The path
// and the colours are words without such a limit and would wrongly get 3, so Shift_Warning returns
// for the path before it asks, and Config_Warnings never calls it for a colour.
int Line_Limit(int k) {
  if (k >= First_Name_Setting && k < Cities_Setting) return 24;
  return k == Mode_Setting ? 8 : 3;
}

// The rest of a line read as the next setting, every later one a line late.
std::string Shift_Warning(const Config& c, int k) {
  // `k` must have a setting after it, since both its name and its read are looked at. The caller
  // keeps to this by passing only settings before the first colour.
  const Setting_Read& r = c.reads[k];
  const std::string next = Setting_Names[k + 1];
  if (k == Path_Setting)
    return At(r.line) + Quoted(r.text) + ": the path ends at the blank after it: the rest of the " +
           "line is read as " + next + ", and every setting after it one line late: " +
           "write the path alone on line 1 (a path with a blank cannot be used)\n";
  int limit = Line_Limit(k);
  // Tells a line that just fills the limit from a longer one. After a name of 24 characters the
  // next read starts on the same line and finds only the line end, so its text is empty; after one
  // of 30 it finds the last six characters.
  bool exact = c.reads[k + 1].line == r.line && c.reads[k + 1].text.empty();
  std::string what = Quoted(r.text) + (exact ? " takes all " : " is the first ") +
                     std::to_string(limit) + " characters of " + Setting_Names[k];
  // The advised lengths are one less than the limits because the line end needs a place in the
  // same read: "20" and its line end fit in 3, while "100" leaves its line end behind.
  std::string fix = k == Mode_Setting ? "write SEPARATE or TOGETHER alone on the line"
                    : limit == 3      ? "write at most two characters (1 to 99)"
                                      : "shorten the name to 23 characters (20 are compared)";
  return At(r.line) + what + ": " + (exact ? "its line end" : "the rest of the line") +
         " is read as " + next + ", and every setting after it one line late: " + fix + "\n";
}

// A text of blanks alone has to be caught before the substr, since both searches then give npos,
// which is no usable position.
std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Stricter than Convert_Size, which stops quietly at the first character that is no digit: "1a2"
// converts to 1 but is no number here, so the sysop hears of it. Blanks around the number and one
// sign are allowed.
bool Is_Number(const std::string& s) {
  std::string t = Trimmed(s);
  size_t k = t.empty() || (t[0] != '+' && t[0] != '-') ? 0 : 1;
  // Nothing is left after the optional sign, so an empty text, blanks alone and a lone "+" are all
  // refused.
  if (k == t.size()) return false;
  for (; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  return true;
}

// Gives an empty string when there is nothing to warn about. `value` is the size as converted, not
// worked out again from the text.
std::string Size_Warning(const Config& c, int k, int value) {
  const Setting_Read& r = c.reads[k];
  std::string read = At(r.line) + Quoted(r.text) + " as " + Setting_Names[k] + ": ";
  std::string fix = ": write a number of rows from 1 to 99\n";
  // Comes before the test for 0 because "abc" also converts to 0, and the sysop should be told of
  // the letters rather than of an empty table.
  if (!Is_Number(r.text)) return read + "not a number: it reads as " + std::to_string(value) + fix;
  if (value == 0) return read + "the table shows no rows" + fix;
  if (value < 0) return read + "a negative size: the table shows no rows" + fix;
  return "";
}

std::string Upper(const std::string& s) {
  std::string u = s;
  // The inner cast keeps a byte above 0x7F from being passed as a negative number where char is
  // signed.
  for (char& ch : u) ch = static_cast<char>(Upper_Ascii(static_cast<unsigned char>(ch)));
  return u;
}

// A blank line that a word's read passed over: every later setting is read
// from the line after its own.
std::string Blank_Line_Warning(const Config& c, int line, int setting) {
  // The colours are the default case. A blank line met by the path's read can lie on either side
  // of the path, because that read also passes over the blank lines that follow it, and only
  // comparing line numbers tells which.
  const char* where = "among the colours";
  std::string fix = "write the colours on lines 10 to 13 with no blank line between them";
  if (setting == Path_Setting && line < c.reads[Path_Setting].line) {
    where = "before the users file path";
    fix = "write the users file path on line 1";
  } else if (setting == Path_Setting) {
    where = "after the users file path";
    fix = "write a name that no user has, such as NOBODY, on each of lines 2 to 6";
  }
  return At(line) + "a blank line " + where +
         ": passed over, so every later line is read one place early: " + fix + "\n";
}

}  // namespace

// The warnings come grouped by kind, not sorted by line: byte-order mark, blank lines, then reads
// that shifted, were cut or are missing, then sizes, mode, colours and colour pairs. One mistake
// can give several, as SEPARATELY does: one for the shift and one for "LY" as a colour.
std::vector<std::string> Config_Warnings(const Config& c) {
  std::vector<std::string> warnings;
  if (c.byte_order_mark)
    warnings.push_back(At(1) +
                       "a UTF-8 byte-order mark: skipped: save the file as plain text to remove "
                       "it\n");
  // The thirteen lines only: blank lines after the last colour change nothing.
  for (const auto& [line, setting] : c.blank_lines)
    if (line <= 13) warnings.push_back(Blank_Line_Warning(c, line, setting));
  for (int k = 0; k < Setting_Count; ++k) {
    const Setting_Read& r = c.reads[k];
    // Reads go forward only, so once one has met the end of the file the later ones have too. One
    // warning lists them all and the loop ends.
    if (r.line == 0) {
      std::string names;
      for (int m = k; m < Setting_Count; ++m)
        names += std::string(m == k                   ? ""
                             : m + 1 == Setting_Count ? " and "
                                                      : ", ") +
                 Setting_Names[m];
      int line = k == 0 ? 1 : c.reads[k - 1].line + (c.reads[k - 1].rest_of_line ? 1 : 0);
      warnings.push_back(At(line) + "the file ends before " + Setting_Names[k] + ": " + names +
                         " are not read (an unread path is empty, a size 0, a colour the byte " +
                         "0xFF): write all 13 lines, as the default file has them\n");
      break;
    }
    // The mode's line end is left to the colour words, which skip it: the
    // mode moves them only when there is more on its line.
    bool shifts = k == Mode_Setting ? c.reads[First_Color_Setting].line == r.line
                                    : !r.rest_of_line && k < First_Color_Setting;
    if (shifts) warnings.push_back(Shift_Warning(c, k));
    if (r.cut)
      warnings.push_back(At(r.line) + Setting_Names[k] + " is longer than 4096 characters: " +
                         "only its first 4096 are used: shorten it\n");
  }
  for (int k : {Cities_Setting, Users_Setting}) {
    // A size that was never read still holds 0 and would be reported again as a table without
    // rows; the missing lines have been named already.
    if (c.reads[k].line == 0) continue;
    std::string w = Size_Warning(c, k, k == Cities_Setting ? c.TopCitiesSize : c.TopUsersSize);
    if (!w.empty()) warnings.push_back(w);
  }
  const Setting_Read& mode = c.reads[Mode_Setting];
  // The text holds at most 8 characters, so SEPARATELY arrives here as SEPARATE and gets no
  // warning about the mode itself.
  std::string word = Upper(mode.text);
  // The separate mode is the word SEPARATE alone: any other is together.
  if (mode.line != 0 && word != "SEPARATE" && word != "TOGETHER")
    warnings.push_back(At(mode.line) + Quoted(mode.text) +
                       " is neither SEPARATE nor TOGETHER: it gives the together mode (" +
                       Mode_Tables(false) + "): write SEPARATE or TOGETHER\n");
  // In the order of the reads, so that index k fits Color_Places directly and Setting_Names and
  // `reads` from First_Color_Setting on.
  const std::string* colors[7] = {&c.screen_str, &c.borderbg_str, &c.borderfg_str, &c.textbg_str,
                                  &c.textfg_str, &c.databg_str,   &c.datafg_str};
  for (int k = 0; k < 7; ++k) {
    const Setting_Read& r = c.reads[First_Color_Setting + k];
    if (r.line == 0 || Convert_Color(*colors[k]) != Unknown_Color) continue;
    warnings.push_back(At(r.line) + Quoted(*colors[k]) + " as " +
                       Setting_Names[First_Color_Setting + k] +
                       ": no such colour: " + Color_Places[k] +
                       " gets the byte 0xFF, and callers' screens show garbage there: use one " +
                       "of BLACK BLUE GREEN CYAN RED YELLOW MAGENTA WHITE BBLACK BBLUE BGREEN " +
                       "BCYAN BRED BYELLOW BMAGENTA BWHITE\n");
  }
  // A pair whose two colours are one: its text is invisible.
  const char* const Pairs[3] = {"the frame", "the titles", "the data"};
  for (int k = 0; k < 3; ++k) {
    // The screen colour stands alone at index 0, so pair k has its background at 1 + 2k and its
    // foreground at 2 + 2k. For the titles, k = 1, that is colours 3 and 4 and settings 12 and 13.
    int bg = First_Color_Setting + 1 + 2 * k;
    uint8_t back = Convert_Color(*colors[1 + 2 * k]), fore = Convert_Color(*colors[2 + 2 * k]);
    // If the foreground was read, so was the background before it. Two unknown colours also
    // compare equal, but each has had its own warning above.
    if (c.reads[bg + 1].line == 0 || back == Unknown_Color || back != fore) continue;
    warnings.push_back(At(c.reads[bg].line) +
                       Quoted(*colors[1 + 2 * k] + " " + *colors[2 + 2 * k]) + " as " + Pairs[k] +
                       " colours: the same colour on itself, so no caller " + "can read " +
                       Pairs[k] + ": choose a foreground other than the " + "background\n");
  }
  return warnings;
}

std::vector<std::string> Users_File_Warnings(const Config& c, int64_t length) {
  std::vector<std::string> warnings;
  std::string file = Quoted(c.inputfilename) + " is " + std::to_string(length) + " bytes: ";
  // With records of 400 bytes, a length of 1000 is two records and 200 bytes over. Lengths below
  // one record are tested first, so 0, which has no remainder, is still reported, and no length
  // gives two warnings.
  int64_t part = length % UserRecordSize;
  if (length < UserRecordSize)
    warnings.push_back(At(1) + file + "it holds no record, so the run stops with " +
                       "\"Insufficient Main Memory!\": name the board's users file\n");
  else if (part != 0)
    warnings.push_back(At(1) + file + "its last " + std::to_string(part) +
                       " bytes are no whole record and are not read: check that this is the " +
                       "board's users file (400-byte records)\n");
  return warnings;
}

// Looks only at the third and fourth characters, background then foreground, so `code` must have
// at least four. The words name them the other way round: "@X1F" has 1 for blue behind F for
// white.
std::string Readable_Code(const char* code) {
  // Only the digits and capital A to F count; any other byte gives -1, which both the name and the
  // shown text below treat as broken.
  auto digit = [](char d) -> int {
    if (d >= '0' && d <= '9') return d - '0';
    if (d >= 'A' && d <= 'F') return d - 'A' + 10;
    return -1;
  };
  int bg = digit(code[2]), fg = digit(code[3]);
  auto name = [](int d) { return d < 0 ? std::string("broken (0xFF)") : Pc_Colors[d]; };
  std::string shown = "@X";
  for (int k : {2, 3}) shown += digit(code[k]) < 0 ? std::string("\\xFF") : std::string(1, code[k]);
  return shown + " (" + name(fg) + " on " + name(bg) + ")";
}
