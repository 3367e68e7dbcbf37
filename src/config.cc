#include "config.h"

#include <cstring>
#include <memory>

#include "ascii.h"
#include "new_file.h"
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

// The file read as a stream of DOS text, a buffer at a time, so that memory
// stays the same whatever its size: carriage returns vanish wherever they
// stand, Ctrl-Z ends the file.
struct Config_Reader {
  const File_Handle* file = nullptr;  // or all the bytes are in `buffer`
  int64_t file_at = 0;
  std::string_view buffer;
  size_t at = 0;
  int line = 1;            // of the next byte
  bool line_start = true;  // nothing but blanks since the last line end
  std::vector<std::pair<int, int>>* blank_lines = nullptr;
  int setting = 0;  // whose read it is
  bool ended = false;
  bool failed = false;
  char storage[65536];
};

// True with `at` on a byte of the buffer, false at the end of the text.
bool Fill(Config_Reader& r) {
  while (!r.ended) {
    for (; r.at < r.buffer.size(); ++r.at) {
      if (r.buffer[r.at] == '\x1a') {
        r.ended = true;
        return false;
      }
      if (r.buffer[r.at] != '\r') return true;
    }
    if (!r.file) {
      r.ended = true;
      break;
    }
    int64_t n = Read_File_At(*r.file, r.file_at, r.storage, sizeof r.storage);
    if (n <= 0) {
      r.failed = n < 0;
      r.ended = true;
      break;
    }
    r.file_at += n;
    r.buffer = std::string_view(r.storage, static_cast<size_t>(n));
    r.at = 0;
  }
  return false;
}

bool Is_Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void Skip_Space(Config_Reader& r) {
  while (Fill(r) && Is_Space(r.buffer[r.at])) {
    if (r.buffer[r.at++] != '\n') continue;
    if (r.line_start && r.blank_lines) r.blank_lines->emplace_back(r.line, r.setting);
    ++r.line;
    r.line_start = true;
  }
}

// A word keeps at most this many bytes, the longest path the system opens.
constexpr size_t Word_Limit = 4096;

// Skips blanks and line ends, takes the next run of other characters (its
// first Word_Limit bytes; the rest is read past), then skips the blanks and
// line ends after it too. A NUL inside the word ends the text kept. At the
// end of the file the target stays as it was.
void Read_Word(Config_Reader& r, std::string& target, Setting_Read& read) {
  Skip_Space(r);
  if (!Fill(r)) return;
  read.line = r.line;
  std::string word;
  r.line_start = false;
  while (Fill(r) && !Is_Space(r.buffer[r.at])) {
    if (word.size() < Word_Limit) {
      word.push_back(r.buffer[r.at++]);
      continue;
    }
    // Past the limit: a run at a time, to the next blank or line end.
    read.cut = true;
    size_t end = r.at;
    while (end < r.buffer.size() && !Is_Space(r.buffer[end]) && r.buffer[end] != '\x1a') ++end;
    r.at = end;
  }
  read.text = word;
  target = word.substr(0, word.find('\0'));
  Skip_Space(r);
  read.rest_of_line = r.line > read.line || !Fill(r);
}

// Takes up to `limit` characters, through a line feed that it meets, into
// `target` followed by a NUL. At the end of the file nothing is stored.
void Read_Line(Config_Reader& r, int limit, char* target, Setting_Read& read) {
  if (!Fill(r)) return;
  read.line = r.line;
  int n = 0;
  bool line_end = false;
  r.line_start = false;
  while (n < limit && Fill(r)) {
    char c = r.buffer[r.at++];
    if (c == '\n') {
      ++r.line;
      r.line_start = true;
      line_end = true;
      target[n] = '\0';
      break;
    }
    target[n++] = c;
  }
  read.text.assign(target, static_cast<size_t>(n));
  if (line_end) target[n++] = '\n';
  target[n] = '\0';
  read.rest_of_line = line_end || !Fill(r);
}

bool Is_Letter_Or_Digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Writes the defaults whole to a new file, then gives it the name only if
// nothing has taken the name meanwhile (another first run, or the sysop):
// then that file is the one to read. False when neither is there.
bool Write_Default_Config() {
  Directory_Handle here;
  if (!Open_Directory("", here)) return false;
  File_Handle file;
  std::string entry;
  if (!Create_Beside(here, Config_File_Name, New_Mark, 0, file, entry)) {
    Close_Directory(here);
    return false;
  }
  bool ok =
      Write_File(file, Default_Config_Text, sizeof Default_Config_Text - 1) && Sync_File(file);
  ok = Close_Output_File(file) && ok;
  bool moved = ok && Move_To_Free_Entry(here, entry, Config_File_Name);
  if (!moved) Remove_Entry(here, entry);
  Untrack_New_File(0);
  Path_Target now;
  moved = moved || (ok && Resolve_Path(Config_File_Name, now) && now.exists);
  Close_Directory(here);
  return moved;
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

namespace {

constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";

void Parse(Config_Reader& r, Config& config) {
  std::memset(config.Exclude_Names, 0, sizeof config.Exclude_Names);
  r.blank_lines = &config.blank_lines;
  // Notepad's "UTF-8" puts one at the start: no path begins with it.
  if (Fill(r) && r.at == 0 && r.file_at <= static_cast<int64_t>(r.buffer.size()) &&
      r.buffer.starts_with(Byte_Order_Mark)) {
    r.at = Byte_Order_Mark.size();
    config.byte_order_mark = true;
  }
  Setting_Read* reads = config.reads;
  Read_Word(r, config.inputfilename, reads[Path_Setting]);
  for (int k = 0; k < 5; ++k) {
    r.setting = First_Name_Setting + k;
    Read_Line(r, 24, config.Exclude_Names[k], reads[First_Name_Setting + k]);
    Normalize_Exclusion(config.Exclude_Names[k]);
  }
  char size[4] = {};
  Read_Line(r, 3, size, reads[Cities_Setting]);
  config.TopCitiesSize = Convert_Size(size);
  char size2[4] = {};
  Read_Line(r, 3, size2, reads[Users_Setting]);
  config.TopUsersSize = Convert_Size(size2);
  char format[9] = {};
  Read_Line(r, 8, format, reads[Mode_Setting]);
  config.format = format;
  std::string* colors[7] = {&config.screen_str, &config.borderbg_str, &config.borderfg_str,
                            &config.textbg_str, &config.textfg_str,   &config.databg_str,
                            &config.datafg_str};
  for (int k = 0; k < 7; ++k) {
    r.setting = First_Color_Setting + k;
    Read_Word(r, *colors[k], reads[First_Color_Setting + k]);
  }
}

}  // namespace

void Parse_Config(std::string_view bytes, Config& config) {
  Config_Reader r;
  r.buffer = bytes;
  Parse(r, config);
}

bool Is_Separate_Mode(const std::string& format) {
  static const char Word[] = "SEPARATE";
  if (format.size() < 8) return false;
  for (int k = 0; k < 8; ++k)
    if (Upper_Ascii(static_cast<unsigned char>(format[k])) != Word[k]) return false;
  return true;
}

namespace {

bool Read_Opened(File_Handle& file, Config& config, std::string& error) {
  // Not on the stack: the reader holds its buffer.
  auto r = std::make_unique<Config_Reader>();
  r->file = &file;
  Parse(*r, config);
  Close_File(file);
  if (r->failed) error = Cannot_Open(Config_File_Name);
  return !r->failed;
}

bool Cannot_Open_Config(std::string& error) {
  error = Cannot_Open(Config_File_Name);
  return false;
}

}  // namespace

std::string Cannot_Open(const std::string& name) {
  return "Cannot open " + name + " or " + name + " not found!\n";
}

bool Read_Config(Console& console, Config& config, bool write_defaults, bool& defaults,
                 std::string& error) {
  File_Handle file;
  if (!Open_Config(file)) {
    // Only a missing file is replaced by the defaults: one that is there but
    // cannot be read is the sysop's, and stays as it is.
    Path_Target there;
    if (!Resolve_Path(Config_File_Name, there)) return Cannot_Open_Config(error);
    // (One that appeared since the open, another first run's, is read.)
    if (there.exists)
      return Open_Config(file) ? Read_Opened(file, config, error) : Cannot_Open_Config(error);
    Console_Printf(console, "Cannot open %s or %s not found!\n", Config_File_Name,
                   Config_File_Name);
    Console_Write(console, "Using default settings.\n\n");
    if (!write_defaults) {
      Parse_Config(Default_Config_Text, config);
      defaults = true;
      return true;
    }
    if (!Write_Default_Config()) {
      error = std::string("Cannot create ") + Config_File_Name + "!\n";
      return false;
    }
    if (!Open_Config(file)) return Cannot_Open_Config(error);
  }
  return Read_Opened(file, config, error);
}
