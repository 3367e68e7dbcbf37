// Writes the fuzzers' seed inputs with the fixture writer:
//   make_seeds CONFIG_DIR RUN_DIR
#include <cstdio>
#include <string>
#include <vector>

#include "board.h"
#include "config.h"
#include "users_writer.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The length goes low byte first, as the run fuzzer reads it back: a configuration of 300 bytes
// starts with 44 and 1 (44 + 1 * 256). Two bytes hold lengths up to 65535.
std::string Run_Input(const std::string& config, const std::string& users) {
  std::string input;
  input.push_back(static_cast<char>(config.size() & 0xFF));
  input.push_back(static_cast<char>(config.size() >> 8));
  return input + config + users;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string cfg = argv[1], run = argv[2];
  const std::string tail = "BLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n";
  const std::vector<std::string> configs = {
      Default_Config_Text,
      "USERS\r\nSYS-OP\r\nCo.Sysop\r\n\r\nABCDEFGHIJKLMNOPQRSTUVWX\r\nE\r\n5\r\n3\r\nSEPARATE\r\n" +
          tail,
      "USERS\r\nA\r\nB\r\nC\r\nD\r\nE\r\n100\r\n 20\r\nSEPARATELY\r\nRED GREEN CYAN\r\n",
      "USERS\r\nA\r\nB\r\nC\r\nD\r\nE\r\n0\r\n-4\r\ntogether\r\nblue BMAGENTA x\r\n",
  };
  // These go out without a length in front, since the configuration fuzzer takes its whole input
  // as the configuration.
  for (size_t k = 0; k < configs.size(); ++k) Write(cfg + "/seed" + std::to_string(k), configs[k]);

  Board_Options board;
  board.records = 12;
  std::string users;
  for (int64_t k = 0; k < board.records; ++k) users += User_Record(Board_User(board, k));
  // 32767 and -32768 are the ends of the signed 16-bit range.
  Fixture_User odd{"user1", "Austin, TX", "010199", 255, -1, 32767, -32768};
  std::string odd_record = User_Record(odd);
  // Byte 10 lies within the 25 name bytes, past the end of "user1".
  Put_Bytes(odd_record, 10, "\n");
  // The four bytes of "part" follow 13 whole records, so the users file ends in a cut-off one.
  for (size_t k = 0; k < configs.size(); ++k)
    Write(run + "/seed" + std::to_string(k), Run_Input(configs[k], users + odd_record + "part"));
  Write(run + "/seed-empty", Run_Input(configs[0], ""));
  return 0;
}
