#include "reference.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "test_dir.h"

// The manual's percentages are rounded twice in extended precision; this
// reading leaves that to the hardware.
static_assert(LDBL_MANT_DIG == 64, "the reference needs long double with a 64-bit significand");

namespace {

namespace fs = std::filesystem;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Same_Letters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (Upper(a[k]) != Upper(b[k])) return false;
  return true;
}

// Our own templates only, never outside text.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// ---- QUINTARO.CFG

const char Default_Settings[] =
    "USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nTOGETHER\r\n"
    "BLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n";

struct Settings {
  std::string users_file;
  std::string excluded[5];  // 24 characters each: letters and digits, the rest blanks
  int cities = 0;
  int users = 0;
  bool separate = false;
  std::string colors[7];  // screen; frame, titles and data: background, foreground
};

// Carriage returns are gone before anything is read.
bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

// The file as DOS text: a byte-order mark at the start skipped, carriage
// returns dropped wherever they stand, Ctrl-Z the end.
struct Settings_Text {
  std::string text;
  size_t at = 0;

  void Skip_Blanks() {
    while (at < text.size() && Blank(text[at])) ++at;
  }
  // Blanks and line ends around it are passed over; a NUL ends what is kept.
  std::string Word() {
    Skip_Blanks();
    size_t from = at;
    while (at < text.size() && !Blank(text[at])) ++at;
    std::string word = text.substr(from, at - from);
    Skip_Blanks();
    return word.substr(0, word.find('\0'));
  }
  // At most `limit` characters; a longer line's rest is the next read's.
  std::string Line(size_t limit) {
    std::string line;
    while (line.size() < limit && at < text.size()) {
      char c = text[at++];
      if (c == '\n') break;
      line += c;
    }
    return line;
  }
};

int Size_Of(const std::string& line) {
  size_t k = 0;
  while (k < line.size() && Blank(line[k])) ++k;
  bool negative = k < line.size() && line[k] == '-';
  if (k < line.size() && (line[k] == '-' || line[k] == '+')) ++k;
  int value = 0;
  for (; k < line.size() && line[k] >= '0' && line[k] <= '9'; ++k)
    value = value * 10 + line[k] - '0';
  return negative ? -value : value;
}

Settings Read_Settings(const std::string& bytes) {
  Settings_Text in;
  for (size_t k = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0; k < bytes.size() && bytes[k] != '\x1a';
       ++k)
    if (bytes[k] != '\r') in.text += bytes[k];
  Settings s;
  s.users_file = in.Word();
  for (std::string& name : s.excluded) {
    std::string line = in.Line(24);
    for (size_t k = 0; k < 24; ++k) {
      char c = k < line.size() ? line[k] : ' ';
      bool kept = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      name += kept ? c : ' ';
    }
  }
  s.cities = Size_Of(in.Line(3));
  s.users = Size_Of(in.Line(3));
  std::string mode = in.Line(8);
  s.separate = mode.size() == 8 && Same_Letters(mode, "SEPARATE");
  for (std::string& color : s.colors) color = in.Word();
  return s;
}

// A name the palette lacks shows as the byte 0xFF.
char Color_Digit(const std::string& name) {
  static const char* const Palette[16] = {
      "BLACK",  "BLUE",  "GREEN",  "CYAN",  "RED",  "YELLOW",  "MAGENTA",  "WHITE",
      "BBLACK", "BBLUE", "BGREEN", "BCYAN", "BRED", "BYELLOW", "BMAGENTA", "BWHITE"};
  for (int k = 0; k < 16; ++k)
    if (Same_Letters(name, Palette[k])) return "0123456789ABCDEF"[k];
  return '\xFF';
}

struct Colors {
  std::string screen, border, titles, data;
};

Colors Colors_Of(const Settings& s) {
  auto code = [&s](int background, int foreground) {
    return std::string("@X") + Color_Digit(s.colors[background]) +
           (foreground < 0 ? 'F' : Color_Digit(s.colors[foreground]));
  };
  return Colors{code(0, -1), code(1, 2), code(3, 4), code(5, 6)};
}

// ---- The users file

constexpr size_t Record_Size = 400;

// A text field: `limit` bytes from `at`, or fewer through a line feed, where
// the next field then starts; a NUL ends the text.
std::string Field(std::string_view record, size_t& at, size_t limit) {
  std::string text;
  while (text.size() < limit) {
    char c = record[at++];
    text += c;
    if (c == '\n') break;
  }
  return text.substr(0, text.find('\0'));
}

int Count(std::string_view record, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(record[at]) |
                              static_cast<uint8_t>(record[at + 1]) << 8);
}

// A text as a caller's terminal gets it: control bytes but the line feed
// as '?'.
std::string Shown(std::string text) {
  for (char& c : text)
    if ((c > 0 && c < 0x20 && c != '\n') || c == 0x7f) c = '?';
  return text;
}

bool Excluded(const std::string& name, const Settings& s) {
  for (const std::string& entry : s.excluded) {
    bool same = name.size() >= 20;
    for (size_t k = 0; same && k < 20; ++k) same = Upper(name[k]) == Upper(entry[k]);
    if (same) return true;
  }
  return false;
}

// ---- The percentages

// Division, then times 100, each rounded in extended precision.
long double Percent_Of(int64_t part, int64_t whole) {
  volatile long double share = static_cast<long double>(part) / static_cast<long double>(whole);
  volatile long double percent = share * 100.0L;
  return percent;
}

int Progress(int64_t step, int64_t last) {
  return last == 0 ? 100 : static_cast<int>(Percent_Of(step, last));
}

float Share(int64_t calls, int64_t all_calls) {
  return all_calls == 0 ? 0.0f : static_cast<float>(Percent_Of(calls, all_calls));
}

// The console redirected: each multiple of ten that a phase reaches,
// once, until the next text.
struct Console_Log {
  std::string text;
  int shown = -1;
  void Say(const std::string& more) {
    text += more;
    shown = -1;
  }
  void Steps(int64_t count) {
    for (int64_t step = 0; step < count; ++step) {
      int percent = Progress(step, count - 1);
      if (percent % 10 != 0 || percent == shown) continue;
      text += Format("%03d%%", percent);
      shown = percent;
    }
  }
};

// ---- The ranking

// The board's partition-exchange sort, whose steps fix the order of equal
// counts: the middle element as the pivot, scans that stop at an element
// not before it, an exchange whenever the scans have not crossed.
template <typename T, typename Before>
void Partition_Sort(std::vector<T>& a, int64_t left, int64_t right, Before before) {
  while (left < right) {
    int64_t i = left, j = right;
    const T pivot = a[static_cast<size_t>((left + right) / 2)];
    while (i <= j) {
      while (before(a[static_cast<size_t>(i)], pivot)) ++i;
      while (before(pivot, a[static_cast<size_t>(j)])) --j;
      if (i <= j) std::swap(a[static_cast<size_t>(i++)], a[static_cast<size_t>(j--)]);
    }
    // The two sides are apart: sorting the smaller first keeps the stack
    // short and changes nothing.
    if (j - left < right - i) {
      Partition_Sort(a, left, j, before);
      left = i;
    } else {
      Partition_Sort(a, i, right, before);
      right = j;
    }
  }
}

template <typename T, typename Before>
void Partition_Sort(std::vector<T>& a, Before before) {
  Partition_Sort(a, 0, static_cast<int64_t>(a.size()) - 1, before);
}

// ---- The bulletins

// Code page 437's frame pieces.
constexpr char Side = '\xBA', Bar = '\xB3';  // ║ │
struct Rule_Pieces {
  char left, run, join, right;
};
constexpr Rule_Pieces Top_Rule{'\xC9', '\xCD', '\xCD', '\xBB'};     // ╔ ═ ═ ╗
constexpr Rule_Pieces Upper_Rule{'\xC7', '\xC4', '\xC2', '\xB6'};   // ╟ ─ ┬ ╢
constexpr Rule_Pieces Lower_Rule{'\xC7', '\xC4', '\xC5', '\xB6'};   // ╟ ─ ┼ ╢
constexpr Rule_Pieces Bottom_Rule{'\xC8', '\xCD', '\xCF', '\xBC'};  // ╚ ═ ╧ ╝

struct Column {
  size_t width;
  std::string heading;  // centred, a blank more on the right when odd
};

// A table as the bulletins draw it: 79 columns, the frame between margins.
struct Table_Look {
  size_t left, right;              // the margins
  size_t title_left, title_right;  // blanks around "Top nn <title>"
  const char* title;
  std::vector<Column> columns;
  bool last = false;  // the callers', last of TOP1 or TOP4: no empty line after it
};

const std::vector<Column> City_Columns = {
    {25, "City, State"}, {9, "# Callers"}, {9, "# Calls"}, {7, "Percent"}};
const std::vector<Column> File_Columns = {
    {25, "UserName"}, {6, "SecLvl"}, {24, "City, State"}, {6, "#Files"}};
const std::vector<Column> Caller_Columns = {
    {25, "UserName"}, {6, "SecLvl"}, {24, "City, State"}, {6, "#Calls"}, {10, "LastOn"}};

const Table_Look Cities_Look{11, 13, 11, 11, "Cities - Sorted by Calls", City_Columns};
const Table_Look Uploaders_Look{7, 6, 15, 15, "Uploaders - Sorted by Files", File_Columns};
const Table_Look Downloaders_Look{7, 6, 14, 14, "Downloaders - Sorted by Files", File_Columns};
const Table_Look Callers_Look{1, 1, 31, 30, "Callers", Caller_Columns, true};

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

std::string Rule(const Table_Look& t, const Colors& c, const Rule_Pieces& p) {
  std::string line = c.screen + Blanks(t.left) + c.border + p.left;
  for (size_t k = 0; k < t.columns.size(); ++k) {
    if (k > 0) line += p.join;
    line += std::string(t.columns[k].width, p.run);
  }
  return line + p.right + c.screen + Blanks(t.right) + "\n";
}

std::string Cells(const Table_Look& t, const Colors& c, const std::string& color,
                  const std::vector<std::string>& cells) {
  std::string line = c.screen + Blanks(t.left) + c.border + Side;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) line += c.border + Bar;
    line += color + cells[k];
  }
  return line + c.border + Side + c.screen + Blanks(t.right) + "\n";
}

std::string Table(const Table_Look& t, const Colors& c, int size,
                  const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> headings;
  for (const Column& column : t.columns) {
    size_t left = (column.width - column.heading.size()) / 2;
    headings.push_back(Blanks(left) + column.heading +
                       Blanks(column.width - column.heading.size() - left));
  }
  std::string title =
      Blanks(t.title_left) + Format("Top %2d ", size) + t.title + Blanks(t.title_right);
  std::string out = Rule(t, c, Top_Rule) + Cells(t, c, c.titles, {title}) + Rule(t, c, Upper_Rule) +
                    Cells(t, c, c.titles, headings) + Rule(t, c, Lower_Rule);
  for (const std::vector<std::string>& row : rows) out += Cells(t, c, c.data, row);
  out += Rule(t, c, Bottom_Rule);
  return t.last ? out : out + "\n";
}

std::string Header(const Colors& c) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  std::string date = Format("%d/%d/%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return c.screen + Blanks(28) + "Bulletins for " + date + Blanks(28) + "\n" + c.screen +
         Blanks(26) + "Generated by QUINTARO v" QUINTARO_VERSION + Blanks(27) + "\n" + c.screen +
         Blanks(79) + "\n";
}

// ---- The tables' rows

struct City {
  std::string text;
  int64_t callers = 0, calls = 0;
};

std::vector<std::vector<std::string>> City_Rows(const std::vector<std::string_view>& records,
                                                Console_Log& log, int size) {
  // Grouped by their exact bytes, in byte order: the order ranked from.
  std::map<std::string, City> by_text;
  int64_t all_calls = 0;
  for (std::string_view r : records) {
    size_t at = 25;
    std::string text = Field(r, at, 24);
    City& city = by_text[text];
    city.text = text;
    city.callers += 1;
    city.calls += Count(r, 108);
    all_calls += Count(r, 108);
  }
  log.Say(Format("\nCalculating the Top %2d Cities............    ", size));
  log.Steps(static_cast<int64_t>(records.size()));
  std::vector<City> cities;
  for (auto& [text, city] : by_text) cities.push_back(city);
  Partition_Sort(cities, [](const City& a, const City& b) { return a.calls > b.calls; });
  std::vector<std::vector<std::string>> rows;
  for (int k = 0; k < size && k < static_cast<int>(cities.size()); ++k) {
    const City& e = cities[static_cast<size_t>(k)];
    rows.push_back({Shown(e.text) + " ", Format(" %6lld  ", static_cast<long long>(e.callers)),
                    Format(" %6lld  ", static_cast<long long>(e.calls)),
                    Format(" %5.2f ", static_cast<double>(Share(e.calls, all_calls)))});
  }
  return rows;
}

struct Users_Table {
  const Table_Look& look;
  size_t count_at;  // the two-byte count it ranks
  bool last_on;     // a column for the day of the user's last call
  // The console's line while it is ranked, its size between the two.
  const char* lead_in;
  const char* lead_in_end;
};

std::vector<std::vector<std::string>> User_Rows(const std::vector<std::string_view>& records,
                                                const Settings& s, const Users_Table& table,
                                                Console_Log& log) {
  int64_t n = static_cast<int64_t>(records.size());
  log.Say("\nReading Users file........................   ");
  log.Steps(n);
  log.Say(table.lead_in + Format("%2d", s.users) + table.lead_in_end);
  // The best-ranked five more than the table's size are read first, to
  // make up for users left out.
  log.Steps(std::max<int64_t>(0, std::min<int64_t>(s.users + 5, n)));
  std::vector<std::pair<int, size_t>> ranked;  // count, record
  for (size_t k = 0; k < records.size(); ++k)
    ranked.emplace_back(Count(records[k], table.count_at), k);
  Partition_Sort(ranked, [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::vector<std::string>> rows;
  for (size_t k = 0; k < ranked.size() && static_cast<int>(rows.size()) < s.users; ++k) {
    std::string_view r = records[ranked[k].second];
    size_t at = 0;
    std::string name = Field(r, at, 25);
    std::string city = Field(r, at, 24);
    size_t last_on_at = 87;
    std::string last_on = Field(r, last_on_at, 6);
    if (Excluded(name, s)) continue;
    std::vector<std::string> row = {Shown(name), Format(" %3d  ", static_cast<uint8_t>(r[107])),
                                    Shown(city)};
    if (table.last_on) {
      row.push_back(Format("%05d ", ranked[k].first));
      row.push_back("  " + Shown(last_on) + "  ");
    } else {
      row.push_back(Format("%06d", ranked[k].first));
    }
    rows.push_back(row);
  }
  return rows;
}

const Users_Table Users_Tables[] = {
    {Uploaders_Look, 111, false, "\rCalculating the Top ", " Uploaders.........    "},
    {Downloaders_Look, 113, false, "\rCalculating the Top ", " Downloaders.......    "},
    {Callers_Look, 108, true, "\rCalculating Top ", " Callers...............    "},
};

bool Names_Bulletin(const fs::path& users, const std::string& dir, const std::string& bulletin) {
  std::error_code ignored;
  if (fs::equivalent(users, dir + "/" + bulletin, ignored)) return true;
  return fs::equivalent(users.parent_path(), dir, ignored) &&
         Same_Letters(users.filename().string(), bulletin);
}

// A regular file's bytes, all of them.
bool Read_Whole(const fs::path& path, std::string& bytes) {
  std::error_code ignored;
  if (!fs::is_regular_file(path, ignored)) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.is_open() && !in.bad();
}

Reference_Result Stopped(Console_Log& log, const std::string& message) {
  log.Say(message);
  return Reference_Result{1, log.text};
}

}  // namespace

Reference_Result Reference_Run(const std::string& dir) {
  Console_Log log;
  log.Say("Bulletin Generator: SORVENTA.EXE v" QUINTARO_VERSION " \n");
  std::string settings_file = dir + "/QUINTARO.CFG", bytes;
  const char* cannot_open = "Cannot open QUINTARO.CFG or QUINTARO.CFG not found!\n";
  std::error_code ignored;
  // Only a missing file is written with the defaults; one that cannot be
  // read is left as it is.
  if (!fs::exists(settings_file, ignored)) {
    log.Say(std::string(cannot_open) + "Using default settings.\n\n");
    Write_File(settings_file, Default_Settings);
  }
  if (!Read_Whole(settings_file, bytes)) return Stopped(log, cannot_open);
  Settings s = Read_Settings(bytes);
  Colors colors = Colors_Of(s);

  log.Say("Opening User file....\n");
  fs::path users = s.users_file.starts_with('/') ? s.users_file : dir + "/" + s.users_file;
  if (s.users_file.empty() || !Read_Whole(users, bytes))
    return Stopped(log, "Cannot open " + s.users_file + " or " + s.users_file + " not found!\n");
  std::vector<std::string_view> records;
  for (size_t at = 0; at + Record_Size <= bytes.size(); at += Record_Size)
    records.push_back(std::string_view(bytes).substr(at, Record_Size));

  if (std::max(s.cities, s.users) + 5 <= 0) return Stopped(log, "Insufficient main memory!");
  log.Say(Format("\n%zu users found.\n", records.size()));
  std::vector<std::string> bulletins = {"TOP1"};
  if (s.separate) bulletins = {"TOP1", "TOP2", "TOP3", "TOP4"};
  for (const std::string& name : bulletins)
    if (Names_Bulletin(users, dir, name)) return Stopped(log, "Cannot create " + name + "!\n");
  if (records.empty()) return Stopped(log, "Insufficient Main Memory!");

  std::vector<std::string> tables = {
      Table(Cities_Look, colors, s.cities, City_Rows(records, log, s.cities))};
  for (const Users_Table& t : Users_Tables)
    tables.push_back(Table(t.look, colors, s.users, User_Rows(records, s, t, log)));
  log.Say("\n\nWriting Reports to disk....   \n\n");

  std::vector<std::string> files(bulletins.size(), Header(colors));
  for (size_t k = 0; k < tables.size(); ++k) files[s.separate ? k : 0] += tables[k];
  for (size_t k = 0; k < files.size(); ++k) {
    std::string dos;
    for (char c : files[k]) dos += c == '\n' ? "\r\n" : std::string(1, c);
    Write_File(dir + "/" + bulletins[k], dos);
  }
  return Reference_Result{0, log.text};
}

Both_Runs Run_Both(const Test_Dir& fast, const Test_Dir& reference,
                   const std::function<void(const Test_Dir&)>& set_up) {
  Both_Runs both{{}, {1, {}}};
  for (std::string date; date != Today_Text();) {
    date = Today_Text();
    set_up(fast);
    set_up(reference);
    both.program = Run_Program(fast);
    both.reference = Reference_Run(reference.path);
  }
  return both;
}
