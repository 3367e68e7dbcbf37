// The built program, run in a scratch directory on files the test writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

const std::string Banner = "Bulletin Generator: SORVENTA.EXE v" QUINTARO_VERSION " \n";
const std::string Opening = "Opening User file....\n";

// The three counts are equal, so a person holds the same rank in each of the three user tables
// unless there are ties.
Fixture_User Person(const std::string& name, int16_t count, const std::string& city = "Here") {
  return Fixture_User{name, city, "010126", 10, count, count, count};
}

// Each test gets a fixture object of its own and so a fresh directory. The destructor removes it
// even when an ASSERT leaves the test early.
struct E2E : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~E2E() override { Remove_Test_Dir(dir); }

  void Config_File(const std::string& text) { Write_File(In(dir, "QUINTARO.CFG"), text); }
  std::string File(const std::string& name) { return Read_File(In(dir, name)); }
  Program_Result Run() { return Run_Program(dir); }
};

// The data rows of the `table`-th table of a bulletin, in order.
std::vector<std::string> Rows(const std::string& bulletin, int table) {
  std::vector<std::string> rows;
  // Starts at -1 so that the first heading rule makes it 0. A rule counts only if it has both the
  // left joint and a column crossing; a line with the bottom left corner ends the rows.
  int seen = -1;
  bool in_rows = false;
  for (const std::string& line : Crlf_Lines(bulletin)) {
    if (line.find("\xc7") != std::string::npos && line.find("\xc5") != std::string::npos) {
      in_rows = ++seen == table;
    } else if (line.find("\xc8") != std::string::npos) {
      in_rows = false;
    } else if (in_rows) {
      rows.push_back(line);
    }
  }
  return rows;
}

// The cells of a data row, without colour codes and frame characters.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  for (size_t at = 0; (at = row.find("@X1C", at)) != std::string::npos;) {
    // Steps over the four bytes of the colour code. The text up to the next @X17 keeps its
    // padding, so "@X1CTown @X17" gives "Town " with its blank.
    at += 4;
    cells.push_back(row.substr(at, row.find("@X17", at) - at));
  }
  return cells;
}

std::vector<std::string> Column(const std::string& bulletin, int table, size_t cell) {
  std::vector<std::string> column;
  for (const std::string& row : Rows(bulletin, table)) {
    // A row with too few cells makes at() throw, which fails the test instead of reading past the
    // vector's end.
    std::string text = Cells(row).at(cell);
    size_t first = text.find_first_not_of(' ');
    column.push_back(first == std::string::npos
                         ? ""
                         : text.substr(first, text.find_last_not_of(' ') + 1 - first));
  }
  return column;
}

// --- The run and its failures -----------------------------------------------

TEST_F(E2E, NoConfigurationWritesTheDefaultAndReadsIt) {
  Program_Result r = Run();
  EXPECT_EQ(File("QUINTARO.CFG"),
            "USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nTOGETHER\r\n"
            "BLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n");
  EXPECT_EQ(r.output, Banner +
                          "Cannot open QUINTARO.CFG or QUINTARO.CFG not found!\n"
                          "Using default settings.\n\n" +
                          Opening + "Cannot open USERS or USERS not found!\n");
  // The defaults are written and used, but they name a USERS file that is not in the directory, so
  // the run still fails and makes no bulletin.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(File("TOP1"), "<missing>");
}

// Two first runs at once: one writes the defaults, the other finds them
// there, whole; neither ever reads a file half written.
TEST_F(E2E, FirstRunsRacingEachReadTheWholeDefaults) {
  const std::string notices =
      "Cannot open QUINTARO.CFG or QUINTARO.CFG not found!\nUsing default settings.\n\n";
  Test_Dir other = Make_Test_Dir();
  for (int round = 0; round < 100; ++round) {
    // Without this only the first round would be a race to create the file; later ones would find
    // it there.
    std::filesystem::remove(In(dir, "QUINTARO.CFG"));
    // Both in one directory; each its own console file.
    std::filesystem::remove(In(other, "out"));
    int first = Start_Program(dir);
    // The second program moves into the first one's directory before it starts, while its output
    // is still collected under other. An exit status of 126 would mean the move itself failed.
    int second = Start_Program(other, [this] {
      if (chdir(dir.path.c_str()) != 0) _exit(126);
    });
    Program_Result a = Wait_Program(dir, first), b = Wait_Program(other, second);
    for (const Program_Result* r : {&a, &b}) {
      EXPECT_EQ(r->status, 1);
      EXPECT_TRUE(
          r->output.ends_with("Opening User file....\nCannot open USERS or USERS not found!\n"))
          << r->output;
    }
    EXPECT_EQ(File("QUINTARO.CFG"), Default_Config_Text);
    // One failed round is enough to report; the rest would only repeat its messages.
    if (HasFailure()) break;
  }
  // After all the rounds just the configuration is left, so neither program leaves a working file
  // of its own behind.
  EXPECT_EQ(Directory_Listing(dir), std::vector<std::string>{"QUINTARO.CFG"});
  Remove_Test_Dir(other);
}

// A gigabyte of configuration (a sparse file of NULs, one endless word) is
// read as a stream: the memory held stays small.
TEST_F(E2E, HugeConfigurationIsReadInBoundedMemory) {
  {
    std::ofstream big(In(dir, "QUINTARO.CFG"), std::ios::binary);
    // Seeking to the last position and writing one byte makes the file 1,073,741,824 bytes long
    // without writing the rest.
    big.seekp((int64_t{1} << 30) - 1);
    big.put('\0');
  }
  Program_Result r = Run();
  // The name read from the NULs is empty, so the message has nothing where the file's name would
  // stand.
  EXPECT_EQ(r.output, Banner + Opening + "Cannot open  or  not found!\n");
  EXPECT_EQ(r.status, 1);
  // The limit is 64 MiB, a sixteenth of the file, so a program that loaded it whole could not
  // pass.
  EXPECT_LT(r.max_rss_kb, 64 * 1024);
}

// A nightly log stays small whatever the board's size: each phase shows
// each of its texts once.
TEST_F(E2E, LogOfAMillionRecordsIsUnderAKilobyte) {
  Config_File(Config_Text_Of({}));
  Write_File(In(dir, "USERS"), "");
  // At 400 bytes a record this is a million records, all zero bytes, made by extending the empty
  // file instead of writing 400 MB.
  std::filesystem::resize_file(In(dir, "USERS"), 400 * 1000000);
  Program_Result r = Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(r.output.size(), 1024u) << r.output;
  EXPECT_NE(r.output.find("Calculating the Top 20 Cities............    "
                          "000%010%020%030%040%050%060%070%080%090%100%\n"),
            std::string::npos);
}

TEST_F(E2E, UsersFileThatIsNotARegularFileCannotBeOpened) {
  for (const char* path : {"missing", "adir", "/dev/null"}) {
    // The blanks around the path are there to be trimmed: the message below shows the name without
    // them.
    Config_File(Config_Text({"  " + std::string(path) + "  ", "A"}));
    // Only the first pass creates the directory; on the later ones the call fails because it
    // exists, which does no harm.
    mkdir(In(dir, "adir").c_str(), 0700);
    Program_Result r = Run();
    EXPECT_EQ(r.output, Banner + Opening + "Cannot open " + path + " or " + path + " not found!\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(E2E, EmptyConfigurationNamesNoUsersFile) {
  // A file that exists but is empty is read as it stands: the output has no notice about default
  // settings, and the name of the users file is empty.
  Config_File("");
  Program_Result r = Run();
  EXPECT_EQ(r.output, Banner + Opening + "Cannot open  or  not found!\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(E2E, ConfigurationThatCannotBeReadIsLeftAlone) {
  // Something of that name that is no file to read: the sysop's, not ours.
  mkdir(In(dir, "QUINTARO.CFG").c_str(), 0700);
  Program_Result r = Run();
  const std::string cannot_open = "Cannot open QUINTARO.CFG or QUINTARO.CFG not found!\n";
  EXPECT_EQ(r.output, Banner + cannot_open);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::filesystem::is_directory(In(dir, "QUINTARO.CFG")));

  rmdir(In(dir, "QUINTARO.CFG").c_str());
  // The link leads to a device that can be opened but is no regular file. The run must refuse it
  // and leave the link itself in place, which is_symlink checks without following it.
  ASSERT_EQ(symlink("/dev/null", In(dir, "QUINTARO.CFG").c_str()), 0);
  r = Run();
  EXPECT_EQ(r.output, Banner + cannot_open);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::filesystem::is_symlink(In(dir, "QUINTARO.CFG")));

  // Where no file can be made: no configuration is left behind.
  std::filesystem::remove(In(dir, "QUINTARO.CFG"));
  std::filesystem::create_directory(In(dir, "sub"));
  // The link's target lies in a directory that does not exist. The configuration is therefore
  // missing, which leads to the defaults, but creating it through the link fails as well.
  ASSERT_EQ(symlink("sub/missing/QUINTARO.CFG", In(dir, "QUINTARO.CFG").c_str()), 0);
  r = Run();
  EXPECT_EQ(r.output,
            Banner + cannot_open + "Using default settings.\n\nCannot create QUINTARO.CFG!\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Directory_Listing(dir), (std::vector<std::string>{"QUINTARO.CFG", "sub"}));
}

TEST_F(E2E, BothSizesBelowMinusFourLeaveNoUserArray) {
  ASSERT_TRUE(Put_Board(dir, {{Cities_Line, "-5"}, {Users_Line, "-7"}}, {Person("A", 1)}));
  Program_Result r = Run();
  // This message ends without a line feed, unlike the ones about files that cannot be opened.
  EXPECT_EQ(r.output, Banner + Opening + "Insufficient main memory!");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(File("TOP1"), "<missing>");
}

TEST_F(E2E, TogetherModeLeavesTheOtherBulletinsAlone) {
  ASSERT_TRUE(Put_Board(dir, {{Mode_Line, "together"}}, {Person("A", 1), Person("B", 2)}));
  // Known contents show whether the run touched these files; a bulletin written over one of them
  // would replace the text.
  for (const char* name : {"TOP2", "TOP3", "TOP4"}) Write_File(In(dir, name), "old bulletin");
  Program_Result r = Run();
  EXPECT_EQ(r.status, 0);
  for (const char* name : {"TOP2", "TOP3", "TOP4"}) EXPECT_EQ(File(name), "old bulletin");
  EXPECT_EQ(Rows(File("TOP1"), 3).size(), 2u);
}

TEST_F(E2E, ModeWords) {
  // The first eight letters decide, in upper or lower case: SEPARATELY still counts as SEPARATE,
  // while SEPARAT is one letter short and gives a single bulletin.
  const std::pair<const char*, bool> cases[] = {
      {"SEPARATE", true}, {"separate", true},  {"SePaRaTe", true}, {"SEPARATELY", true},
      {"SEPARAT", false}, {"TOGETHER", false}, {"", false}};
  for (auto [word, separate] : cases) {
    // A TOP2 left by an earlier word would make the next one look separate.
    std::filesystem::remove(In(dir, "TOP2"));
    ASSERT_TRUE(Put_Board(dir, {{Mode_Line, word}}, {Person("A", 1)}));
    EXPECT_EQ(Run().status, 0);
    EXPECT_EQ(File("TOP2") != "<missing>", separate) << word;
  }
}

TEST_F(E2E, BulletinThatCannotBeWrittenIsNamed) {
  ASSERT_TRUE(Put_Board(dir, {{Mode_Line, "SEPARATE"}}, {Person("A", 1), Person("B", 2)}));
  // On Linux /dev/full can be opened, but writes to it fail as on a full disk, so the failure
  // comes while writing and not on opening.
  ASSERT_EQ(symlink("/dev/full", In(dir, "TOP2").c_str()), 0);
  Program_Result r = Run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.ends_with("100%Cannot write TOP2!\n")) << r.output;
  EXPECT_EQ(r.output.find("Writing Reports"), std::string::npos);
  // Written in place after the others were put in place, which then went
  // back: there was no TOP4 before.
  EXPECT_FALSE(std::filesystem::exists(In(dir, "TOP4")));
}

TEST_F(E2E, MoreThan32767Records) {
  // 40000 is above 32767, the largest 16-bit signed number, so a record counter of that size would
  // overflow. The user who must come first is the very last record, which is reached only if all
  // of them are read.
  std::vector<Fixture_User> users(40000, Person("X", 1, "Town"));
  users[39999] = Person("LAST", 30000, "Far");
  ASSERT_TRUE(Put_Board(dir, {{Cities_Line, "3"}, {Users_Line, "3"}}, users));
  Program_Result r = Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("\n40000 users found.\n"), std::string::npos);
  std::string top1 = File("TOP1");
  EXPECT_EQ(Column(top1, 1, 0)[0], "LAST");
  // Calls of one city beyond a 16-bit sum: 39999 + 30000.
  EXPECT_EQ(Column(top1, 0, 1), (std::vector<std::string>{"39999", "1"}));
  EXPECT_EQ(Column(top1, 0, 2), (std::vector<std::string>{"39999", "30000"}));
}

// --- What the tables hold ---------------------------------------------------

TEST_F(E2E, FifteenEqualCountsListInTheSortsOrder) {
  std::vector<Fixture_User> users;
  for (int k = 0; k < 15; ++k) users.push_back(Person(std::string("R") + std::to_string(k), 4));
  // All five exclusion entries are set to names nobody here has, so no row is taken out and the
  // order comes from the sort alone.
  ASSERT_TRUE(Put_Board(dir, Excluding({"N1", "N2", "N3", "N4", "N5"}), users));
  ASSERT_EQ(Run().status, 0);
  // Ten of the fifteen are shown, the default size. The order among equal counts depends on the
  // steps of the sorting algorithm, so replacing it with another, even a correct one, can break
  // this list.
  const std::vector<std::string> expected = {"R10", "R9",  "R8", "R11", "R14",
                                             "R13", "R12", "R7", "R2",  "R1"};
  for (int table = 1; table <= 3; ++table) EXPECT_EQ(Column(File("TOP1"), table, 0), expected);
}

TEST_F(E2E, ExcludedUsersGiveTheirRowsToTheNext) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // by rank: counts fall from the first
    std::vector<std::string> excluded;
    std::vector<std::string> shown;
  };
  // The long names share their first 20 letters, A to T, and differ after them, yet the exclusion
  // holds. In the case with eight Zs these take the counts 100 to 93, so A, with 92, is only the
  // ninth candidate and must still come first.
  const Case cases[] = {
      {"rank 2", {"A", "B", "USER1", "D", "E", "F"}, {"USER1"}, {"A", "B", "D", "E"}},
      {"lower case", {"user1", "B", "C", "D", "E"}, {"USER1"}, {"B", "C", "D", "E"}},
      {"after the 20th character",
       {"ABCDEFGHIJKLMNOPQRSTxyz", "B", "C", "D", "E"},
       {"ABCDEFGHIJKLMNOPQRSTUVW"},
       {"B", "C", "D", "E"}},
      {"ranks 0 to 4 by the default entries",
       {"USER1", "USER2", "USER3", "USER4", "USER5", "F", "G", "H", "I", "J"},
       {"USER1", "USER2", "USER3", "USER4", "USER5"},
       {"F", "G", "H", "I"}},
      {"more than five excluded: further candidates are fetched",
       {"Z", "Z", "Z", "Z", "Z", "Z", "Z", "Z", "A", "B", "C", "D", "E"},
       {"Z"},
       {"A", "B", "C", "D"}},
      {"fewer users than rows", {"Z", "A"}, {"Z"}, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Config_Changes changes = Excluding(c.excluded);
    changes[Users_Line] = "4";
    std::vector<Fixture_User> users;
    // Counts fall by one from 100, so the order of the names is their rank and no ties come into
    // play.
    for (size_t k = 0; k < c.names.size(); ++k)
      users.push_back(Person(c.names[k], static_cast<int16_t>(100 - k)));
    ASSERT_TRUE(Put_Board(dir, changes, users));
    ASSERT_EQ(Run().status, 0);
    EXPECT_EQ(Column(File("TOP1"), 1, 0), c.shown);
  }
}

TEST_F(E2E, CitiesAreGroupedByTheirExactBytes) {
  std::vector<std::string> records;
  auto city = [](const std::string& text, int16_t calls) {
    std::string r = User_Record(Person("U", calls));
    // The city field starts at byte 25 and is 24 bytes wide; the text is padded with blanks to
    // fill it.
    Put_Bytes(r, 25, text + std::string(24 - text.size(), ' '));
    return r;
  };
  records.push_back(city("Austin, TX", 40));
  records.push_back(city("AUSTIN, TX", 30));
  records.push_back(city("Austin, TX", 2));
  std::string nul = city("", 20);
  // The length is given because a plain literal would end at its first NUL. This record and the
  // next differ only after the NUL, so both count for the same empty city: 2 users and 20 + 3 = 23
  // calls.
  Put_Bytes(nul, 25, std::string("\0Junk", 5));
  records.push_back(nul);
  std::string nul2 = city("", 3);
  Put_Bytes(nul2, 25, std::string("\0Other", 6));
  records.push_back(nul2);
  // Texts that differ only in a trailing blank, ended early by a NUL.
  std::string town = city("", 1), town_blank = city("", 1);
  Put_Bytes(town, 25, std::string("Town\0", 5));
  Put_Bytes(town_blank, 25, std::string("Town \0", 6));
  records.push_back(town);
  records.push_back(town_blank);
  ASSERT_TRUE(Put_Board(dir, {}, records));
  ASSERT_EQ(Run().status, 0);
  std::string top1 = File("TOP1");
  EXPECT_EQ(Column(top1, 0, 0),
            (std::vector<std::string>{"Austin, TX", "AUSTIN, TX", "", "Town", "Town"}));
  EXPECT_EQ(Column(top1, 0, 1), (std::vector<std::string>{"2", "1", "2", "1", "1"}));
  // All calls together are 40 + 30 + 2 + 20 + 3 + 1 + 1 = 97, so Austin, TX has 42 / 97 = 43.30
  // percent and each Town 1 / 97 = 1.03.
  EXPECT_EQ(Column(top1, 0, 3),
            (std::vector<std::string>{"43.30", "30.93", "23.71", "1.03", "1.03"}));
  // Column trims its cells, which makes the two towns look alike above; only the raw bytes show
  // that one of them has a blank more.
  EXPECT_NE(top1.find("@X1CTown @X17"), std::string::npos);
  EXPECT_NE(top1.find("@X1CTown  @X17"), std::string::npos);
}

TEST_F(E2E, CityPercentages) {
  struct Case {
    const char* what;
    std::vector<int16_t> calls;  // one city each, unless all in one
    bool one_city;
    std::vector<std::string> shown;
  };
  // With no calls at all the total is zero, and the shares must come out as 0.00 instead of the
  // result of a division by zero.
  const Case cases[] = {
      {"one city holds all calls", {5, 7}, true, {"100.00"}},
      {"no calls at all", {0, 0}, false, {"0.00", "0.00"}},
      {"a share below ten", {95, 5}, false, {"95.00", "5.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Fixture_User> users;
    for (size_t k = 0; k < c.calls.size(); ++k)
      users.push_back(Person("U", c.calls[k], c.one_city ? "Only" : "City" + std::to_string(k)));
    ASSERT_TRUE(Put_Board(dir, {}, users));
    ASSERT_EQ(Run().status, 0);
    EXPECT_EQ(Column(File("TOP1"), 0, 3), c.shown);
  }
}

TEST_F(E2E, TableSizesOfZeroAndBeyondTheData) {
  ASSERT_TRUE(
      Put_Board(dir, {{Cities_Line, "0"}, {Users_Line, "0"}}, {Person("A", 1), Person("B", 2)}));
  ASSERT_EQ(Run().status, 0);
  std::string top1 = File("TOP1");
  for (int table = 0; table < 4; ++table) EXPECT_TRUE(Rows(top1, table).empty());
  // With no data rows the file has 3 + 4 * 6 + 3 = 30 lines, six of them for each table.
  EXPECT_EQ(Crlf_Lines(top1).size(), 3u + 4 * 6 + 3);

  // Sizes larger than the board: one row per city and per user, no more.
  // Three-digit sizes fill their reads, so the next line starts right after.
  std::vector<std::string> lines = Default_Config_Lines();
  lines[Cities_Line] = "999999TOGETHER";
  // The joined line above now holds both sizes and the mode, read as 999, 999 and TOGETHER. The
  // old lines from the users' size to the mode must go, or they would be read as the settings that
  // follow.
  lines.erase(lines.begin() + Users_Line, lines.begin() + Mode_Line + 1);
  Config_File(Config_Text(lines));
  ASSERT_EQ(Run().status, 0);
  top1 = File("TOP1");
  EXPECT_EQ(Rows(top1, 0).size(), 1u);
  EXPECT_EQ(Rows(top1, 3).size(), 2u);
  EXPECT_EQ(Crlf_Lines(top1)[4].size(), 100u);  // the three-digit title is one column wider
}

}  // namespace
