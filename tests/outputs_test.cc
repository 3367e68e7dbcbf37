// The same tables in every format a run writes beside the bulletins: the
// ANSI screens, the JSON document and the web page, put in place with the
// bulletins or not at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "board.h"
#include "bulletin_view.h"
#include "config.h"
#include "cp437.h"
#include "file_formats.h"
#include "json_documents.h"
#include "render_ansi.h"
#include "run.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

// An ANSI screen as a viewer shows it: SGR 0 resets to grey on black, 1
// makes the foreground bright and 5 the background, 30-37 and 40-47 set the
// colours in ANSI's order; a line wraps after 80 columns. Nothing else may
// stand in the file.
std::vector<View_Line> Parse_Ansi(const std::string& bytes, std::string& problem) {
  constexpr int Ansi_To_Pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<View_Line> lines(1);
  int fg = 7, bg = 0;
  bool bright = false, blink = false;
  for (size_t k = 0; k < bytes.size(); ++k) {
    auto c = static_cast<unsigned char>(bytes[k]);
    if (c == 0x1b) {
      size_t end = bytes.find('m', k);
      if (end == std::string::npos || bytes[k + 1] != '[') {
        problem = "an escape that is no SGR at byte " + std::to_string(k);
        return lines;
      }
      std::string params = bytes.substr(k + 2, end - k - 2) + ";";
      for (size_t at = 0, next; (next = params.find(';', at)) != std::string::npos; at = next + 1) {
        int p = std::stoi(params.substr(at, next - at));
        if (p == 0) {
          fg = 7, bg = 0, bright = blink = false;
        } else if (p == 1) {
          bright = true;
        } else if (p == 5) {
          blink = true;
        } else if (p >= 30 && p <= 37) {
          fg = Ansi_To_Pc[p - 30];
        } else if (p >= 40 && p <= 47) {
          bg = Ansi_To_Pc[p - 40];
        } else {
          problem = "SGR " + std::to_string(p);
        }
      }
      k = end;
    } else if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
      lines.emplace_back();
      ++k;
    } else {
      // A full row of 80 columns wraps before the next character.
      if (lines.back().size() == 80) lines.emplace_back();
      auto attribute = static_cast<uint8_t>((bg | (blink ? 8 : 0)) << 4 | (fg | (bright ? 8 : 0)));
      lines.back().push_back(View_Cell{Cp437_To_Unicode[c], attribute, false, c});
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// Cell by cell, characters and colours.
std::string Screen_Difference(const std::vector<View_Line>& a, const std::vector<View_Line>& b) {
  if (a.size() != b.size())
    return std::to_string(a.size()) + " lines against " + std::to_string(b.size());
  for (size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size()) return "line " + std::to_string(r + 1) + "'s length";
    for (size_t c = 0; c < a[r].size(); ++c)
      if (a[r][c].byte != b[r][c].byte || a[r][c].attribute != b[r][c].attribute ||
          a[r][c].invalid != b[r][c].invalid)
        return "line " + std::to_string(r + 1) + " column " + std::to_string(c + 1);
  }
  return "";
}

std::string Trimmed_Utf8(const std::string& cp437) {
  std::string text = cp437.substr(0, cp437.find_last_not_of(' ') + 1), out;
  for (char c : text) Append_Utf8(out, Cp437_To_Unicode[static_cast<unsigned char>(c)]);
  return out;
}

// A table as the test reads it from one format: its title, then each row's
// cells in the bulletin's order, the numbers without their padding.
struct Read_Table {
  std::string title;
  std::vector<std::vector<std::string>> rows;
  bool operator==(const Read_Table&) const = default;
};

void PrintTo(const Read_Table& t, std::ostream* out) {
  *out << "\n  " << t.title;
  for (const auto& row : t.rows) {
    *out << "\n   ";
    for (const std::string& cell : row) *out << " [" << cell << "]";
  }
}

std::string Trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(' ');
  return from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

// A count as a number reads it ("000042" is 42); marked when it is none.
std::string Number(const std::string& cell) {
  std::string text = Trimmed(cell);
  long n = 0;
  auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), n);
  return !text.empty() && fault == std::errc() && end == text.data() + text.size()
             ? std::to_string(n)
             : "<no number: " + cell + ">";
}

std::string Two_Decimals(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", share);
  return text;
}

// The cells of a frame's line between its sides, split at the column
// rules.
std::vector<std::string> Frame_Cells(const std::string& line) {
  size_t left = line.find('\xBA'), right = line.rfind('\xBA');
  std::vector<std::string> cells;
  if (left == std::string::npos || left == right) return cells;
  for (size_t at = left + 1, end; at <= right; at = end + 1) {
    end = std::min(line.find('\xB3', at), right);
    cells.push_back(line.substr(at, end - at));
  }
  return cells;
}

// The tables of code page 437 lines without colour codes (a bulletin's or
// an ANSI screen's): a table starts at its top border, its title is the
// next line, its heading stands between its rules, its rows between its
// second rule and its bottom border.
std::vector<Read_Table> Screen_Tables(const std::vector<std::string>& lines) {
  std::vector<Read_Table> tables;
  int rules = 0;
  bool cities = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    std::vector<std::string> cells = Frame_Cells(line);
    if (line.find('\xC9') != std::string::npos && k + 1 < lines.size()) {
      std::vector<std::string> title = Frame_Cells(lines[k + 1]);
      tables.push_back({title.size() == 1 ? Trimmed_Utf8(Trimmed(title[0])) : "<no title>", {}});
      rules = 0;
    } else if (line.find('\xC7') != std::string::npos) {
      ++rules;
    } else if (rules == 1 && !cells.empty()) {
      cities = Trimmed(cells[0]) == "City, State";
    } else if (rules == 2 && !cells.empty() && !tables.empty()) {
      // City, callers, calls and percent; or name, level, city, count and
      // perhaps the last call.
      for (size_t c = 0; c < cells.size(); ++c) {
        bool number = cities ? c == 1 || c == 2 : c == 1 || c == 3;
        bool centred = cities ? c == 3 : c == 4;
        cells[c] = number ? Number(cells[c]) : Trimmed_Utf8(centred ? Trimmed(cells[c]) : cells[c]);
      }
      tables.back().rows.push_back(cells);
    } else if (line.find('\xC8') != std::string::npos) {
      rules = 0;
    }
  }
  return tables;
}

// A bulletin's lines without their colour codes.
std::vector<std::string> Bulletin_Lines(const std::string& bulletin) {
  std::vector<std::string> lines = Crlf_Lines(bulletin);
  for (std::string& line : lines) {
    std::string plain;
    for (size_t k = 0; k < line.size(); ++k) {
      if (line.compare(k, 2, "@X") == 0 && k + 3 < line.size())
        k += 3;
      else
        plain += line[k];
    }
    line = plain;
  }
  return lines;
}

// An ANSI screen's rows as code page 437 bytes.
std::vector<std::string> Screen_Lines(const std::vector<View_Line>& screen) {
  std::vector<std::string> lines;
  for (const View_Line& row : screen) {
    lines.emplace_back();
    for (const View_Cell& cell : row) lines.back() += static_cast<char>(cell.byte);
  }
  return lines;
}

// The document's tables; each row's position is its place.
std::vector<Read_Table> Json_Tables(const nlohmann::json& doc) {
  std::vector<Read_Table> tables;
  for (const nlohmann::json& table : doc["tables"]) {
    tables.push_back({table["title"], {}});
    for (const nlohmann::json& row : table["rows"]) {
      EXPECT_EQ(row["position"], tables.back().rows.size() + 1) << row;
      std::vector<std::string> cells;
      if (row.contains("name"))
        cells = {row["name"], std::to_string(row["security"].get<int>()), row["city"],
                 std::to_string(row["count"].get<int>())};
      else
        cells = {row["city"], std::to_string(row["callers"].get<int>()),
                 std::to_string(row["calls"].get<int>()), Two_Decimals(row["percent"])};
      if (row.contains("last_on")) cells.push_back(row["last_on"]);
      tables.back().rows.push_back(cells);
    }
  }
  return tables;
}

// The text between `open`'s end and `close`, from `at` on; `at` moves past
// it. Empty, and `at` at the end, when there is none.
std::string Between(const std::string& page, const std::string& open, const std::string& close,
                    size_t& at) {
  size_t from = page.find(open, at);
  size_t to = from == std::string::npos ? from : page.find(close, from + open.size());
  if (to == std::string::npos) {
    at = page.size();
    return "";
  }
  at = to + close.size();
  return page.substr(from + open.size(), to - from - open.size());
}

std::string Unescaped(std::string text) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities)
    for (size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, entity.size(), c);
  return text;
}

// The page's tables: each caption, and each body row's cells after its
// position, which is its place.
std::vector<Read_Table> Page_Tables(const std::string& page) {
  std::vector<Read_Table> tables;
  for (size_t at = 0; (at = page.find("<table", at)) != std::string::npos;) {
    tables.push_back({Unescaped(Between(page, "<caption><h2>", "</h2>", at)), {}});
    std::string body = Between(page, "<tbody>", "</tbody>", at);
    for (size_t row = 0;;) {
      std::string tr = Between(body, "<tr>", "</tr>", row);
      if (tr.empty()) break;
      std::vector<std::string> cells;
      for (size_t cell = 0; cell < tr.size();) {
        std::string td = Between(tr, "<td", "</td>", cell);
        if (td.empty()) break;
        cells.push_back(Unescaped(td.substr(td.find('>') + 1)));
      }
      EXPECT_EQ(cells.front(), std::to_string(tables.back().rows.size() + 1)) << tr;
      cells.erase(cells.begin());
      tables.back().rows.push_back(cells);
    }
  }
  return tables;
}

struct Outputs : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~Outputs() override { Remove_Test_Dir(dir); }
  void Board(const std::string& mode) { ASSERT_TRUE(Put_Board(dir, {{Mode_Line, mode}}, 300)); }
  std::string File(const std::string& name) { return Read_File(In(dir, name)); }
};

TEST_F(Outputs, EveryFormatHasTheBulletinsTables) {
  for (const char* mode : {"SEPARATE", "TOGETHER"}) {
    SCOPED_TRACE(mode);
    Board(mode);
    ASSERT_EQ(Run_Program(dir).status, 0);
    std::vector<std::string> names = {"TOP1", "TOP2", "TOP3", "TOP4"};
    if (std::string(mode) == "TOGETHER") names.resize(1);
    std::vector<std::string> plain;
    for (const std::string& n : names) plain.push_back(File(n));
    Program_Result r = Run_With(dir, {"--ansi", "--json", "tops.json", "--html", "tops.html"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<std::string> bulletin_lines, screen_lines;
    for (size_t k = 0; k < names.size(); ++k) {
      // The bulletins are the run's without options.
      EXPECT_EQ(File(names[k]), plain[k]);
      std::string ansi = File(names[k] + ".ANS"), problem;
      // The screen, then the end-of-file byte and the SAUCE record.
      size_t end = ansi.find('\x1a');
      ASSERT_EQ(end, ansi.size() - 129) << names[k];
      ansi.resize(end);
      EXPECT_TRUE(ansi.ends_with("\x1b[0m\r\n"));
      EXPECT_EQ(ansi.find('@'), std::string::npos);
      std::vector<View_Line> screen = Parse_Ansi(ansi, problem);
      EXPECT_EQ(problem, "");
      EXPECT_EQ(Screen_Difference(screen, Parse_Bulletin(plain[k])), "") << names[k];
      for (const std::string& line : Bulletin_Lines(plain[k])) bulletin_lines.push_back(line);
      for (const std::string& line : Screen_Lines(screen)) screen_lines.push_back(line);
    }
    // Each table's rows, in the bulletin's order, cell by cell in every
    // format.
    nlohmann::json doc = Checked_Json(File("tops.json"));
    EXPECT_EQ(doc["records"], 300);
    EXPECT_EQ(doc["date"].get<std::string>().size(), 10u);
    const char* kinds[] = {"cities", "uploaders", "downloaders", "callers"};
    ASSERT_EQ(doc["tables"].size(), 4u);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(doc["tables"][t]["kind"], kinds[t]);
    std::vector<Read_Table> tables = Json_Tables(doc);
    for (int t = 0; t < 4; ++t) {
      ASSERT_EQ(tables[t].rows.size(), t == 0 ? 20u : 10u);
      for (const auto& row : tables[t].rows) ASSERT_EQ(row.size(), t == 3 ? 5u : 4u);
    }
    EXPECT_EQ(Screen_Tables(bulletin_lines), tables);
    EXPECT_EQ(Screen_Tables(screen_lines), tables);
    EXPECT_EQ(Page_Tables(File("tops.html")), tables);
    Remove_Test_Dir(dir);
    dir = Make_Test_Dir();
  }
}

TEST(Ansi, CodesBecomeSequences) {
  const std::string full(80, '='), own = "\x1b[1m" + full + "\r\n";
  const struct {
    std::string in;
    std::vector<Byte_Span> drawn;
    std::string out;
    size_t rows;
  } cases[] = {
      {"@X1Fa\r\n", {}, "\x1b[0;1;37;44ma\x1b[0m\r\n", 1},
      {"@XC0@X07", {}, "\x1b[0;5;30;41m\x1b[0;37;40m\x1b[0m", 0},
      // PC brown (6) is ANSI yellow (3).
      {"@X6E", {}, "\x1b[0;1;33;43m\x1b[0m", 0},
      // A broken code stays as the board shows it.
      {"@XZ1@X1", {}, "@XZ1@X1\x1b[0m", 1},
      // A user's text cannot start a sequence, end the file, move the
      // cursor or rub out a character; its line feed is a line end, as on
      // the board.
      {"A\x1b[2JB\x1a", {}, "A?[2JB?\x1b[0m", 1},
      {"\x0c\x07\x08\t\rX\r\nY\n\x01", {}, "?????X\r\nY\n?\x1b[0m", 3},
      {"A\x7f\r\n", {}, "A?\x1b[0m\r\n", 1},
      // The sysop's own drawing keeps them.
      {"\x7f\x1b[2J\r\n", {{0, 5}}, "\x7f\x1b[2J\x1b[0m\r\n", 1},
      // A line that fills its row ends with the wrap; colour codes and the
      // sysop's sequences take no columns, a user's do.
      {"@X1F" + full + "\r\nB\r\n", {}, "\x1b[0;1;37;44m" + full + "B\x1b[0m\r\n", 2},
      {own + "B\r\n", {{0, own.size()}}, "\x1b[1m" + full + "B\x1b[0m\r\n", 2},
      {own + "B\r\n", {}, "?[1m" + full + "\r\nB\x1b[0m\r\n", 3},
      {full + full + "\n\r\n", {}, full + full + "\x1b[0m\r\n", 3},
      {full.substr(1) + "\r\n" + full + "\r\n", {}, full.substr(1) + "\r\n" + full + "\x1b[0m", 2},
      {"\r\n\r\n", {}, "\r\n\x1b[0m\r\n", 2},
  };
  for (const auto& c : cases) {
    Ansi_Text screen = Ansi_Screen(c.in, c.drawn);
    EXPECT_EQ(screen.bytes, c.out) << c.in;
    EXPECT_EQ(screen.rows, c.rows) << c.in;
  }
}

TEST_F(Outputs, UsersTextsAreEscapedAndTrimmed) {
  ASSERT_TRUE(Put_Board(
      dir, {},
      std::vector<Fixture_User>{{"Ann \"Q\" <b>&\\", "Z\x81rich \x82", "010126", 10, 5, 5, 5},
                                {"BOB", "Here", "123125", 20, 3, 3, 3}}));
  Program_Result r = Run_With(dir, {"--json", "t.json", "--html", "t.html"});
  ASSERT_EQ(r.status, 0) << r.errors;
  nlohmann::json doc = Checked_Json(File("t.json"));
  const nlohmann::json& row = doc["tables"][3]["rows"][0];
  EXPECT_EQ(row["name"], "Ann \"Q\" <b>&\\");
  EXPECT_EQ(row["city"], Trimmed_Utf8("Z\x81rich \x82"));
  EXPECT_EQ(row["city"], "Z\xc3\xbcrich \xc3\xa9");
  EXPECT_EQ(row["last_on"], "010126");
  EXPECT_EQ(row["security"], 10);
  EXPECT_EQ(doc["tables"][0]["rows"][0]["percent"], 62.5);
  std::string html = File("t.html");
  EXPECT_NE(html.find("Ann &quot;Q&quot; &lt;b&gt;&amp;\\"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
}

// The moment a "generated" text says, in seconds since 1970 UTC: its local
// time less its offset. -1 when it is not that text.
std::time_t Generated_Moment(const std::string& text) {
  std::tm t{};
  char sign = 0;
  int hours = 0, minutes = 0, end = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d%n", &t.tm_year, &t.tm_mon,
                  &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec, &sign, &hours, &minutes,
                  &end) != 9 ||
      static_cast<size_t>(end) != text.size() || (sign != '+' && sign != '-'))
    return -1;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  int offset = (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  return timegm(&t) - offset;
}

// Who wrote the document, for which board, and when: the moment right in
// every time zone, east, west or on UTC, and a board's name or null.
TEST_F(Outputs, TheDocumentSaysWhoWroteItForWhichBoardAndWhen) {
  Board("SEPARATE");
  const struct {
    const char* zone;  // TZ: the name, then the hours to add to get to UTC
    const char* offset;
  } zones[] = {{"UTC0", "+00:00"},
               {"AAA-05:30", "+05:30"},
               {"BBB+03", "-03:00"},
               {"CCC-12:45", "+12:45"},
               {"DDD+09:30", "-09:30"}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.zone);
    std::time_t before = std::time(nullptr);
    Program_Result r =
        Run_With(dir, QUINTARO_BINARY, {"--json", "t.json", "--board", "The Keep BBS"},
                 [&z] { setenv("TZ", z.zone, 1); });
    std::time_t after = std::time(nullptr);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    nlohmann::json doc = Checked_Json(File("t.json"));
    EXPECT_EQ(doc["generator"],
              (nlohmann::json{{"program", "quintaro"}, {"version", QUINTARO_VERSION}}));
    EXPECT_EQ(doc["board"], "The Keep BBS");
    std::string generated = doc["generated"];
    EXPECT_TRUE(generated.ends_with(z.offset)) << generated;
    std::time_t moment = Generated_Moment(generated);
    EXPECT_GE(moment, before) << generated;
    EXPECT_LE(moment, after) << generated;
  }
  ASSERT_EQ(Run_With(dir, {"--json", "t.json"}).status, 0);
  EXPECT_TRUE(Checked_Json(File("t.json"))["board"].is_null());
}

// Each caller's last call as a date beside the field as it stands, on a
// run dated June 15th, 2026: a year's two digits never mean a year after
// the tables' own.
TEST_F(Outputs, TheLastCallAsADate) {
  const std::pair<std::string, const char*> cases[] = {
      {"061526", "2026-06-15"}, {"010127", "1927-01-01"}, {"072675", "1975-07-26"},
      {"123199", "1999-12-31"}, {"010100", "2000-01-01"}, {"022900", "2000-02-29"},
      {"022924", "2024-02-29"}, {"022999", nullptr},      {"022926", nullptr},
      {"023026", nullptr},      {"043126", nullptr},      {"133126", nullptr},
      {"000126", nullptr},      {"010026", nullptr},      {"13452X", nullptr},
      {"0101 6", nullptr},      {"0101", nullptr},        {"", nullptr},
      {"12\n526", nullptr},
  };
  std::vector<Fixture_User> users;
  int16_t calls = 100;
  for (const auto& [last_on, date] : cases)
    users.push_back({"CALLER " + std::to_string(calls), "Here", last_on, 10, calls--, 0, 0});
  ASSERT_TRUE(Put_Board(dir, {{Users_Line, "20"}}, users));
  In_Process_Run r = Run_In_Process(dir, [](Console& console) {
    Run_Options options;
    options.outputs.formats[Format_Named("--json", false)] = "t.json";
    Run_Report report;
    return Run_Quintaro(console, Bulletin_Date{6, 15, 2026}, options, report);
  });
  ASSERT_EQ(r.status, 0) << r.console;
  nlohmann::json doc = Checked_Json(File("t.json"));
  const nlohmann::json& rows = doc["tables"][3]["rows"];
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t k = 0; k < rows.size(); ++k) {
    const auto& [last_on, date] = cases[k];
    SCOPED_TRACE(last_on);
    // The field through its line feed, as the bulletin shows it.
    size_t line_feed = last_on.find('\n');
    EXPECT_EQ(
        rows[k]["last_on"],
        Trimmed_Utf8(line_feed == std::string::npos ? last_on : last_on.substr(0, line_feed + 1)));
    if (date)
      EXPECT_EQ(rows[k]["last_on_date"], date);
    else
      EXPECT_TRUE(rows[k]["last_on_date"].is_null()) << rows[k]["last_on_date"];
  }
}

TEST_F(Outputs, AFormatThatCannotBeWrittenLeavesEveryFileAsItWas) {
  Board("SEPARATE");
  ASSERT_EQ(Run_Program(dir).status, 0);
  Write_File(In(dir, "TOP2"), "last night's");
  Write_File(In(dir, "TOP2.ANS"), "last night's screen");
  // One that cannot be made, and one that cannot be written.
  ASSERT_EQ(mkdir(In(dir, "tops.html").c_str(), 0755), 0);
  Program_Result r = Run_With(dir, {"--ansi", "--html", "tops.html"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.ends_with("Cannot create tops.html!\n")) << r.output;
  ASSERT_EQ(symlink("/dev/full", In(dir, "full.json").c_str()), 0);
  r = Run_With(dir, {"--ansi", "--json", "full.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Cannot write full.json!"), std::string::npos) << r.output;
  EXPECT_EQ(File("TOP2"), "last night's");
  EXPECT_EQ(File("TOP2.ANS"), "last night's screen");
  EXPECT_EQ(File("TOP3.ANS"), "<missing>");
}

// No other format may take the board's own files: the users file, the
// configuration, the history or its journal, by name, case aside, or
// through a link of the sysop's own.
TEST_F(Outputs, TheBoardsOwnFilesAreNeverTaken) {
  Board("SEPARATE");
  Write_File(In(dir, "QUINTARO.DB"), "a history");
  ASSERT_EQ(symlink("USERS", In(dir, "users.link").c_str()), 0);
  const std::vector<std::string> names = {"USERS",        "users.link",  "QUINTARO.CFG",
                                          "quintaro.cfg", "QUINTARO.DB", "QUINTARO.DB-journal"};
  std::map<std::string, std::string> before;
  for (const std::string& n : Directory_Listing(dir)) before[n] = File(n);
  for (const std::string& name : names) {
    for (const char* option : {"--json", "--html"}) {
      Program_Result r = Run_With(dir, {option, name});
      EXPECT_EQ(r.status, 1) << option << " " << name;
      EXPECT_TRUE(r.output.ends_with("Cannot create " + name + "!\n")) << r.output;
      std::map<std::string, std::string> after;
      for (const std::string& n : Directory_Listing(dir)) after[n] = File(n);
      EXPECT_EQ(after, before) << option << " " << name;
    }
  }
}

TEST_F(Outputs, ACheckNamesThemAndWritesNone) {
  Board("SEPARATE");
  Program_Result r = Run_With(dir, {"--check", "--ansi", "--json", "t.json"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("\nAnd:         TOP1.ANS TOP2.ANS TOP3.ANS TOP4.ANS t.json\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(Directory_Listing(dir), (std::vector<std::string>{"QUINTARO.CFG", "USERS"}));
}

TEST_F(Outputs, WrongOptionsRunNothing) {
  Board("SEPARATE");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--json"}, "quintaro: --json needs the file to write\n"},
      {{"--html", "--ansi"}, "quintaro: --html needs the file to write\n"},
      {{"--ansi", "--ansi"}, "quintaro: --ansi given twice\n"},
      {{"--json", "a", "--json", "b"}, "quintaro: --json given twice\n"},
      {{"--json", "-"}, "quintaro: --json needs the file to write\n"},
      {{"--json", ""}, "quintaro: --json needs the file to write\n"},
      {{"--html", "pages/"}, "quintaro: --html needs a file, not a directory: pages/\n"},
      {{"--templates"}, "quintaro: --templates needs the directory of the templates\n"},
      {{"--templates", "a", "--templates", "b"}, "quintaro: --templates given twice\n"},
  };
  for (const auto& [arguments, error] : cases) {
    Program_Result r = Run_With(dir, arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.errors.starts_with(error)) << r.errors;
    EXPECT_EQ(File("TOP1"), "<missing>");
  }
}

}  // namespace
