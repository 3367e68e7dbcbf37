// The tables drawn from the sysop's template files (--templates DIR): the
// bulletins as the board shows them, the warnings, and the refusals that
// leave every bulletin as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board.h"
#include "bulletin_view.h"
#include "cp437.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

// GoogleTest makes a new fixture object for each test, so no test sees another's files, and the
// destructor clears the directory after a failed ASSERT as well.
struct Templates : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~Templates() override { Remove_Test_Dir(dir); }
  // Writes the configuration alone: a test that calls this instead of Board has to write USERS
  // itself before a run.
  void Config(const std::string& mode) {
    Write_File(In(dir, "QUINTARO.CFG"), Config_Text_Of({{Mode_Line, mode}}));
  }
  void Board(const std::string& mode) { ASSERT_TRUE(Put_Board(dir, {{Mode_Line, mode}}, 300)); }
  // Makes the parent directories first, so the first call creates t, and a name such as
  // "CITIES.TPL/x" turns CITIES.TPL itself into a directory, which one of the refusals relies on.
  void Template(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(In(dir, "t/" + name)).parent_path());
    Write_File(In(dir, "t/" + name), bytes);
  }
  // A file that is not there reads as "<missing>", which the tests compare with to show that a run
  // created no bulletin.
  std::string File(const std::string& name) { return Read_File(In(dir, name)); }
};

// The cities table's own frame, written as a template with the default
// colours, draws the same bytes as the frame itself.
TEST_F(Templates, TheBuiltInCitiesFrameAsATemplateGivesTheSameBulletins) {
  // s colours the margins outside the frame, b its border, t the title and headings, and d the
  // data rows.
  const std::string s = "@X1F", b = "@X17", t = "@X15", d = "@X1C";
  const std::string left = s + "           " + b, right = s + "             ";
  // The widths have to add up for the bytes to match: 11 columns of margin, 55 of frame and 13 of
  // margin make 79. Inside the border, 25 + 9 + 9 + 7 and three dividers make 53. @CALLERS:6@
  // fills its 9 with one blank before it and two after.
  std::string frame =
      left + "╔═════════════════════════════════════════════════════╗" + right + "\n" + left + "║" +
      t + "           Top @SIZE:2@ Cities - Sorted by Calls           " + b + "║" + right + "\n" +
      left + "╟─────────────────────────┬─────────┬─────────┬───────╢" + right + "\n" + left + "║" +
      t + "       City, State       " + b + "│" + t + "# Callers" + b + "│" + t + " # Calls " + b +
      "│" + t + "Percent" + b + "║" + right + "\n" + left +
      "╟─────────────────────────┼─────────┼─────────┼───────╢" + right + "\n@ROWS@\n" + left +
      "║" + d + "@CITY:25@" + b + "│" + d + " @CALLERS:6@  " + b + "│" + d + " @CALLS:6@  " + b +
      "│" + d + " @PERCENT:5@ " + b + "║" + right + "\n@END@\n" + left +
      "╚═════════════════════════╧═════════╧═════════╧═══════╝" + right + "\n\n";
  // Both modes, and a board of one city: its share of 100.00 widens the
  // frame's row as the template's.
  for (const char* mode : {"TOGETHER", "SEPARATE", "one city"}) {
    SCOPED_TRACE(mode);
    if (mode[0] == 'o') {
      // Both users live in one city, so it has 5 + 9 = 14 of 14 calls. The share "100.00" is six
      // characters in a field of five, @PERCENT:5@, and pushes the border after it one column to
      // the right.
      Config("SEPARATE");
      ASSERT_TRUE(Write_Users_File(
          In(dir, "USERS"), {User_Record(Fixture_User{"ANN OAKES", "Lopi, PE", "122326", 10, 5}),
                             User_Record(Fixture_User{"BO TULL", "Lopi, PE", "122226", 20, 9})}));
    } else {
      Board(mode);
    }
    // The reference run, without --templates, draws the built-in frame. Its bulletins must be read
    // into own before the second run, which writes the same names. A template left in t by the
    // previous round plays no part here.
    ASSERT_EQ(Run_Program(dir).status, 0);
    std::vector<std::string> names = {"TOP1", "TOP2", "TOP3", "TOP4"};
    // TOGETHER puts all the tables into TOP1, so there is one file to compare instead of four.
    if (mode[0] == 'T') names.resize(1);
    std::vector<std::string> own;
    for (const std::string& n : names) own.push_back(File(n));
    // LF line ends in the file: the bulletin's are CR LF all the same.
    Template("CITIES.TPL", Utf8_To_Cp437(frame));
    Program_Result r = Run_With(dir, {"--templates", "t"});
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(r.errors, "");
    for (size_t k = 0; k < names.size(); ++k) EXPECT_EQ(File(names[k]), own[k]) << names[k];
    if (mode[0] == 'o') {
      // Makes sure that the wide share really occurred; otherwise the comparison above could pass
      // without having tried it.
      EXPECT_NE(own[0].find(" 100.00 "), std::string::npos);
    }
  }
}

// One cell of the screen: its character and colour.
struct Run_Of_Cells {
  // Holds for all the characters of text: background in the high four bits, foreground in the low
  // four, so 0x1F is the colour that @X1F sets.
  uint8_t attribute;
  std::string text;  // UTF-8
};

// Repeats a whole UTF-8 sequence. std::string(n, c) repeats a single byte, and a character such as
// ─ has three.
std::string Times(const char* utf8, size_t n) {
  std::string out;
  for (size_t k = 0; k < n; ++k) out += utf8;
  return out;
}

// Counts bytes, so the text must be ASCII for width to mean columns. It must also be no longer
// than width, because the subtraction is unsigned and would wrap round to a huge count.
std::string Padded(std::string text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// tm_mon counts from 0 and tm_year from 1900: 11, 26 and 126 give "12/26/2026". The result is ten
// characters long, which the title line's padding counts on.
std::string Mm_Dd_Yyyy() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

// The sample templates on a board of two, as the preview shows them: every
// line and every cell's colour.
TEST_F(Templates, TheExampleTemplatesShowThisScreen) {
  Config("TOGETHER");
  ASSERT_TRUE(
      Write_Users_File(In(dir, "USERS"),
                       {User_Record(Fixture_User{"ANN OAKES", "Lopi, PE", "122326", 10, 5, 3, 7}),
                        User_Record(Fixture_User{"BO TULL", "Harka, TB", "122226", 20, 9, 1, 2})}));
  // Run again when the date changed during the run (around midnight).
  Program_Result r;
  std::string today, date;
  do {
    // Read before date and before the run, so a midnight at any point up to the check in the
    // loop's condition shows as a difference and both texts are taken afresh.
    today = Today_Text();
    date = Mm_Dd_Yyyy();
    r = Run_With(dir, {"--templates", std::string(SOURCE_DIR) + "/examples/templates"});
  } while (Today_Text() != today);
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_EQ(r.errors, "");
  // Band's foreground, 1, is the background of Title and Date. The half blocks above and below the
  // title therefore extend its bar by half a row each way.
  const uint8_t Band = 0x01, Title = 0x1F, Date = 0x1B, Heading = 0x07, Rule = 0x08, Pos = 0x0F,
                Key = 0x0B, Other = 0x07, Count = 0x0E, Move = 0x0A, City = 0x03;
  std::string dated = "Bulletins for " + today;
  std::vector<std::vector<Run_Of_Cells>> screen = {
      {{0x1F, Times(" ", 28) + dated + Times(" ", 28)}},
      {{0x1F, Times(" ", 26) + "Generated by QUINTARO v" QUINTARO_VERSION + Times(" ", 27)}},
      {{0x1F, Times(" ", 79)}},
  };
  // Appends the five lines that open a table: band, title, band, heading and rule. The title line
  // is 2 + 55 + 1 columns in one colour and 10 + 11 in the other, 79 in all. The closing rule and
  // the blank line are left to the code below, since the last table has no blank line after it.
  auto head = [&](const std::string& title, const std::string& heading) {
    screen.push_back({{Band, Times("▄", 79)}});
    screen.push_back({{Title, "  " + Padded(title, 55) + " "}, {Date, date + Times(" ", 11)}});
    screen.push_back({{Band, Times("▀", 79)}});
    screen.push_back({{Heading, heading}});
    screen.push_back({{Rule, "  " + Times("─", 75)}});
  };
  // pos and count come already right-aligned, 3 and 7 characters wide, as only name and city are
  // padded here. The four blanks at the end still matter, because their colour is compared too.
  auto user = [&](const char* pos, const char* name, const char* city, const char* count) {
    screen.push_back({{Pos, std::string("  ") + pos + ". "},
                      {Key, Padded(name, 25) + " "},
                      {City, Padded(city, 24) + " "},
                      {Count, std::string(count) + " "},
                      {Move, "    "}});
  };
  head("Top 20 Cities - Sorted by Calls",
       "    #  City, State                   Callers     Calls  Percent");
  // Harka comes first with BO's 9 of the 14 calls, although ANN's record is written first: 9 / 14
  // is 64.29 percent and 5 / 14 is 35.71.
  screen.push_back({{Pos, "    1. "},
                    {Key, Padded("Harka, TB", 25) + " "},
                    {Other, "        1         9 "},
                    {Count, "   64.29 "},
                    {Move, "    "}});
  screen.push_back({{Pos, "    2. "},
                    {Key, Padded("Lopi, PE", 25) + " "},
                    {Other, "        1         5 "},
                    {Count, "   35.71 "},
                    {Move, "    "}});
  const char* users_heading = "    #  User                      City, State                ";
  for (const char* table : {"Uploaders", "Downloaders"}) {
    // This rule closes the table before, and the empty line parts it from the next one.
    screen.push_back({{Rule, "  " + Times("─", 75)}});
    screen.push_back({});
    head(std::string("Top 10 ") + table + " - Sorted by Files",
         users_heading + std::string("  Files"));
    // Picks the expected counts from the fixture records: uploads are 3 and 1, downloads 7 and 2.
    // ANN leads both tables, while the callers' table further down has BO first with 9 calls
    // against 5.
    bool up = table[0] == 'U';
    user("  1", "ANN OAKES", "Lopi, PE", up ? "      3" : "      7");
    user("  2", "BO TULL", "Harka, TB", up ? "      1" : "      2");
  }
  screen.push_back({{Rule, "  " + Times("─", 75)}});
  screen.push_back({});
  head("Top 10 Callers", users_heading + std::string("  Calls"));
  user("  1", "BO TULL", "Harka, TB", "      9");
  user("  2", "ANN OAKES", "Lopi, PE", "      5");
  screen.push_back({{Rule, "  " + Times("─", 75)}});

  std::vector<View_Line> shown = Parse_Bulletin(File("TOP1"));
  // An ASSERT, because the loop indexes shown by the lines of screen and would read past its end
  // if it were shorter. The check of each line's width guards the columns in the same way.
  ASSERT_EQ(shown.size(), screen.size());
  for (size_t line = 0; line < screen.size(); ++line) {
    View_Line want;
    // Each CP437 byte becomes one cell. The cast to unsigned char is needed for the table index: ─
    // is 0xC4, which would be negative where char is signed. The comparison below uses just the
    // byte and the attribute.
    for (const Run_Of_Cells& run : screen[line])
      for (char c : Utf8_To_Cp437(run.text))
        want.push_back(View_Cell{Cp437_To_Unicode[static_cast<unsigned char>(c)], run.attribute,
                                 false, static_cast<uint8_t>(c)});
    ASSERT_EQ(shown[line].size(), want.size()) << "line " << line + 1;
    for (size_t c = 0; c < want.size(); ++c) {
      EXPECT_EQ(shown[line][c].byte, want[c].byte) << "line " << line + 1 << " column " << c + 1;
      EXPECT_EQ(shown[line][c].attribute, want[c].attribute)
          << "line " << line + 1 << " column " << c + 1;
    }
  }
}

TEST_F(Templates, WarningsNameTheFileAndLineAndTheRunGoesOn) {
  Board("SEPARATE");
  // Two kinds of mistake: @CALLS@ is a value of other tables but not of this one, and @CLS@ is a
  // value of none. The lower-case file name is found as well and is reported as it is spelt on
  // disk.
  Template("uploads.tpl", "@TITLE@ @CALLS@\n@ROWS@\n@NAME@ @COUNT@ @CLS@\n@END@\n");
  Program_Result r = Run_With(dir, {"--templates", "t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors,
            "t/uploads.tpl:1: @CALLS@: the uploaders table has no such value: written as it "
            "stands\n"
            "t/uploads.tpl:3: @CLS@: no such placeholder: written as it stands\n");
  std::vector<std::string> lines = Crlf_Lines(File("TOP2"));
  // Three lines stand above the table, then comes the template's one head line, then ten rows.
  // That makes lines[3] the head and lines[4] the first row.
  ASSERT_EQ(lines.size(), 3u + 1 + 10);
  EXPECT_EQ(lines[3], "Top 10 Uploaders - Sorted by Files @CALLS@");
  EXPECT_TRUE(lines[4].ends_with(" @CLS@"));
  // A check names them too, and says a run would complete with warnings.
  r = Run_With(dir, {"--check", "--templates", "t"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find("t/uploads.tpl:3: @CLS@"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\nDrawn from:  t/uploads.tpl\n"), std::string::npos) << r.output;

  std::filesystem::remove_all(In(dir, "t"));
  // An empty directory gives a warning and the run completes. With no directory at all the run is
  // refused, as RefusedTemplatesWriteNothing checks, so t has to be made again here.
  std::filesystem::create_directories(In(dir, "t"));
  r = Run_With(dir, {"--templates", "t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors,
            "t: none of CITIES.TPL, UPLOADS.TPL, DOWNLOAD.TPL, CALLERS.TPL is there: every "
            "table keeps its own frame\n");
}

// With --strict the templates' warnings stop the run as the configuration's
// do: the warnings, the stop, and every bulletin as it was. Without it the
// run goes on; a marker with a blank after it is the marker.
TEST_F(Templates, StrictStopsOnTheTemplatesWarnings) {
  Board("SEPARATE");
  const char* names[] = {"TOP1", "TOP2", "TOP3", "TOP4"};
  struct Case {
    const char* what;
    // An empty file name means that no template is written, which leaves t empty.
    std::string file, bytes;
    std::string warning;
  } cases[] = {
      {"a misspelt placeholder", "CALLERS.TPL", "@ROWS@\n@NMAE:24@\n@END@\n",
       "t/CALLERS.TPL:2: @NMAE:24@: no such placeholder: written as it stands\n"},
      {"an editor's blank after a marker", "CALLERS.TPL", "H\n@ROWS@ \n@NAME@\n@END@\n",
       "t/CALLERS.TPL:2: @ROWS@: blanks after the marker: taken as the marker\n"},
      {"no template in the directory", "", "",
       "t: none of CITIES.TPL, UPLOADS.TPL, DOWNLOAD.TPL, CALLERS.TPL is there: every table "
       "keeps its own frame\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because the second run of the case before, the one without
    // --strict, has replaced the bulletins.
    for (const char* n : names) Write_File(In(dir, n), std::string("last night's ") + n);
    std::filesystem::remove_all(In(dir, "t"));
    std::filesystem::create_directories(In(dir, "t"));
    if (!c.file.empty()) Template(c.file, c.bytes);
    Program_Result r = Run_With(dir, {"--strict", "--templates", "t"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, c.warning);
    EXPECT_TRUE(r.output.ends_with("\nThe templates have mistakes: nothing written.\n"))
        << r.output;
    for (const char* n : names) EXPECT_EQ(File(n), std::string("last night's ") + n);
    // The same template without --strict: the same warnings word for word, but status 0, so the
    // option changes what follows from a warning and not what is found.
    r = Run_With(dir, {"--templates", "t"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.errors, c.warning);
  }
  // The marker with a blank after it: the head, then a row per caller.
  Template("CALLERS.TPL", "H\n@ROWS@ \n@NAME@\n@END@\n");
  // The last case left t empty, so CALLERS.TPL is the sole template here and the other three
  // tables keep their own frames.
  Program_Result r = Run_With(dir, {"--templates", "t"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> lines = Crlf_Lines(File("TOP4"));
  ASSERT_EQ(lines.size(), 3u + 1 + 10);
  EXPECT_EQ(lines[3], "H");
  // No @ in the first row shows that @NAME@ was filled in and that the marker line itself was not
  // written out.
  EXPECT_EQ(lines[4].find('@'), std::string::npos) << lines[4];
}

// @BOARD@ is the --board name; without it, nothing.
TEST_F(Templates, BoardIsTheNameGiven) {
  Board("SEPARATE");
  Template("CITIES.TPL", "[@BOARD@][@BOARD:4@]\n@ROWS@\n@END@\n");
  for (const char* board : {"-=Night Owl=-", ""}) {
    std::vector<std::string> arguments = {"--templates", "t"};
    // For the empty name the option is left out altogether, not passed with an empty value.
    if (*board) arguments.insert(arguments.end(), {"--board", board});
    Program_Result r = Run_With(dir, arguments);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    std::vector<std::string> lines = Crlf_Lines(File("TOP1"));
    // Nothing stands between @ROWS@ and @END@, so the cities add no lines: three above the table
    // and the head make four.
    ASSERT_EQ(lines.size(), 4u);
    // A width cuts as well as pads: @BOARD:4@ keeps "-=Ni" of the name, and gives four blanks when
    // there is none.
    EXPECT_EQ(lines[3], *board ? "[-=Night Owl=-][-=Ni]" : "[][    ]");
  }
}

// Each refusal stops the run before any bulletin is replaced.
TEST_F(Templates, RefusedTemplatesWriteNothing) {
  Board("SEPARATE");
  const char* names[] = {"TOP1", "TOP2", "TOP3", "TOP4"};
  // Once is enough here, unlike in the strict test: no case may replace a bulletin, so the same
  // texts must last through all of them.
  for (const char* n : names) Write_File(In(dir, n), std::string("last night's ") + n);
  struct Case {
    const char* what;
    // The sizes sit just past the limits they try. 64 * 1024 + 1 is one byte too many. The wide
    // row is 240 dashes and 25 columns of name, 265, as @X1F takes none. The big table's template
    // has some 60,000 bytes and so passes the 64 KiB check, but twenty rows of it make about
    // 1,200,000 bytes, more than the 1,048,576 of 1 MiB.
    std::string file, bytes;
    std::string message;
  } cases[] = {
      {"over 64 KiB", "CALLERS.TPL", std::string(64 * 1024 + 1, 'x'),
       "The template t/CALLERS.TPL is over 64 KiB: nothing written.\n"},
      {"a row wider than 255 columns", "UPLOADS.TPL",
       "@ROWS@\n@X1F" + std::string(240, '-') + "@NAME:25@\n@END@\n",
       "t/UPLOADS.TPL:2: row 1 of the table would be 265 columns wide, over 255: nothing "
       "written.\n"},
      {"sections that cannot be told", "DOWNLOAD.TPL", "@ROWS@\n@NAME@\n",
       "t/DOWNLOAD.TPL:1: @ROWS@ without @END@ after it: nothing written.\n"},
      {"no directory", "", "", "Cannot open the templates directory t!\n"},
      {"a directory in a template's place", "CITIES.TPL/x", "",
       "Cannot read the template t/CITIES.TPL: it is no regular file!\n"},
      // Twenty cities' rows of 60,000 bytes, codes that take no column.
      {"a table of more than 1 MiB", "CITIES.TPL", Times("@X1F", 15000) + "@CITY@\n",
       "Cannot read the template t/CITIES.TPL: a table of more than 1 MiB!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Not created again here, so the case with an empty file name runs with no directory at all;
    // Template makes it for the others.
    std::filesystem::remove_all(In(dir, "t"));
    if (!c.file.empty()) Template(c.file, c.bytes);
    Program_Result r = Run_With(dir, {"--templates", "t"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.ends_with(c.message)) << r.output;
    for (const char* n : names) EXPECT_EQ(File(n), std::string("last night's ") + n);
  }
}

// The event often runs as root: a template reached through another
// account's link is not read, the templates directory's owner's included
// (its target's bytes would reach every caller); nor can a file of the run
// take a template's place.
TEST_F(Templates, OnlyTheRunningAccountsLinksLeadToATemplate) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make another account's link";
  Board("TOGETHER");
  Write_File(In(dir, "secret"), "root's own\n");
  chmod(In(dir, "secret").c_str(), 0600);
  struct Case {
    const char* what;
    mode_t mode;
    // 12345 is just an id other than root's 0. chown takes numbers, so no such account has to
    // exist.
    uid_t directory, link;
  } cases[] = {
      {"a link of another account in a sticky directory", 01777, 0, 12345},
      {"the directory owner's link", 0755, 12345, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(In(dir, "t"));
    std::filesystem::create_directories(In(dir, "t"));
    // Set by chmod, because the mode that create_directories gives is subject to the umask.
    chmod(In(dir, "t").c_str(), c.mode);
    ASSERT_EQ(chown(In(dir, "t").c_str(), c.directory, c.directory), 0);
    ASSERT_EQ(symlink(In(dir, "secret").c_str(), In(dir, "t/CITIES.TPL").c_str()), 0);
    // lchown changes the owner of the link itself. chown would follow it and give the secret file
    // away instead.
    ASSERT_EQ(lchown(In(dir, "t/CITIES.TPL").c_str(), c.link, c.link), 0);
    Program_Result r = Run_With(dir, {"--templates", "t"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.output.ends_with("Cannot read the template t/CITIES.TPL: a link on its way is "
                           "another account's, or leads nowhere!\n"))
        << r.output;
    // No run has succeeded in this directory yet, so a refusal must leave TOP1 absent and not
    // merely unchanged.
    EXPECT_EQ(File("TOP1"), "<missing>");
  }
  // The running account's own link is followed.
  ASSERT_EQ(lchown(In(dir, "t/CITIES.TPL").c_str(), 0, 0), 0);
  // t still belongs to 12345 from the last case; what changed is the link's owner. The target has
  // no markers, so its line is taken as a row and comes out with CR LF.
  Program_Result r = Run_With(dir, {"--templates", "t"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(File("TOP1").find("root's own\r\n"), std::string::npos);
}

// Nor is a file another account may have put there: one of another
// account's, a second name of a file only root may read, or anything but a
// regular file.
TEST_F(Templates, OnlyAFileOfTheRunningAccountWithOneNameIsATemplate) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make another account's file";
  Board("TOGETHER");
  Write_File(In(dir, "secret"), "root's own\n");
  chmod(In(dir, "secret").c_str(), 0600);
  std::string t = In(dir, "t/CITIES.TPL");
  struct Case {
    const char* what;
    // Returns void, as the ASSERT macros require, and is called in the loop once t has been
    // emptied and made again.
    std::function<void()> make;
    // The end of the expected message, so a case passes only when it is refused for its own
    // reason. The hard link, for one, shares owner and mode with root's file, and its count of
    // names is what tells it apart.
    const char* why;
  } cases[] = {
      {"another account's",
       [&] {
         Template("CITIES.TPL", "@CITY@\n");
         ASSERT_EQ(chown(t.c_str(), 12345, 12345), 0);
       },
       "it belongs to another account"},
      {"a second name of root's file",
       [&] { ASSERT_EQ(link(In(dir, "secret").c_str(), t.c_str()), 0); },
       "it has another name as well"},
      {"the running account's link to another account's file",
       [&] {
         // The link is root's own and would be followed; it is the owner of the file it leads to
         // that counts here.
         Write_File(In(dir, "theirs"), "@CITY@\n");
         ASSERT_EQ(chown(In(dir, "theirs").c_str(), 12345, 12345), 0);
         ASSERT_EQ(symlink(In(dir, "theirs").c_str(), t.c_str()), 0);
       },
       "it belongs to another account"},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); }, "it is no regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(In(dir, "t"));
    std::filesystem::create_directories(In(dir, "t"));
    c.make();
    // An ordinary open of a FIFO for reading waits until there is a writer, and here there is
    // none, so the last case also shows that the run comes to an end.
    Program_Result r = Run_With(dir, {"--templates", "t"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.output.ends_with(std::string("Cannot read the template t/CITIES.TPL: ") + c.why + "!\n"))
        << r.output;
    EXPECT_EQ(File("TOP1"), "<missing>");
  }
}

TEST_F(Templates, NoFileOfTheRunTakesATemplatesPlace) {
  Board("SEPARATE");
  Template("CITIES.TPL", "@POS@\n");
  // The second spelling matters where file names are case-sensitive: t/cities.tpl would be a new
  // file there, but template names are matched in either case, so a later run could take the page
  // for a template.
  for (const char* name : {"t/CITIES.TPL", "t/cities.tpl"}) {
    Program_Result r = Run_With(dir, {"--templates", "t", "--html", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.ends_with(std::string("Cannot create ") + name + "!\n")) << r.output;
    // The refusal has to come before the file is opened for writing, or the template would already
    // be emptied.
    EXPECT_EQ(File("t/CITIES.TPL"), "@POS@\n");
  }
}

// The ANSI screen beside a bulletin keeps the template's escape sequences.
TEST_F(Templates, AnsiScreensKeepTheTemplatesSequences) {
  Board("SEPARATE");
  Template("CALLERS.TPL", "\x1b[2J@X0E@TITLE@\n@ROWS@\n\x1b[1m@NAME@\n@END@\n");
  Program_Result r = Run_With(dir, {"--templates", "t", "--ansi"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The bulletin keeps @X0E as a code, while the screen turns it into a sequence: 0 resets, 1 is
  // bright, 33 yellow and 40 a black background, which is colour 14 on 0. The template's own
  // sequences pass through unchanged in both.
  std::string bulletin = File("TOP4"), screen = File("TOP4.ANS");
  EXPECT_NE(bulletin.find("\x1b[2J@X0ETop 10 Callers\r\n\x1b[1m"), std::string::npos);
  EXPECT_NE(screen.find("\x1b[2J\x1b[0;1;33;40mTop 10 Callers\r\n\x1b[1m"), std::string::npos);
}

}  // namespace
