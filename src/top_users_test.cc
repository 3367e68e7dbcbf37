#include "exclusion.h"

#include <gtest/gtest.h>

#include <string>

#include "config.h"

namespace {

TEST(Exclusion, FirstTwentyCharactersAsciiCaseAside) {
  Config c;
  Parse_Config("USERS\nUSER1\nSYS-OP\nABCDEFGHIJKLMNOPQRST\n\xc9mile\n\n20\n10\n", c);
  auto excluded = [&c](std::string name) {
    return Check_for_Exclusion(name.c_str(), c.Exclude_Names);
  };
  auto filled = [](std::string name) { return name + std::string(25 - name.size(), ' '); };
  EXPECT_EQ(excluded(filled("USER1")), 0);
  EXPECT_EQ(excluded(filled("user1")), 0);
  EXPECT_EQ(excluded(filled("USER2")), -1);
  EXPECT_EQ(excluded(filled("SYS-OP")), -1);  // the entry has a blank there
  EXPECT_EQ(excluded(filled("SYS OP")), 0);
  EXPECT_EQ(excluded("ABCDEFGHIJKLMNOPQRSTUVWXY"), 0);  // differs after the 20th
  EXPECT_EQ(excluded(filled("abcdefghijklmnopqrs")), -1);
  EXPECT_EQ(excluded(filled("\xe9mile")), -1);  // no folding above 0x7F
  EXPECT_EQ(excluded(filled(" mile")), 0);
  EXPECT_EQ(excluded(filled("")), 0);  // the blank fifth line excludes blank names
  EXPECT_EQ(excluded("USER1"), -1);    // a name ending early meets a blank, not a NUL
}

}  // namespace
