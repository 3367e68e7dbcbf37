/*
 * Sets up a board's files for a test. The Put_Board overloads for users and for a record count
 * convert their argument and pass it on; the other two call Put_Config, which writes the
 * configuration and returns the path where the users file then goes. Config changes are laid over
 * the default lines by index, so a map needs to hold only the lines that differ.
 */
#include "test_board.h"

#include <cstdlib>

namespace {

// QUINTARO.CFG written; the users file's path in the directory.
std::string Put_Config(const Test_Dir& dir, const Config_Changes& changes) {
  Write_File(In(dir, "QUINTARO.CFG"), Config_Text_Of(changes));
  auto path = changes.find(Path_Line);
  // The path is joined below the directory even when it starts with a slash: "/X" becomes dir//X.
  return In(dir, path == changes.end() ? "USERS" : path->second);
}

}  // namespace

Config_Changes Excluding(const std::vector<std::string>& names) {
  // A sixth name would take the cities' line.
  if (names.size() > 5) std::abort();
  Config_Changes changes;
  for (size_t k = 0; k < 5; ++k)
    changes[Excluded_Line + static_cast<int>(k)] = k < names.size() ? names[k] : "";
  return changes;
}

std::string Config_Text_Of(const Config_Changes& changes) {
  std::vector<std::string> lines = Default_Config_Lines();
  for (const auto& [line, text] : changes) {
    // A line past the thirteen is a test's mistake.
    if (line < 0 || static_cast<size_t>(line) >= lines.size()) std::abort();
    lines[static_cast<size_t>(line)] = text;
  }
  return Config_Text(lines);
}

std::vector<std::string> User_Records(const std::vector<Fixture_User>& users) {
  std::vector<std::string> records;
  for (const Fixture_User& u : users) records.push_back(User_Record(u));
  return records;
}

bool Put_Board(const Test_Dir& dir, const Config_Changes& changes,
               const std::vector<std::string>& records) {
  return Write_Users_File(Put_Config(dir, changes), records);
}

bool Put_Board(const Test_Dir& dir, const Config_Changes& changes,
               const std::vector<Fixture_User>& users) {
  return Put_Board(dir, changes, User_Records(users));
}

bool Put_Board(const Test_Dir& dir, const Config_Changes& changes, const Board_Options& board) {
  return Write_Board(Put_Config(dir, changes), board);
}

bool Put_Board(const Test_Dir& dir, const Config_Changes& changes, int64_t records) {
  Board_Options board;
  board.records = records;
  return Put_Board(dir, changes, board);
}

std::vector<Fixture_User> Golden_Board_Users() {
  return {
      {"KARO VENTIMAL", "Brenlow, QX", "112526", 255, 310, 12, 900},
      {"ANSEL DORBRI", "Brenlow, QX", "010226", 10, 120, 0, 45},
      {"user1", "Quillmere, VR", "063025", 100, 999, 99, 999},
      {"MERA STAFEN", "Ulgrave, NL", "122126", 20, 120, 7, -3},
      {"PIZO HARNE", "Quillmere, VR", "070425", 0, 45, 12, 12},
      {"COTWIL YSBER", "Fenmark, TB", "090924", 30, 2, 31000, 0},
      {"SEL ANQUI", "Brenlow, QX", "111125", 50, 120, 1, 45},
  };
}
