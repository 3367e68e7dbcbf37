/*
 * Checks template parsing, table drawing and the reading of template files by comparing exact
 * bytes, warnings and errors. Sample rankings from Lifetime() or Period() mostly go through
 * Drawn(), which parses a template and draws one table from it. Tests that expect a refusal, or
 * need the drawn spans or the output buffer, call Parse_Template and Template_Table themselves.
 * The chart tests compare parsed sections through Chart_Sections(), and the last one reads real
 * files from a temporary directory. The expected strings spell out the sample names, counts and
 * dates, so a change to a sample changes the expectations of several tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "render_ansi.h"
#include "render_template.h"
#include "template_file.h"
#include "test_dir.h"

namespace {

// Ranking numbers, as Table_Rows and Parse_Template take them. They are not positions in
// `tops.tables`: in Lifetime() the two happen to agree for 0 and 1, but in Period() the callers,
// ranking 3, stand at index 0.
constexpr int Cities = 0, Uploaders = 1, Callers = 3;

// Pads name and city with blanks to fixed widths, so that a test also shows the padding being
// dropped: "BO" is stored with 23 blanks after it, yet "@NAME@!" is expected to give "BO!".
SysRecord User(const char* name, const char* city, int16_t count) {
  SysRecord u{};
  std::snprintf(u.UserName, sizeof u.UserName, "%-25s", name);
  std::snprintf(u.CityState, sizeof u.CityState, "%-24s", city);
  std::strcpy(u.LastOnDate, "122326");
  u.SecLevel = 20;
  u.Count = count;
  return u;
}

// The percentage is given and not worked out here, so a caller must keep it in step with the calls
// by hand: in Lifetime() 120 of 190 calls are 63.16 and 70 of 190 are 36.84.
City_Row City(const char* name, int32_t callers, int64_t calls, float percent) {
  City_Row c{};
  std::snprintf(c.city.CityState, sizeof c.city.CityState, "%-24s", name);
  c.city.Callers = callers;
  c.city.Calls = calls;
  c.percent = percent;
  return c;
}

// Two tables of two rows each, with sizes of 20 and 10 that the rows do not fill: @SIZE@ shows the
// size asked for, not the rows there are. Neither table is given a title, so @TITLE@ has to come
// from the ranking's own, as in "Top 10 Uploaders - Sorted by Files".
Tops Lifetime() {
  Tops tops{Bulletin_Date{3, 7, 2026}, 4};
  Table_Rows cities{Cities, 20};
  cities.cities = {City("Dunmore, PA", 3, 120, 63.16f), City("Ashby Flats, OK", 1, 70, 36.84f)};
  Table_Rows uploaders{Uploaders, 10};
  uploaders.users = {User("WANDA QUILLFEATHER", "Dunmore, PA", 812),
                     User("BO", "Ashby Flats, OK", -3)};
  tops.tables = {cities, uploaders};
  return tops;
}

// This week's callers, two rows with their movement, and one table without.
Tops Period() {
  Tops tops{Bulletin_Date{12, 23, 2026}, 4, true};
  // What @PERIOD@ draws. Lifetime() sets no label, and there the same placeholder is expected to
  // draw nothing.
  tops.facts.label = "This Week";
  Table_Rows callers{Callers, 10, "Top 10 Callers - This Week"};
  callers.users = {User("BO", "Ashby Flats, OK", 9), User("AL", "Dunmore, PA", 4)};
  callers.movement = callers.compared = true;
  // The places held before, in the order of `users`, with 0 for a user who had none. BO went from
  // place 3 to place 1 and shows "+2"; AL, with 0, shows "NEW".
  callers.previous = {3, 0};
  Table_Rows empty{Cities, 20, "Top 20 Cities - This Week"};
  tops.tables = {callers, empty};
  return tops;
}

// Parses `bytes` for the ranking of the table at index `table` and returns that table as drawn.
// Both steps are expected to succeed, so a template that should be refused cannot be tested
// through here. A caller that passes no `warnings` states that there are to be none.
std::string Drawn(const std::string& bytes, const Tops& tops, size_t table,
                  std::vector<std::string>* warnings = nullptr, const std::string& board = "") {
  Sysop_Template t;
  std::vector<std::string> found;
  std::string error, out;
  std::vector<Byte_Span> drawn;
  const Table_Rows& rows = tops.tables[table];
  // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
  // void. After a failed parse the drawing still runs, so one mistake may be reported twice.
  EXPECT_TRUE(Parse_Template(bytes, "T/X.TPL", rows.ranking, t, found, error)) << error;
  EXPECT_TRUE(Template_Table(t, tops, rows, board, out, drawn, error)) << error;
  // The message reads found[0] although the vector may be empty: what is streamed into an EXPECT
  // is evaluated only when the check fails, and here that means there is a warning to show.
  if (warnings)
    *warnings = found;
  else
    EXPECT_TRUE(found.empty()) << found[0];
  return out;
}

// Widths are the subtle part. A text is padded on the right or cut, so "@NAME:4@" gives "WAND" and
// "BO  ". A number is padded on the left, or on the right with a minus, and is left whole when too
// long: 812 gives "  812" for 5, "812  " for -5 and "812" for 2.
TEST(Template, HeadRowFootAndPlaceholdersGiveTheseBytes) {
  struct Case {
    const char* what;
    const char* bytes;
    bool period;
    // An index into the sample's tables, not a ranking number. Index 2 exists only because the
    // loop below adds a table for it.
    size_t table;
    const char* drawn;
  } cases[] = {
      {"head, row per row, foot", "H @TITLE@\n@ROWS@\n@POS@ @NAME@!\n@END@\nF @SIZE@\n", false, 1,
       "H Top 10 Uploaders - Sorted by Files\r\n1 WANDA QUILLFEATHER!\r\n2 BO!\r\nF 10\r\n"},
      {"CR LF is kept, LF becomes CR LF, the last line is ended",
       "H\r\n@ROWS@\r\n@POS@\r\n@END@\r\nF", false, 1, "H\r\n1\r\n2\r\nF\r\n"},
      {"texts padded and cut", "@ROWS@\n[@NAME:4@][@NAME:20@][@CITY:3@]\n@END@\n", false, 1,
       "[WAND][WANDA QUILLFEATHER  ][Dun]\r\n[BO  ][BO                  ][Ash]\r\n"},
      {"numbers on the left, with - on the right, never cut",
       "@ROWS@\n[@COUNT:5@][@COUNT:-5@][@COUNT:2@]\n@END@\n", false, 1,
       "[  812][812  ][812]\r\n[   -3][-3   ][-3]\r\n"},
      {"every placeholder of the cities table",
       "@TITLE@|@DATE@|@SIZE@|@PERIOD@|\n@ROWS@\n"
       "@POS@|@CITY@|@COUNT@|@CALLERS@|@CALLS@|@PERCENT:6@|@MOVE:4@|\n@END@\n",
       false, 0,
       "Top 20 Cities - Sorted by Calls|03/07/2026|20||\r\n"
       "1|Dunmore, PA|120|3|120| 63.16|    |\r\n"
       "2|Ashby Flats, OK|70|1|70| 36.84|    |\r\n"},
      {"a period's title, period and movement",
       "@TITLE@ (@PERIOD@)\n@ROWS@\n@MOVE:4@ @NAME@\n@END@\n", true, 0,
       "Top 10 Callers - This Week (This Week)\r\n  +2 BO\r\n NEW AL\r\n"},
      {"a table without rows: its own frame's line between head and foot",
       "H\n@ROWS@\n@POS@\n@END@\nF\n", true, 1, "H\r\nNo calls in this period\r\nF\r\n"},
      {"a lifetime table without rows has none", "H\n@ROWS@\n@POS@\n@END@\nF\n", false, 2,
       "H\r\nF\r\n"},
      {"a template that is only a row", "@POS@. @NAME@", false, 1,
       "1. WANDA QUILLFEATHER\r\n2. BO\r\n"},
      {"colour codes and ESC sequences pass; a code is no placeholder",
       "@X1F@NAME:2@\x1b[1;33m@X0E\n", false, 1,
       "@X1FWA\x1b[1;33m@X0E\r\n@X1FBO\x1b[1;33m@X0E\r\n"},
      {"an editor's end-of-file byte is dropped", "@POS@\n\x1a", false, 1, "1\r\n2\r\n"},
  };
  for (const Case& c : cases) {
    Tops tops = c.period ? Period() : Lifetime();
    // Adds an uploaders table without rows as index 2. It is the lifetime counterpart of the empty
    // table in Period(): there a line stands in for the rows, here the foot follows the head
    // directly.
    if (c.table == 2) tops.tables.push_back(Table_Rows{Uploaders, 10});
    EXPECT_EQ(Drawn(c.bytes, tops, c.table), c.drawn) << c.what;
  }
}

TEST(Template, SauceRecordIsNotDrawn) {
  // A SAUCE record is 128 bytes at the end of a file: the 7 of its mark and version, then 121
  // more. Byte 104 counts its comment lines. Filled with blanks it would say 32, so both halves of
  // the test must set it.
  std::string sauce = "SAUCE00" + std::string(121, ' ');
  sauce[104] = 1;  // one comment line
  // The comment block stands before the record: "COMNT", then 64 bytes for each line, 69 bytes
  // here for the one line counted.
  std::string comment = "COMNT" + std::string(64, 'c');
  EXPECT_EQ(Drawn("@POS@\n\x1a" + comment + sauce, Lifetime(), 1), "1\r\n2\r\n");
  // The count has to go back to 0 because this file carries the record without a comment block.
  sauce[104] = 0;
  EXPECT_EQ(Drawn("@POS@\n\x1a" + sauce, Lifetime(), 1), "1\r\n2\r\n");
}

// Most templates here put the odd placeholder in the row, and the sample has two rows, so the kept
// text is expected twice. "H\n @ROWS@\n" doubles as a whole: its indented marker does not count,
// which makes the file a row alone.
TEST(Template, PlaceholdersWithoutAValueAreWarnedAndKept) {
  struct Case {
    const char* bytes;
    size_t table;
    const char* drawn;
    const char* warning;
  } cases[] = {
      {"@ROWS@\n@CALLS@\n@END@\n", 1, "@CALLS@\r\n@CALLS@\r\n",
       "T/X.TPL:2: @CALLS@: the uploaders table has no such value: written as it stands\n"},
      {"@ROWS@\n@NAME@\n@END@\n", 0, "@NAME@\r\n@NAME@\r\n",
       "T/X.TPL:2: @NAME@: the cities table has no such value: written as it stands\n"},
      {"\n\n@FOO@@NAME@\n@ROWS@\n@END@\n", 1, "\r\n\r\n@FOO@@NAME@\r\n",
       "T/X.TPL:3: @FOO@: no such placeholder: written as it stands\n"},
      {"@ROWS@\n@END@\n@POS@\n", 1, "@POS@\r\n",
       "T/X.TPL:3: @POS@: a value of the row alone, between @ROWS@ and @END@: written as it "
       "stands\n"},
      {"@ROWS@\n@NAME:0@\n@END@\n", 1, "@NAME:0@\r\n@NAME:0@\r\n",
       "T/X.TPL:2: @NAME:0@: a width is 1 to 255: written as it stands\n"},
      {"@ROWS@\n@POS:99999@\n@END@\n", 1, "@POS:99999@\r\n@POS:99999@\r\n",
       "T/X.TPL:2: @POS:99999@: a width is 1 to 255: written as it stands\n"},
      {"@ROWS@\n@POS:-@\n@END@\n", 1, "@POS:-@\r\n@POS:-@\r\n",
       "T/X.TPL:2: @POS:-@: a width is 1 to 255: written as it stands\n"},
      {"H\n @ROWS@\n", 1, "H\r\n @ROWS@\r\nH\r\n @ROWS@\r\n",
       "T/X.TPL:2: @ROWS@: a marker only on a line of its own, from its first column: written as "
       "it stands\n"},
      // What the sysop would want to hear of rather than publish.
      {"@ROWS@\n@NMAE:24@\n@END@\n", 1, "@NMAE:24@\r\n@NMAE:24@\r\n",
       "T/X.TPL:2: @NMAE:24@: no such placeholder: written as it stands\n"},
      {"@ROWS@\n@name@\n@END@\n", 1, "@name@\r\n@name@\r\n",
       "T/X.TPL:2: @name@: no such placeholder (in capitals: @NAME@): written as it stands\n"},
      {"@ROWS@\n@NAME:25 @POS@\n@END@\n", 1, "@NAME:25 1\r\n@NAME:25 2\r\n",
       "T/X.TPL:2: @NAME:25: no @ after its width: written as it stands\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    // Passing `warnings` also keeps Drawn() from failing on them.
    EXPECT_EQ(Drawn(c.bytes, Lifetime(), c.table, &warnings), c.drawn) << c.bytes;
    // Fatal, since the next line indexes the vector. Only the first warning is compared; a case
    // that causes further ones does not check them.
    ASSERT_FALSE(warnings.empty()) << c.bytes;
    EXPECT_EQ(warnings[0], c.warning);
  }
}

// Ordinary text with an @ in it is written with no warning.
TEST(Template, TextWithAnAtSignIsNoPlaceholder) {
  // Near misses of the placeholder syntax: lone and doubled signs, digits in place of a name,
  // mail-like text, an unclosed marker name and colour codes. Each must pass without a change.
  for (const char* text :
       {"a @ b", "@@", "@:3@", "@123@", "@X0F@X1Fab", "sysop@example.org", "SYSOP@BOARD.ORG",
        "Call SYSOP@BOARD: 555-0100", "me@home:-)", "@ROWSX", "50% @ 9:30"}) {
    std::vector<std::string> warnings;
    std::string line = std::string(text) + "\r\n";
    // The text is set between the markers, where row values are allowed too, and so comes out once
    // for each of the sample's two users.
    EXPECT_EQ(Drawn(std::string("@ROWS@\n") + text + "\n@END@\n", Lifetime(), 1, &warnings),
              line + line);
    EXPECT_TRUE(warnings.empty()) << text << ": " << warnings[0];
  }
}

// An editor's blanks after a marker: the sysop meant the marker, and is
// told at its own line. Warnings come in the order of their lines.
TEST(Template, MarkersWithBlanksAfterThemAreTakenAndNamed) {
  // The second marker ends in a tab and a CR LF, so the blanks have to be told apart from the
  // line's end. The @FOO@ line before the markers shows that placeholder warnings and marker
  // warnings share one order.
  std::vector<std::string> warnings;
  EXPECT_EQ(Drawn("@FOO@\n@ROWS@ \n@POS@\n@END@\t\r\nF\n", Lifetime(), 1, &warnings),
            "@FOO@\r\n1\r\n2\r\nF\r\n");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "T/X.TPL:1: @FOO@: no such placeholder: written as it stands\n",
                          "T/X.TPL:2: @ROWS@: blanks after the marker: taken as the marker\n",
                          "T/X.TPL:4: @END@: blanks after the marker: taken as the marker\n"}));
  // A marker with blanks is still a marker: a second one is refused.
  Sysop_Template t;
  std::string error;
  // `warnings` still holds the three from above, so only the result and the error are checked from
  // here on.
  EXPECT_FALSE(
      Parse_Template("@ROWS@\n@ROWS@  \n@END@\n", "T/X.TPL", Uploaders, t, warnings, error));
  EXPECT_EQ(error, "T/X.TPL:2: a second @ROWS@: nothing written.\n");
}

// The board's name anywhere in a template of any table, in its width; with
// no --board it is empty, its width in blanks.
TEST(Template, BoardIsTheNameGiven) {
  // The name tried below has 13 characters: a width of 5 cuts it to "-=Nig" and 15 adds two
  // blanks. The template holds no value that only one kind of table has, so the same bytes are
  // expected of the cities and of the uploaders.
  const std::string bytes = "[@BOARD@][@BOARD:5@][@BOARD:15@]\n@ROWS@\n@POS@ @BOARD@\n@END@\n";
  for (size_t table : {0, 1}) {
    EXPECT_EQ(Drawn(bytes, Lifetime(), table, nullptr, "-=Night Owl=-"),
              "[-=Night Owl=-][-=Nig][-=Night Owl=-  ]\r\n1 -=Night Owl=-\r\n2 -=Night Owl=-\r\n");
    EXPECT_EQ(Drawn(bytes, Lifetime(), table), "[][     ][               ]\r\n1 \r\n2 \r\n");
  }
}

// A user's control bytes in a placeholder's value are '?', the template's
// own stay; a NUL still ends the text and a line feed ends its line.
TEST(Template, UsersControlBytesAreQuestionMarks) {
  Tops tops = Lifetime();
  // Seven control bytes in a row follow the two escape sequences, and each becomes one '?'. With
  // the '#' that makes 15 characters, so a width of 16 adds one blank: the replacement keeps the
  // length.
  std::strcpy(tops.tables[1].users[0].UserName, "\x1b[2J\x1b[H\x1a\r\b\x7f\t\x01\x1f#");
  // Copied by count because strcpy would stop at the NUL in the middle. The 10 bytes are the nine
  // written and the literal's own end. The sequence after the NUL must not show up in the drawn
  // name.
  std::memcpy(tops.tables[1].users[1].UserName, "AL\nX\0\x1b[2J", 10);
  std::strcpy(tops.tables[1].users[1].CityState, "\x1b[5m\x1a");
  // A CR in a user's text is a control byte like the others and becomes '?', unlike the line feed
  // above, which is kept and gets a CR of its own.
  std::strcpy(tops.tables[0].cities[0].city.CityState, "Lopi\r\x1b[H");
  EXPECT_EQ(Drawn("\x1b[1m\n@ROWS@\n\x1b[0m[@NAME:16@][@CITY@]\n@END@\n", tops, 1),
            "\x1b[1m\r\n\x1b[0m[?[2J?[H???????# ][Dunmore, PA]\r\n\x1b[0m[AL\r\nX            "
            "][?[5m?]\r\n");
  EXPECT_EQ(Drawn("@ROWS@\n[@CITY@]\n@END@\n", tops, 0), "[Lopi??[H]\r\n[Ashby Flats, OK]\r\n");
}

// The line an error names is that of the marker at fault: the second one when a marker is
// repeated, but the @ROWS@ itself when its @END@ is missing, as there is no later line to point
// at.
TEST(Template, MarkersOutOfPlaceAreRefused) {
  struct Case {
    const char* bytes;
    const char* error;
  } cases[] = {
      {"a\n@END@\n", "T/X.TPL:2: @END@ without @ROWS@ before it: nothing written.\n"},
      {"@ROWS@\nr\n", "T/X.TPL:1: @ROWS@ without @END@ after it: nothing written.\n"},
      {"@ROWS@\n@ROWS@\n@END@\n", "T/X.TPL:2: a second @ROWS@: nothing written.\n"},
      {"@ROWS@\n@END@\n@END@\n", "T/X.TPL:3: a second @END@: nothing written.\n"},
  };
  for (const Case& c : cases) {
    Sysop_Template t;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(Parse_Template(c.bytes, "T/X.TPL", Uploaders, t, warnings, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(Template, RowWiderThanTheLimitIsRefused) {
  Tops tops = Lifetime();
  // Codes and sequences take no column: 230 of the template's own and a
  // name of 25 fill 255; one more is refused.
  for (int own : {230, 231}) {
    std::string row = "\n@X1F\x1b[0m" + std::string(static_cast<size_t>(own), '-') + "@NAME:25@\n";
    Sysop_Template t;
    std::vector<std::string> warnings;
    std::string error, out;
    std::vector<Byte_Span> drawn;
    ASSERT_TRUE(
        Parse_Template("@ROWS@" + row + "@END@\n", "T/X.TPL", Uploaders, t, warnings, error));
    // Parsing succeeds for both widths: the limit is on the row as drawn, so it is Template_Table
    // that refuses.
    EXPECT_EQ(Template_Table(t, tops, tops.tables[1], "", out, drawn, error), own == 230) << own;
    if (own == 231) {
      EXPECT_EQ(error,
                "T/X.TPL:2: row 1 of the table would be 256 columns wide, over 255: nothing "
                "written.\n");
    }
  }
}

// A table's bytes up to 1 MiB are drawn, whatever the bulletin held before
// it; one row more is refused. Each row here is 65,536 bytes, its colour
// codes taking no column.
TEST(Template, TableOfMoreThanOneMebibyteIsRefused) {
  Tops tops = Lifetime();
  Table_Rows& uploaders = tops.tables[1];
  std::string row;
  // 16,383 codes of 4 bytes are 65,532; "ab" and the CR LF make it 65,536. Sixteen such rows are
  // exactly 1 MiB, and the seventeenth goes over. Only two columns show, so the limit on a row's
  // width stays out of play.
  for (int k = 0; k < 16383; ++k) row += "@X1F";
  Sysop_Template t;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(Parse_Template(row + "ab\n", "T/X.TPL", Uploaders, t, warnings, error));
  // The order matters: the error checked after the loop is the one left by the last pass, so the
  // refused size must come last.
  for (size_t rows : {16, 17}) {
    uploaders.users.assign(rows, uploaders.users[0]);
    std::string out = "the bulletin so far";
    std::vector<Byte_Span> drawn;
    EXPECT_EQ(Template_Table(t, tops, uploaders, "", out, drawn, error), rows == 16) << rows;
    if (rows == 16) {
      // The 19 bytes are the text `out` held before the call. They stay in front of the table and
      // do not count towards its limit.
      EXPECT_EQ(out.size(), 19u + 1024 * 1024);
    }
  }
  EXPECT_EQ(error, "Cannot read the template T/X.TPL: a table of more than 1 MiB!\n");
}

// The ANSI screen keeps the template's own control bytes and turns a
// user's into '?', as for the built-in tables.
TEST(Template, AnsiScreenKeepsTheTemplatesEscapesOnly) {
  Tops tops = Lifetime();
  std::strcpy(tops.tables[1].users[1].UserName, "B\x1b[2J");
  Sysop_Template t;
  std::vector<std::string> warnings;
  // The ESC placed in `out` before the table is drawn is not the template's, so the screen is
  // expected to show it as '?'. This tells the bytes covered by `drawn` from the rest of the
  // bulletin.
  std::string error, out = "H\x1b";
  std::vector<Byte_Span> drawn;
  ASSERT_TRUE(Parse_Template("\x1b[1m@X1F@NAME@\n", "T/X.TPL", Uploaders, t, warnings, error));
  ASSERT_TRUE(Template_Table(t, tops, tops.tables[1], "", out, drawn, error));
  // The template's own "\x1b[1m" stays as it is and @X1F becomes a colour sequence, in both rows.
  // The user's ESC in the second name is '?', which leaves "[2J" as plain text.
  EXPECT_EQ(Ansi_Screen(out, drawn).bytes,
            "H?\x1b[1m\x1b[0;1;37;44mWANDA QUILLFEATHER\r\n"
            "\x1b[1m\x1b[0;1;37;44mB?[2J\x1b[0m\r\n");
}

// CHART.TPL's head and foot, parted by @CHART@, each as the sysop wrote
// it: the head's pieces, then the foot's, as bytes or placeholders.
std::string Chart_Sections(const Sysop_Template& t) {
  std::string out;
  // A bar goes before each section, so an empty one can still be seen: a head alone ends in "|".
  // Widths and the row are not shown, so a test on either needs another check.
  for (const auto* section : {&t.head, &t.foot}) {
    out += "|";
    for (const Template_Piece& p : *section)
      out += p.placeholder < 0 ? p.text : std::string("<") + Placeholders[p.placeholder].name + ">";
  }
  return out;
}

// The charts know fewer words than the tables. @SIZE@ and @NAME@ exist but have no value there,
// while @ROWS@ and @END@ are plain unknown words, so the two groups get different warnings.
TEST(ChartTemplate, ChartMarkerPartsHeadFromFoot) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* sections;
    std::vector<std::string> warnings;
  } cases[] = {
      {"head and foot",
       "@TITLE@ @DATE@\n@CHART@\n@PERIOD@ @BOARD@\n",
       "|<TITLE> <DATE>\r\n|<PERIOD> <BOARD>\r\n",
       {}},
      {"no marker: a head alone", "H @TITLE@", "|H <TITLE>\r\n|", {}},
      {"blanks after the marker",
       "H\n@CHART@ \t\nF",
       "|H\r\n|F\r\n",
       {"T/CHART.TPL:2: @CHART@: blanks after the marker: taken as the marker\n"}},
      {"a table's values and markers are the chart's no values",
       "@SIZE@\n@ROWS@\n@CHART@\n@NAME:25@ @END@ @chart@\n",
       "|@SIZE@\r\n@ROWS@\r\n|@NAME:25@ @END@ @chart@\r\n",
       {"T/CHART.TPL:1: @SIZE@: the chart has no such value: written as it stands\n",
        "T/CHART.TPL:2: @ROWS@: no such placeholder: written as it stands\n",
        "T/CHART.TPL:4: @NAME:25@: the chart has no such value: written as it stands\n",
        "T/CHART.TPL:4: @END@: no such placeholder: written as it stands\n",
        "T/CHART.TPL:4: @chart@: no such placeholder: written as it stands\n"}},
      {"the marker inside a line",
       "a @CHART@\n",
       "|a @CHART@\r\n|",
       {"T/CHART.TPL:1: @CHART@: a marker only on a line of its own, from its first column: "
        "written as it stands\n"}},
  };
  for (const Case& c : cases) {
    Sysop_Template t;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(Parse_Chart_Template(c.bytes, "T/CHART.TPL", t, warnings, error)) << c.what;
    EXPECT_EQ(Chart_Sections(t), c.sections) << c.what;
    // The whole list is compared, so an extra warning or one out of order fails as well.
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
  // A table's template takes @CHART@ for no placeholder.
  Sysop_Template t;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(Parse_Template("@CHART@\n", "T/X.TPL", Uploaders, t, warnings, error));
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "T/X.TPL:1: @CHART@: no such placeholder: written as it stands\n"});
  // Reuses `t` and `warnings` from the parse above; only the result and the error count here.
  EXPECT_FALSE(Parse_Chart_Template("@CHART@\nx\n@CHART@\n", "T/CHART.TPL", t, warnings, error));
  EXPECT_EQ(error, "T/CHART.TPL:3: a second @CHART@: nothing written.\n");
}

// CHART.TPL is read as a table's template is: by its name in any letter
// case, and only from a regular file of this account with one name.
TEST(ChartTemplate, ReadByTheTemplatesRules) {
  Test_Dir dir = Make_Test_Dir();
  std::string t = In(dir, "t"), chart_file = t + "/CHART.TPL";
  struct Case {
    const char* what;
    // Puts the case's file in place, called once the directory has been emptied. An ASSERT inside
    // leaves only this function, so the checks after it still run.
    std::function<void()> make;
    bool found;
    std::string error;
  } cases[] = {
      {"not there, beside a table's", [&] { Write_File(t + "/CITIES.TPL", "@CITY@\n"); }, false,
       ""},
      {"in other letter case", [&] { Write_File(t + "/Chart.Tpl", "@TITLE@\n"); }, true, ""},
      {"over 64 KiB", [&] { Write_File(chart_file, std::string(64 * 1024 + 1, 'x')); }, false,
       "The template " + chart_file + " is over 64 KiB: nothing written.\n"},
      {"a second name of a file",
       [&] {
         Write_File(In(dir, "secret"), "root's own\n");
         // A hard link gives one file two names. The other name lies outside `t`, so emptying the
         // templates directory does not remove it.
         ASSERT_EQ(link(In(dir, "secret").c_str(), chart_file.c_str()), 0);
       },
       false, Cannot_Read_Template(chart_file, "it has another name as well")},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(chart_file.c_str(), 0600), 0); }, false,
       Cannot_Read_Template(chart_file, "it is no regular file")},
      // Made only by root; another account's run reads its own.
      {"another account's",
       [&] {
         Write_File(chart_file, "@TITLE@\n");
         // Giving a file to another account takes root. For an ordinary account the file stays its
         // own, so `found` and `error` are chosen by the same test and the case then expects a
         // normal read.
         if (geteuid() == 0) {
           ASSERT_EQ(chown(chart_file.c_str(), 12345, 12345), 0);
         }
       },
       geteuid() != 0,
       geteuid() == 0 ? Cannot_Read_Template(chart_file, "it belongs to another account") : ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from an empty directory, or the file, link or FIFO of the case before would still
    // hold the name that the next one needs.
    std::filesystem::remove_all(t);
    std::filesystem::create_directories(t);
    c.make();
    std::vector<Sysop_Template> tables;
    Sysop_Template chart;
    std::vector<std::string> warnings;
    std::string error;
    // True is expected exactly when the case names no error, so the result and the message cannot
    // disagree unnoticed.
    EXPECT_EQ(Read_Templates(t, tables, &chart, warnings, error), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(chart.found, c.found);
    // Holds for the first case too: its CITIES.TPL is a template, so the warning about a directory
    // without any is not due.
    EXPECT_TRUE(warnings.empty());
  }
  // Alone in the directory, it is one of the templates.
  std::filesystem::remove_all(t);
  std::filesystem::create_directories(t);
  Write_File(chart_file, "@TITLE@\n");
  std::vector<Sysop_Template> tables;
  Sysop_Template chart;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(Read_Templates(t, tables, &chart, warnings, error)) << error;
  EXPECT_TRUE(chart.found);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  // Leaves the directory there but empty, which is a warning and not an error: the read still
  // succeeds. A directory that does not exist, tried last, is refused.
  std::filesystem::remove(chart_file);
  EXPECT_TRUE(Read_Templates(t, tables, &chart, warnings, error)) << error;
  EXPECT_EQ(warnings,
            std::vector<std::string>{t + ": none of CITIES.TPL, UPLOADS.TPL, DOWNLOAD.TPL, "
                                         "CALLERS.TPL, CHART.TPL is there: every table "
                                         "keeps its own frame\n"});
  warnings.clear();
  EXPECT_FALSE(Read_Templates(In(dir, "none"), tables, &chart, warnings, error));
  EXPECT_EQ(error, "Cannot open the templates directory " + In(dir, "none") + "!\n");
  Remove_Test_Dir(dir);
}

}  // namespace
