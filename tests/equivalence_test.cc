// The program against the step-by-step reference on many generated boards:
// every bulletin and the console output must be the same, byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "reference.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

struct Board_Case {
  std::string config;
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
    Write_File(In(d, "QUINTARO.CFG"), c.config);
    if (!Write_Users_File(In(d, c.users_name), c.records)) std::abort();
    if (!c.tail.empty()) Write_File(In(d, c.users_name), Read_File(In(d, c.users_name)) + c.tail);
  });
  const Program_Result& r = both.program;
  const Reference_Result& ref = both.reference;
  EXPECT_EQ(r.status, ref.status);
  EXPECT_EQ(r.output, ref.console);
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"})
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
  static const std::string Nasty = std::string("aAbB \n\0\x1a\r\xff\xc9", 12);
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
