// The built program, run in a scratch directory on files the test writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config.h"
#include "test_dir.h"
#include "users_writer.h"

namespace {

struct E2E : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~E2E() override { Remove_Test_Dir(dir); }

  void Config_File(const std::string& text) { Write_File(In(dir, "QUINTARO.CFG"), text); }
  void Users(const std::vector<std::string>& records) {
    ASSERT_TRUE(Write_Users_File(In(dir, "USERS"), records));
  }
  std::string File(const std::string& name) { return Read_File(In(dir, name)); }
  Program_Result Run() { return Run_Program(dir); }
};

std::string Config_With(const std::string& sizes_and_mode) {
  return "USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n" + sizes_and_mode +
         "BLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n";
}

const std::string Banner = "Bulletin Generator: SORVENTA.EXE v1.4 \n";

TEST_F(E2E, NoConfigurationWritesTheDefaultAndReadsIt) {
  Program_Result r = Run();
  EXPECT_EQ(File("QUINTARO.CFG"), Default_Config_Text);
  EXPECT_EQ(r.output, Banner +
                          "Cannot open QUINTARO.CFG or QUINTARO.CFG not found!\n"
                          "Using default settings.\n\n"
                          "Opening User file....\n"
                          "Cannot open USERS or USERS not found!\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(File("TOP1"), "<missing>");
}

}  // namespace
