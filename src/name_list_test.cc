#include "name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

Name_Key Key(const std::string& bytes) {
  Name_Key k;
  std::fill(std::begin(k.bytes), std::end(k.bytes), '\0');
  std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof k.bytes), k.bytes);
  return k;
}

// Every name comes back as it went in, whatever it shares with the one
// before and whatever its last bytes repeat: a whole name of one byte, a
// name that differs from the one before in its last byte only, runs of
// NUL, space or 0xFF, a run byte that is also inside the name.
TEST(Name_List, NamesComeBackAsTheyWentIn) {
  // Each as its first bytes, then a byte to the end.
  struct Name {
    const char* start;
    char fill;
  };
  const Name names[] = {
      {"", '\0'},
      {"A", '\0'},
      {"A", ' '},
      {"A  B", ' '},
      {"ANNA", 'A'},
      {"ANNA SMITH", ' '},
      {"ANNA SMITH              X", ' '},
      {"ANNA SMITHSON", ' '},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", ' '},
      {"                        Z", ' '},
      {"", ' '},
      {"ZED", '\xFF'},
      {"", '\xFF'},
  };
  std::vector<Name_Key> keys;
  for (const Name& n : names) {
    std::string bytes = n.start;
    bytes.resize(sizeof(Name_Key::bytes), n.fill);
    keys.push_back(Key(bytes));
  }
  std::sort(keys.begin(), keys.end(), [](const Name_Key& a, const Name_Key& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) < 0;
  });
  Name_List list;
  for (const Name_Key& k : keys) Add_Name(list, k);
  Name_Reader reader{&list};
  for (const Name_Key& k : keys) {
    ASSERT_TRUE(Read_Name(reader));
    EXPECT_EQ(std::string(reader.name.bytes, 25), std::string(k.bytes, 25));
  }
  EXPECT_FALSE(Read_Name(reader));
}

TEST(Name_List, AnEmptyListReadsNothing) {
  Name_List list;
  Name_Reader reader{&list};
  EXPECT_FALSE(Read_Name(reader));
}

}  // namespace
