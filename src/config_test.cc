/*
 * Checks how the bytes of QUINTARO.CFG become settings, mostly by parsing a whole text and
 * comparing the fields. Parsed gives each test a Config of its own, Lines builds texts with plain
 * line ends, and Entry gives an excluded name the padded form in which it is stored. Much of it
 * pins down what happens when a line is too long, too short or missing, since the settings after
 * it depend on that. The last two tests call the size conversion and the name clean-up directly.
 */
#include "config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "config_check.h"

namespace {

Config Parsed(const std::string& text) {
  Config c;
  Parse_Config(text, c);
  return c;
}

// Names are stored as 24 characters filled up with blanks, so Entry("") is 24 blanks, not an empty
// string. `shown` may have at most 24 characters: beyond that the unsigned subtraction wraps to a
// huge count.
std::string Entry(const std::string& shown) {
  return shown + std::string(24 - shown.size(), ' ');
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\n";
  return text;
}

// Read back by the reader as the sysop's own file would be: every setting
// on its own line (the two words of a colour pair on one), each read to its
// line's end, with nothing to warn about.
TEST(Config, DefaultFileIsThirteenCrLfLines) {
  std::string text = Default_Config_Text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    EXPECT_EQ(text[at - 1], '\r') << at;
  Config c = Parsed(text);
  const int lines[Setting_Count] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12, 12, 13, 13};
  for (int k = 0; k < Setting_Count; ++k) {
    EXPECT_EQ(c.reads[k].line, lines[k]) << k;
    EXPECT_FALSE(c.reads[k].cut) << k;
  }
  EXPECT_TRUE(Config_Warnings(c).empty());
}

TEST(Config, DefaultFileReadsBackAsTheDefaults) {
  Config c = Parsed(Default_Config_Text);
  EXPECT_EQ(c.inputfilename, "USERS");
  // The names come back padded because what follows them, the line end included, has been turned
  // into blanks.
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(c.Exclude_Names[k], Entry("USER" + std::to_string(k + 1))) << k;
  EXPECT_EQ(c.TopCitiesSize, 20);
  EXPECT_EQ(c.TopUsersSize, 10);
  EXPECT_EQ(c.format, "TOGETHER");
  EXPECT_EQ(c.screen_str, "BLUE");
  EXPECT_EQ(c.borderbg_str, "BLUE");
  EXPECT_EQ(c.borderfg_str, "WHITE");
  EXPECT_EQ(c.textbg_str, "BLUE");
  EXPECT_EQ(c.textfg_str, "YELLOW");
  EXPECT_EQ(c.databg_str, "BLUE");
  EXPECT_EQ(c.datafg_str, "BRED");
}

// The installed sample carries notes after its thirteen lines; they must
// change nothing that is read.
TEST(Config, CommentedSampleReadsAsTheDefaults) {
  std::ifstream in(std::string(SOURCE_DIR) + "/doc/QUINTARO.CFG", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A file that could not be opened leaves the stream failed, so this reports a missing sample
  // itself rather than a row of differing fields.
  ASSERT_TRUE(in);
  Config sample = Parsed(bytes.str()), defaults = Parsed(Default_Config_Text);
  EXPECT_EQ(sample.inputfilename, defaults.inputfilename);
  // Compares the characters; EXPECT_EQ on two char arrays would compare their addresses.
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(sample.Exclude_Names[k], defaults.Exclude_Names[k]);
  EXPECT_EQ(sample.TopCitiesSize, defaults.TopCitiesSize);
  EXPECT_EQ(sample.TopUsersSize, defaults.TopUsersSize);
  EXPECT_EQ(sample.format, defaults.format);
  // Pointers to members let one comparison serve all seven colour words.
  for (auto field :
       {&Config::screen_str, &Config::borderbg_str, &Config::borderfg_str, &Config::textbg_str,
        &Config::textfg_str, &Config::databg_str, &Config::datafg_str})
    EXPECT_EQ(sample.*field, defaults.*field);
}

// A word keeps its first 4096 bytes and the rest is read past: the lines
// after it read as they would after a short word.
TEST(Config, LongWordsKeepTheirStartAndShiftNothing) {
  std::string rest = "\nA\nB\nC\nD\nE\n7\n8\nSEPARATE\nRED\n";
  // The lengths lie on both sides of the limit of 4096, with one far beyond it.
  for (size_t length : {4095u, 4096u, 4097u, 100000u}) {
    SCOPED_TRACE(length);
    // A carriage return vanishes, as in any word.
    std::string path = std::string(2000, 'p') + "\r" + std::string(length - 2001, 'p');
    // The path has `length` bytes, one of them the carriage return, so length - 1 letters are
    // left. At 4097 those are 4096 letters and all are kept, which shows that the dropped carriage
    // return does not count towards the limit; the colour word of 4097 letters below does lose its
    // last one.
    std::string word(length - 1, 'p');
    Config c = Parsed(path + rest + std::string(length, 'c') + " GREEN\n");
    EXPECT_EQ(c.inputfilename, word.substr(0, 4096));
    EXPECT_EQ(c.Exclude_Names[4], Entry("E"));
    EXPECT_EQ(c.TopUsersSize, 8);
    EXPECT_EQ(c.format, "SEPARATE");
    EXPECT_EQ(c.screen_str, "RED");
    EXPECT_EQ(c.borderbg_str, std::string(length, 'c').substr(0, 4096));
    // GREEN follows the long word on the same line. Were the word's tail not read past, the tail
    // would turn up here instead.
    EXPECT_EQ(c.borderfg_str, "GREEN");
  }
}

TEST(Config, CrLfReadsLikeLfAndCtrlZEndsTheFile) {
  std::string lf = Lines({"U", "A", "B", "C", "D", "E", "7", "8", "SEPARATE", "RED", "RED GREEN",
                          "CYAN BLUE", "BLACK WHITE"});
  std::string crlf;
  // Puts a carriage return before every line end and changes nothing else, so any difference
  // between the two results comes from the line ends.
  for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  Config a = Parsed(lf), b = Parsed(crlf);
  EXPECT_EQ(a.inputfilename, b.inputfilename);
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(a.Exclude_Names[k], b.Exclude_Names[k]);
  EXPECT_EQ(a.TopCitiesSize, b.TopCitiesSize);
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.datafg_str, b.datafg_str);
  // A carriage return inside a line vanishes too; Ctrl-Z hides the rest.
  Config c = Parsed(
      "US\rERS\n\x1a"
      "A\nB\n");
  // The literal above is in two pieces because the A would otherwise be taken as a further hex
  // digit of \x1a.
  EXPECT_EQ(c.inputfilename, "USERS");
  // The name "A" stands after the Ctrl-Z and is not read, so the entry is all blanks.
  EXPECT_EQ(c.Exclude_Names[0], Entry(""));
}

// Each case: the lines as written, and what they give.
struct Shift_Case {
  // `text` is the input and the fields after it are what must come out. The names in `exclude` are
  // written without their padding, which the loop adds through Entry.
  const char* what;
  std::string text;
  std::string path;
  std::string exclude[5];
  int cities, users;
  std::string format, screen, datafg;
};

TEST(Config, LongLinesShiftTheLinesAfterThem) {
  // The five lines from the mode on. Where a case shifts them, the screen colour and the last
  // colour word show how far.
  const std::string rest = "TOGETHER\nBLUE\nBLUE WHITE\nBLUE YELLOW\nBLUE BRED\n";
  // Take "100": it fills the 3 characters of the cities size, so the users size gets only the line
  // end and is 0. The mode then reads "10" with its line end, which the field keeps when the line
  // is shorter than 8 characters. TOGETHER becomes the screen colour, and the last of the seven
  // words is the BLUE of the data pair, with BRED left unread. Cases that shift among the names
  // have one name line fewer, so their sizes still fall into place, except where the long name is
  // the fifth.
  const Shift_Case cases[] = {
      {"path with a blank: the rest is the first name",
       "MY USERS\nA\nB\nC\nD\n20\n10\n" + rest,
       "MY",
       {"USERS", "A", "B", "C", "D"},
       20,
       10,
       "TOGETHER",
       "BLUE",
       "BRED"},
      {"blank lines after the path are passed over",
       "USERS\n\n\n   A\nB\nC\nD\nE\n20\n10\n" + rest,
       "USERS",
       {"A", "B", "C", "D", "E"},
       20,
       10,
       "TOGETHER",
       "BLUE",
       "BRED"},
      {"a 24-character name: its line end is the next name",
       "USERS\nABCDEFGHIJKLMNOPQRSTUVWX\nB\nC\nD\n20\n10\n" + rest,
       "USERS",
       {"ABCDEFGHIJKLMNOPQRSTUVWX", "", "B", "C", "D"},
       20,
       10,
       "TOGETHER",
       "BLUE",
       "BRED"},
      {"a 24-character fifth name: its line end is the cities size",
       "USERS\nA\nB\nC\nD\nABCDEFGHIJKLMNOPQRSTUVWX\n20\n10\n" + rest,
       "USERS",
       {"A", "B", "C", "D", "ABCDEFGHIJKLMNOPQRSTUVWX"},
       0,
       20,
       "10\n",
       "TOGETHER",
       "BLUE"},
      {"a name longer than 24: the rest is the next name",
       "USERS\nABCDEFGHIJKLMNOPQRSTUVWXYZ\nB\nC\nD\n20\n10\n" + rest,
       "USERS",
       {"ABCDEFGHIJKLMNOPQRSTUVWX", "YZ", "B", "C", "D"},
       20,
       10,
       "TOGETHER",
       "BLUE",
       "BRED"},
      {"punctuation in names becomes blanks",
       "USERS\nSYS-OP\nCo.Sysop\nC\nD\nE\n20\n10\n" + rest,
       "USERS",
       {"SYS OP", "Co Sysop", "C", "D", "E"},
       20,
       10,
       "TOGETHER",
       "BLUE",
       "BRED"},
      {"'100' as cities size: users size is read from its line end",
       "USERS\nA\nB\nC\nD\nE\n100\n10\n" + rest,
       "USERS",
       {"A", "B", "C", "D", "E"},
       100,
       0,
       "10\n",
       "TOGETHER",
       "BLUE"},
      {"' 20' as cities size",
       "USERS\nA\nB\nC\nD\nE\n 20\n10\n" + rest,
       "USERS",
       {"A", "B", "C", "D", "E"},
       20,
       0,
       "10\n",
       "TOGETHER",
       "BLUE"},
      {"SEPARATELY: 'LY' is the screen colour",
       "USERS\nA\nB\nC\nD\nE\n20\n10\nSEPARATELY\nBLUE\nBLUE WHITE\nBLUE YELLOW\nBLUE BRED\n",
       "USERS",
       {"A", "B", "C", "D", "E"},
       20,
       10,
       "SEPARATE",
       "LY",
       "BLUE"},
      {"a negative size",
       "USERS\nA\nB\nC\nD\nE\n-5\n+7\n" + rest,
       "USERS",
       {"A", "B", "C", "D", "E"},
       -5,
       7,
       "TOGETHER",
       "BLUE",
       "BRED"},
      {"the file ends after line 3: the rest keep their initial state",
       "USERS\nA\nB",
       "USERS",
       {"A", "B", "", "", ""},
       0,
       0,
       "",
       "",
       ""},
      {"an empty file", "", "", {"", "", "", "", ""}, 0, 0, "", "", ""},
  };
  for (const Shift_Case& t : cases) {
    SCOPED_TRACE(t.what);
    Config c = Parsed(t.text);
    EXPECT_EQ(c.inputfilename, t.path);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(c.Exclude_Names[k], Entry(t.exclude[k])) << k;
    EXPECT_EQ(c.TopCitiesSize, t.cities);
    EXPECT_EQ(c.TopUsersSize, t.users);
    EXPECT_EQ(c.format, t.format);
    EXPECT_EQ(c.screen_str, t.screen);
    EXPECT_EQ(c.datafg_str, t.datafg);
  }
}

TEST(Config, WordsAreTakenWholeAndEndAtNul) {
  // Far longer than the limited line reads allow, yet below the 4096 bytes a word keeps.
  std::string long_path(300, 'p');
  Config c = Parsed(long_path + "\nA\nB\nC\nD\nE\n1\n2\nX\nBLUEBLUEBLUE\n");
  EXPECT_EQ(c.inputfilename, long_path);
  EXPECT_EQ(c.screen_str, "BLUEBLUEBLUE");
  // A NUL inside a word ends the text; inside an exclusion line it is a blank
  // and the bytes after it still count.
  Config n = Parsed(std::string("US\0ERS\nAB\0CD\n", 14));
  // The length of 14 is given because a string made from the literal alone would stop at the first
  // NUL; it counts the 13 bytes written and the literal's own ending NUL. The path's text ends at
  // its NUL, but its read still goes on to the line end, or "ERS" would be the first name.
  EXPECT_EQ(n.inputfilename, "US");
  EXPECT_EQ(n.Exclude_Names[0], Entry("AB CD"));
}

TEST(Config, SizeConversion) {
  // "1a2" gives 1 because the conversion stops at the first character that is no digit. The lone
  // line end is what a size gets when the line before it filled its read.
  const std::pair<const char*, int> cases[] = {{"20\n", 20}, {"  7", 7}, {"-99", -99},
                                               {"+5\n", 5},  {"x1", 0},  {"", 0},
                                               {"999", 999}, {"1a2", 1}, {"\n", 0}};
  for (auto [text, value] : cases) EXPECT_EQ(Convert_Size(text), value) << text;
}

TEST(Config, NormalisationCoversAllTwentyFiveBytes) {
  // The 18 bytes not listed are zero. The NUL in the sixth place must not end the work, so the Z
  // after it has to survive.
  char entry[25] = {'\xe9', 'b', '\'', 'c', '\n', '\0', 'Z'};
  Normalize_Exclusion(entry);
  // Seven characters and 17 blanks make 24, so the zero bytes of the tail must have become blanks
  // too.
  EXPECT_STREQ(entry, (" b c  Z" + std::string(17, ' ')).c_str());
  EXPECT_EQ(entry[24], '\0');
}

}  // namespace
