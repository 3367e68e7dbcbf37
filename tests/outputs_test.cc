// The same tables in every format a run writes beside the bulletins: the
// ANSI screens, the JSON document and the web page, put in place with the
// bulletins or not at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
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

struct Outputs : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~Outputs() override { Remove_Test_Dir(dir); }
  void Board(const std::string& mode) {
    std::vector<std::string> lines = Default_Config_Lines();
    lines[Mode_Line] = mode;
    Write_File(In(dir, "QUINTARO.CFG"), Config_Text(lines));
    Board_Options board;
    board.records = 300;
    ASSERT_TRUE(Write_Board(In(dir, "USERS"), board));
  }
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
    }
    // Each table's rows, in the bulletin's order, with its texts.
    nlohmann::json doc = Checked_Json(File("tops.json"));
    EXPECT_EQ(doc["records"], 300);
    EXPECT_EQ(doc["date"].get<std::string>().size(), 10u);
    ASSERT_EQ(doc["tables"].size(), 4u);
    std::string html = File("tops.html");
    std::string together;
    for (const std::string& p : plain) together += p;
    const char* kinds[] = {"cities", "uploaders", "downloaders", "callers"};
    for (int t = 0; t < 4; ++t) {
      const nlohmann::json& table = doc["tables"][t];
      EXPECT_EQ(table["kind"], kinds[t]);
      ASSERT_EQ(table["rows"].size(), t == 0 ? 20u : 10u);
      EXPECT_NE(html.find(table["title"].get<std::string>()), std::string::npos);
      for (const nlohmann::json& row : table["rows"]) {
        std::string text = row.contains("name") ? row["name"] : row["city"];
        EXPECT_NE(html.find(">" + text + "<"), std::string::npos) << text;
        std::string count = std::to_string(row.contains("count") ? row["count"].get<int>()
                                                                 : row["calls"].get<int>());
        EXPECT_NE(together.find(count), std::string::npos) << count;
      }
    }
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
  Write_File(In(dir, "QUINTARO.CFG"), Config_Text(Default_Config_Lines()));
  std::vector<std::string> records;
  records.push_back(
      User_Record(Fixture_User{"Ann \"Q\" <b>&\\", "Z\x81rich \x82", "010126", 10, 5, 5, 5}));
  records.push_back(User_Record(Fixture_User{"BOB", "Here", "123125", 20, 3, 3, 3}));
  ASSERT_TRUE(Write_Users_File(In(dir, "USERS"), records));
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
    EXPECT_EQ(doc["generator"], (nlohmann::json{{"program", "quintaro"}, {"version", "1.4"}}));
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
  std::vector<std::string> lines = Default_Config_Lines();
  lines[Users_Line] = "20";
  Write_File(In(dir, "QUINTARO.CFG"), Config_Text(lines));
  std::vector<std::string> records;
  int16_t calls = 100;
  for (const auto& [last_on, date] : cases) {
    records.push_back(User_Record(
        Fixture_User{"CALLER " + std::to_string(calls), "Here", last_on, 10, calls--, 0, 0}));
  }
  ASSERT_TRUE(Write_Users_File(In(dir, "USERS"), records));
  In_Process_Run r = Run_In_Process(dir, [](Console& console) {
    Run_Options options;
    options.outputs.formats[Format_Named("--json")] = "t.json";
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
