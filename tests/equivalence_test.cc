// The program against the reference, a reading of the manual that shares
// no code with it, on many generated boards: every bulletin, the console
// output and QUINTARO.CFG must be the same, byte for byte. The reference is
// held to the golden bulletins first.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "reference.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

struct Board_Case {
  std::string config;
  bool with_config = true;  // or the defaults are written
  std::vector<std::string> records;
  std::string tail;  // bytes after the last whole record
  std::string users_name = "USERS";
};

std::string Board_Config(int cities, int users, bool separate, const std::string& excluded) {
  std::vector<std::string> lines = Default_Config_Lines();
  lines[Excluded_Line] = excluded;
  lines[Excluded_Line + 2] = "bob";
  lines[Cities_Line] = std::to_string(cities);
  lines[Users_Line] = std::to_string(users);
  lines[Mode_Line] = separate ? "separate" : "TOGETHER";
  return Config_Text(lines);
}

void Expect_Same(const Board_Case& c, const std::string& what) {
  SCOPED_TRACE(what);
  Test_Dir fast = Make_Test_Dir(), reference = Make_Test_Dir();
  Both_Runs both = Run_Both(fast, reference, [&c](const Test_Dir& d) {
    if (c.with_config) Write_File(In(d, "QUINTARO.CFG"), c.config);
    if (!Write_Users_File(In(d, c.users_name), c.records)) std::abort();
    if (!c.tail.empty()) Write_File(In(d, c.users_name), Read_File(In(d, c.users_name)) + c.tail);
  });
  const Program_Result& r = both.program;
  const Reference_Result& ref = both.reference;
  EXPECT_EQ(r.status, ref.status);
  EXPECT_EQ(r.output, ref.console);
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4", "QUINTARO.CFG"})
    EXPECT_EQ(Read_File(In(fast, name)), Read_File(In(reference, name))) << name;
  Remove_Test_Dir(fast);
  Remove_Test_Dir(reference);
}

std::string Random_Bytes(std::mt19937_64& random, size_t n, const std::string& alphabet) {
  std::string s(n, ' ');
  for (char& ch : s) ch = alphabet[random() % alphabet.size()];
  return s;
}

// Records built to hit ties, odd bytes and the shifted city read.
std::string Adversarial_Record(std::mt19937_64& random, int kind) {
  static const std::string Nasty = std::string("aAbB \n\0\x1a\r\xff\xc9\x7f\x1b", 14);
  static const char* const Cities[] = {"Austin, TX", "AUSTIN, TX", "Austin", "Austin, TX ", ""};
  Fixture_User u;
  u.name = kind % 3 == 0 ? "bob" : "USER" + std::to_string(random() % 7);
  u.city = Cities[random() % 5];
  u.last_on = "010199";
  u.sec_level = static_cast<uint8_t>(random());
  int16_t tie = static_cast<int16_t>(random() % 3);
  u.times_on = kind % 2 ? tie : static_cast<int16_t>(random());
  u.uploads = kind % 5 == 0 ? 7 : static_cast<int16_t>(random() % 4 - 1);
  u.downloads = static_cast<int16_t>(random());
  std::string record = User_Record(u);
  if (kind % 4 == 1) Put_Bytes(record, 0, Random_Bytes(random, 60, Nasty));
  if (kind % 7 == 2) Put_Bytes(record, 80, Random_Bytes(random, 40, Nasty));
  if (kind % 11 == 3) record = Random_Bytes(random, 400, Nasty);
  return record;
}

// The board of the golden bulletins.
std::vector<std::string> Golden_Board() {
  return User_Records(Golden_Board_Users());
}

// The reference alone against the bulletins checked by hand: what the
// program is compared with is right on its own.
TEST(Equivalence, ReferenceDrawsTheGoldenBulletins) {
  for (const char* mode : {"TOGETHER", "SEPARATE"}) {
    SCOPED_TRACE(mode);
    Test_Dir dir = Make_Test_Dir();
    std::vector<std::string> lines = Default_Config_Lines();
    lines[Cities_Line] = "5";
    lines[Users_Line] = "4";
    lines[Mode_Line] = mode;
    Reference_Result r{1, {}};
    std::string date;
    do {
      date = Today_Text();
      Write_File(In(dir, "QUINTARO.CFG"), Config_Text(lines));
      ASSERT_TRUE(Write_Users_File(In(dir, "USERS"), Golden_Board()));
      r = Reference_Run(dir.path);
    } while (Today_Text() != date);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, Read_File(GOLDEN_DIR "/console.txt"));
    bool separate = std::string(mode) == "SEPARATE";
    for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"}) {
      std::string golden = Read_File(GOLDEN_DIR "/" + std::string(mode) + "/" + name);
      if (!separate && std::string(name) != "TOP1") golden = "<missing>";
      for (size_t at; (at = golden.find("@DATE@")) != std::string::npos;)
        golden.replace(at, 6, date);
      EXPECT_EQ(Read_File(In(dir, name)), golden) << name;
    }
    Remove_Test_Dir(dir);
  }
}

// Names and cities chosen for the rules that leave users out and group
// cities: the first 20 characters count, ASCII case aside; a line feed ends
// a name and starts the city after it; a NUL ends a text.
std::vector<std::string> Exclusion_Board() {
  const char* const names[] = {"SYSOP",
                               "sysop",
                               "Sysop Two",
                               "ABCDEFGHIJKLMNOPQRSTUVWXY",
                               "ABCDEFGHIJKLMNOPQRSTzzzzz",
                               "O'NEIL",
                               "O NEIL",
                               "ABCDEFGHIJKLMNOPQRS",
                               "\xe9T\xc9",
                               "\xc9T\xc9"};
  std::vector<std::string> records;
  int16_t k = 0;
  for (const char* name : names) {
    Fixture_User u{name, k % 2 ? "Lopi, PE" : "lopi, PE", "010199", 10, k, k, k};
    records.push_back(User_Record(u));
    ++k;
  }
  // A line feed within the first 20 characters, and one after them.
  std::string lf = User_Record(Fixture_User{"", "", "010199", 10, 50, 50, 50});
  Put_Bytes(lf, 0, "SYSOP\nHarka, TB");
  records.push_back(lf);
  Put_Bytes(lf, 0, "ABCDEFGHIJKLMNOPQRSTU\nX");
  records.push_back(lf);
  std::string nul = User_Record(Fixture_User{"", "", "010199", 10, 40, 40, 40});
  Put_Bytes(nul, 0, std::string("SYSOP\0SYSOP", 11));
  Put_Bytes(nul, 25, std::string("Lopi\0, PE", 10));
  records.push_back(nul);
  return records;
}

TEST(Equivalence, UsersLeftOut) {
  const std::vector<std::string> excluded[] = {
      {"sysop", "abcdefghijklmnopqrstuvwx", "O'NEIL", "\xe9T\xc9", ""},
      {"SYSOP   ", "ABCDEFGHIJKLMNOPQRS", "Sysop", "o neil", "NOBODY"},
      {"  SYSOP", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU-X", "s.y.s.o.p", "Sysop Two"},
  };
  for (const std::vector<std::string>& names : excluded) {
    Board_Case c;
    c.records = Exclusion_Board();
    std::vector<std::string> lines = Default_Config_Lines();
    for (size_t k = 0; k < names.size(); ++k) lines[Excluded_Line + k] = names[k];
    lines[Cities_Line] = "9";
    lines[Mode_Line] = "SEPARATE";
    c.config = Config_Text(lines);
    Expect_Same(c, names[0]);
  }
}

// QUINTARO.CFG as editors and mistakes leave it, read the same way by both.
TEST(Equivalence, OddSettingsFiles) {
  using namespace std::string_literals;
  const std::string defaults = Config_Text(Default_Config_Lines());
  const std::string configs[] = {
      "\xEF\xBB\xBF" + defaults,
      "USERS\nbob\nUSER2\n\n\nUSER5\n5\n3\nseparate\nblue\nblue white\ncyan yellow\nred bwhite\n",
      "US\rERS\r\r\nbob\r\n7\r\n",
      "USERS\nbob\nx\ny\nz\nw\n9\n4\nSeparate\x1a"
      "BLUE BLUE BLUE BLUE BLUE BLUE BLUE\n",
      "USERS bob\nUSER2\nUSER3\nUSER4\nUSER5\n20\n10\nSEPARATELY\nBLUE\nBLUE WHITE\n",
      "\n\n  USERS  \n\n  bob\nUSER2\nUSER3\nUSER4\nUSER5\n 7\n+3\nSEPARATE\nBLUE\n\nBLUE\tWHITE\n",
      "USERS\nABCDEFGHIJKLMNOPQRSTUVWXYZ\nUSER3\nUSER4\nUSER5\n100\n-4\n08\nSEPARATE\nBLUE\n",
      "USERS\nbob\nUSER2\nUSER3\nUSER4\nUSER5\n1x\n-0\nsepar\nBLUE\nBLUE BREDD\nYELLOW YELLOW\n",
      "USERS\0junk\nbob\nUSER2\nUSER3\nUSER4\nUSER5\n4\n4\nSEPARATE\nGR\0EEN\n"s,
      "USERS\n",
      "",
      "NOSUCHFILE\n",
      ".\n",
      "USERS\nbob\nUSER2\nUSER3\nUSER4\nUSER5\n-5\n-9\n",
      "users\n",
  };
  std::mt19937_64 random(437);
  for (const std::string& config : configs) {
    Board_Case c;
    for (int k = 0; k < 40; ++k)
      c.records.push_back(Adversarial_Record(random, static_cast<int>(random() % 23)));
    c.config = config;
    Expect_Same(c, config);
  }
}

// Without QUINTARO.CFG both say so and write the same defaults, then use
// them; one that is there but no file is left as it is, and stops the run.
TEST(Equivalence, NoSettingsFile) {
  Board_Case c;
  c.with_config = false;
  c.records = Golden_Board();
  Expect_Same(c, "no QUINTARO.CFG");

  Test_Dir fast = Make_Test_Dir(), reference = Make_Test_Dir();
  Both_Runs both = Run_Both(fast, reference, [](const Test_Dir& d) {
    std::filesystem::create_directory(In(d, "QUINTARO.CFG"));
    if (!Write_Users_File(In(d, "USERS"), Golden_Board())) std::abort();
  });
  EXPECT_EQ(both.program.status, 1);
  EXPECT_EQ(both.reference.status, 1);
  EXPECT_EQ(both.program.output, both.reference.console);
  EXPECT_EQ(Directory_Listing(fast), Directory_Listing(reference));
  Remove_Test_Dir(fast);
  Remove_Test_Dir(reference);
}

TEST(Equivalence, SmallAdversarialBoards) {
  std::mt19937_64 random(2026);
  const int sizes[] = {0, 1, 2, 3, 5, 11, 31, 64, 200, 777};
  const int table_sizes[] = {0, 1, 5, 10, 20, 100, 999, -3, -4, -6};
  for (int round = 0; round < 60; ++round) {
    Board_Case c;
    int n = sizes[round % 10];
    for (int k = 0; k < n; ++k)
      c.records.push_back(Adversarial_Record(random, static_cast<int>(random() % 23)));
    if (round % 6 == 5) c.tail = "partial";
    c.config = Board_Config(table_sizes[random() % 10], table_sizes[random() % 10], round % 2,
                            round % 3 ? "USER1" : "USER3");
    Expect_Same(c, "round " + std::to_string(round));
  }
}

// A users file named as one of the bulletins is never written: that
// bulletin cannot be made, and the run stops with every file as it was.
TEST(Equivalence, UsersFileThatIsABulletin) {
  for (const auto& [name, separate] : {std::pair{"TOP1", false}, std::pair{"TOP3", true}}) {
    Board_Case c;
    c.users_name = name;
    for (int k = 0; k < 40; ++k)
      c.records.push_back(
          User_Record(Fixture_User{"USER" + std::to_string(k), "Town", "010199", 10, 3, 2, 1}));
    c.config = Board_Config(5, 5, separate, "USER1");
    c.config.replace(0, 5, name);
    Expect_Same(c, name);
  }
}

TEST(Equivalence, AllCountsEqual) {
  for (int n : {15, 16, 1000, 4099}) {
    Board_Case c;
    for (int k = 0; k < n; ++k) {
      Fixture_User u{"USER" + std::to_string(k), k % 2 ? "Same" : "Other", "120101", 10, 5, 5, 5};
      c.records.push_back(User_Record(u));
    }
    c.config = Board_Config(20, 10, true, "USER1");
    Expect_Same(c, "equal counts, " + std::to_string(n) + " records");
  }
}

TEST(Equivalence, RealisticBoards) {
  for (auto [records, pattern] :
       {std::pair{250, Count_Pattern::Realistic}, std::pair{40000, Count_Pattern::Realistic},
        std::pair{20000, Count_Pattern::Sorted}, std::pair{20000, Count_Pattern::Reverse},
        std::pair{3000, Count_Pattern::Organ_Pipe}, std::pair{20000, Count_Pattern::Equal},
        // Quadratic for stepping scans: ranked through the stop index.
        std::pair{12000, Count_Pattern::Adversary},
        // Large enough to be read and ranked on several threads.
        std::pair{300000, Count_Pattern::Realistic}, std::pair{200001, Count_Pattern::Equal}}) {
    Board_Options o;
    o.records = records;
    o.pattern = pattern;
    o.seed = static_cast<uint64_t>(records);
    Prepare_Counts(o);
    Board_Case c;
    for (int64_t k = 0; k < o.records; ++k) c.records.push_back(User_Record(Board_User(o, k)));
    c.config = Board_Config(20, 10, records % 2 == 0, "USER1");
    Expect_Same(c, std::to_string(records) + " records");
  }
}

}  // namespace
