#include "config.h"

#include <cstring>

#include "ascii.h"
#include "platform.h"

const char Default_Config_Text[] =
    "USERS\r\n"
    "USER1\r\n"
    "USER2\r\n"
    "USER3\r\n"
    "USER4\r\n"
    "USER5\r\n"
    "20\r\n"
    "10\r\n"
    "TOGETHER\r\n"
    "BLUE\r\n"
    "BLUE WHITE\r\n"
    "BLUE YELLOW\r\n"
    "BLUE BRED\r\n";

namespace {

// DOS text: carriage returns vanish wherever they stand, Ctrl-Z ends the file.
std::string Dos_Text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\r') text.push_back(c);
  }
  return text;
}

bool Is_Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct Config_Reader {
  std::string text;
  size_t at = 0;
};

void Skip_Space(Config_Reader& r) {
  while (r.at < r.text.size() && Is_Space(r.text[r.at])) ++r.at;
}

// Skips blanks and line ends, takes the next run of other characters, then
// skips the blanks and line ends after it too. A NUL inside the word ends the
// text kept. At the end of the file the target stays as it was.
void Read_Word(Config_Reader& r, std::string& target) {
  Skip_Space(r);
  if (r.at >= r.text.size()) return;
  size_t start = r.at;
  while (r.at < r.text.size() && !Is_Space(r.text[r.at])) ++r.at;
  std::string word = r.text.substr(start, r.at - start);
  target = word.substr(0, word.find('\0'));
  Skip_Space(r);
}

// Takes up to `limit` characters, through a line feed that it meets, into
// `target` followed by a NUL. At the end of the file nothing is stored.
void Read_Line(Config_Reader& r, int limit, char* target) {
  if (r.at >= r.text.size()) return;
  int n = 0;
  while (n < limit && r.at < r.text.size()) {
    char c = r.text[r.at++];
    target[n++] = c;
    if (c == '\n') break;
  }
  target[n] = '\0';
}

bool Is_Letter_Or_Digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Read_All(const File_Handle& file, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    int64_t n = Read_File_At(file, static_cast<int64_t>(bytes.size()), buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// Writes the defaults whole to a new file, then gives it the name only if
// nothing has taken the name meanwhile (another first run, or the sysop):
// then that file is the one to read. False when neither is there.
bool Write_Default_Config() {
  std::string new_path =
      std::string(Config_File_Name) + ".quintaro-new." + std::to_string(Process_Id());
  File_Handle file;
  Track_New_File(0, new_path);
  if (!Create_New_File(new_path, file)) {
    Untrack_New_File(0);
    return false;
  }
  bool ok =
      Write_File(file, Default_Config_Text, sizeof Default_Config_Text - 1) && Sync_File(file);
  ok = Close_Output_File(file) && ok;
  if (ok && Move_To_Free_Name(new_path, Config_File_Name)) {
    Untrack_New_File(0);
    return true;
  }
  Remove_File(new_path);
  Untrack_New_File(0);
  Path_Target now;
  return ok && Resolve_Path(Config_File_Name, now) && now.exists;
}

bool Open_Config(File_Handle& file) {
  int64_t length;
  File_Identity identity;
  return Open_Regular_File(Config_File_Name, file, length, identity);
}

}  // namespace

void Normalize_Exclusion(char entry[25]) {
  for (int k = 0; k < 25; ++k)
    if (!Is_Letter_Or_Digit(static_cast<unsigned char>(entry[k]))) entry[k] = ' ';
  entry[24] = '\0';
}

int16_t Convert_Size(const char* text) {
  while (Is_Space(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int value = 0;
  while (*text >= '0' && *text <= '9' && value < 100000) value = value * 10 + (*text++ - '0');
  return static_cast<int16_t>(negative ? -value : value);
}

void Parse_Config(std::string_view bytes, Config& config) {
  Config_Reader r;
  r.text = Dos_Text(bytes);
  std::memset(config.Exclude_Names, 0, sizeof config.Exclude_Names);
  Read_Word(r, config.inputfilename);
  for (auto& entry : config.Exclude_Names) {
    Read_Line(r, 24, entry);
    Normalize_Exclusion(entry);
  }
  char size[4] = {};
  Read_Line(r, 3, size);
  config.TopCitiesSize = Convert_Size(size);
  char size2[4] = {};
  Read_Line(r, 3, size2);
  config.TopUsersSize = Convert_Size(size2);
  char format[9] = {};
  Read_Line(r, 8, format);
  config.format = format;
  Read_Word(r, config.screen_str);
  Read_Word(r, config.borderbg_str);
  Read_Word(r, config.borderfg_str);
  Read_Word(r, config.textbg_str);
  Read_Word(r, config.textfg_str);
  Read_Word(r, config.databg_str);
  Read_Word(r, config.datafg_str);
}

bool Is_Separate_Mode(const std::string& format) {
  static const char Word[] = "SEPARATE";
  if (format.size() < 8) return false;
  for (int k = 0; k < 8; ++k)
    if (Upper_Ascii(static_cast<unsigned char>(format[k])) != Word[k]) return false;
  return true;
}

Config_Result Read_Config(Console& console, Config& config) {
  File_Handle file;
  if (!Open_Config(file)) {
    // Only a missing file is replaced by the defaults: one that is there but
    // cannot be read is the sysop's, and stays as it is.
    Path_Target there;
    if (!Resolve_Path(Config_File_Name, there) || there.exists) return Config_Result::Cannot_Open;
    Console_Printf(console, "Cannot open %s or %s not found!\n", Config_File_Name,
                   Config_File_Name);
    Console_Write(console, "Using default settings.\n\n");
    if (!Write_Default_Config()) return Config_Result::Cannot_Create;
    if (!Open_Config(file)) return Config_Result::Cannot_Open;
  }
  std::string bytes;
  bool ok = Read_All(file, bytes);
  Close_File(file);
  if (!ok) return Config_Result::Cannot_Open;
  Parse_Config(bytes, config);
  return Config_Result::Read;
}
