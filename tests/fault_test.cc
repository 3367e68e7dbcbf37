// Faults a board's machine really has, each with its message and exit
// status, and bulletins that keep their shape whatever the users file holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "board.h"
#include "bulletin_shape.h"
#include "config.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

// The defaults with other excluded names, in separate mode.
Config_Changes Separate() {
  Config_Changes changes = Excluding({"A", "B", "C", "D", "E"});
  changes[Mode_Line] = "SEPARATE";
  return changes;
}

struct Fault : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~Fault() override { Remove_Test_Dir(dir); }

  // Runs and checks what always holds: status 0 with the closing message and
  // bulletins of the right shape, or status 1 without it.
  Program_Result Run_And_Check() {
    Program_Result r = Run_Program(dir);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    bool closed = r.output.ends_with("Writing Reports to disk....   \n\n");
    EXPECT_EQ(closed, r.status == 0);
    if (r.status == 0) {
      Config config;
      Parse_Config(Read_File(In(dir, "QUINTARO.CFG")), config);
      bool separate = Is_Separate_Mode(config.format);
      for (auto& [name, tables] : Expected_Bulletins(separate))
        EXPECT_EQ(Bulletin_Shape_Problem(Read_File(In(dir, name)), config, tables), "") << name;
    }
    return r;
  }
};

TEST_F(Fault, RecordsOfOneByteThroughout) {
  for (char byte : {'\x00', '\xff', '\x0a', '\x1a'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
    Write_File(In(dir, "QUINTARO.CFG"), Config_Text_Of(Separate()));
    Write_File(In(dir, "USERS"), std::string(400 * 30, byte));
    EXPECT_EQ(Run_And_Check().status, 0);
  }
}

TEST_F(Fault, ConsoleThatGoesAwayDoesNotStopTheRun) {
  ASSERT_TRUE(Put_Board(dir, Separate(), 5000));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);  // nobody reads the console
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    dup2(pipe_ends[1], 1);
    execl(QUINTARO_BINARY, QUINTARO_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  Config config;
  Parse_Config(Read_File(In(dir, "QUINTARO.CFG")), config);
  for (auto& [name, tables] : Expected_Bulletins(true))
    EXPECT_EQ(Bulletin_Shape_Problem(Read_File(In(dir, name)), config, tables), "") << name;
}

TEST_F(Fault, HugeTablesOverOneRecord) {
  std::vector<std::string> lines = Default_Config_Lines();
  lines[Cities_Line] = "999999TOGETHER";
  lines.erase(lines.begin() + Users_Line, lines.begin() + Mode_Line + 1);
  Write_File(In(dir, "QUINTARO.CFG"), Config_Text(lines));
  ASSERT_TRUE(Write_Users_File(In(dir, "USERS"), {User_Record(Fixture_User{"ONLY", "Town"})}));
  Program_Result r = Run_And_Check();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Cities............    100%\n"), std::string::npos);
}

TEST_F(Fault, ConfigurationsOfEveryKindOfJunk) {
  std::mt19937 random(5);
  std::string noise(4096, ' ');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string cases[] = {
      Config_Text({"USERS " + std::string(1 << 20, 'x')}),  // a megabyte on one line
      noise,
      Config_Text({"USERS", std::string("\0\0\0", 3), std::string("US\0ER1", 6),
                   std::string(1, '\0'), std::string(1, '\0'), std::string(1, '\0'),
                   std::string("2\0", 2), std::string("1\0", 2), std::string("\0SEPARATE", 9),
                   "BLUE", "BLUE WHITE", "BLUE YELLOW", "BLUE BRED"}),
  };
  ASSERT_TRUE(Write_Users_File(In(dir, "USERS"), {User_Record(Fixture_User{"A", "B"})}));
  for (const std::string& text : cases) {
    Write_File(In(dir, "QUINTARO.CFG"), text);
    Run_And_Check();
  }
}

// The board writes the users file while the run reads it: the run must end
// cleanly with what it read, whatever length the file had at each moment.
TEST_F(Fault, UsersFileShrinkingAndGrowingDuringTheRun) {
  // Read on several threads.
  ASSERT_TRUE(Put_Board(dir, Separate(), 200000));
  std::string whole = Read_File(In(dir, "USERS"));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::mt19937 random(9);
    while (!done) {
      size_t length = random() % (whole.size() + 1);
      if (truncate(In(dir, "USERS").c_str(), static_cast<off_t>(length)) != 0) break;
      std::ofstream out(In(dir, "USERS"), std::ios::binary | std::ios::app);
      out.write(whole.data() + length,
                static_cast<std::streamsize>(random() % (whole.size() - length + 1)));
    }
  });
  for (int run = 0; run < 8; ++run) Run_And_Check();
  done = true;
  writer.join();
}

}  // namespace
