// A test's board as a sysop sets one up: QUINTARO.CFG and the users file it
// names, in the test's directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

// QUINTARO.CFG's lines that differ from the default's, by their place
// (Config_Line; Excluded_Line + k for the k-th excluded name).
using Config_Changes = std::map<int, std::string>;

// The five excluded names' lines: these names, then blank lines.
Config_Changes Excluding(const std::vector<std::string>& names);

// The default QUINTARO.CFG with these lines changed, every line ended by
// CR LF.
std::string Config_Text_Of(const Config_Changes& changes);

// The users file's records of these users, in their order.
std::vector<std::string> User_Records(const std::vector<Fixture_User>& users);

// QUINTARO.CFG with these changes, and the users file it names (USERS
// unless its path line is changed; in the directory) with these records,
// these users, an invented board, or one of `records` with the fixture's
// defaults. False when the users file could not be written.
[[nodiscard]] bool Put_Board(const Test_Dir& dir, const Config_Changes& changes,
                             const std::vector<std::string>& records);
[[nodiscard]] bool Put_Board(const Test_Dir& dir, const Config_Changes& changes,
                             const std::vector<Fixture_User>& users);
[[nodiscard]] bool Put_Board(const Test_Dir& dir, const Config_Changes& changes,
                             const Board_Options& board);
[[nodiscard]] bool Put_Board(const Test_Dir& dir, const Config_Changes& changes, int64_t records);

// The users of the golden bulletins (tests/golden), checked by hand.
std::vector<Fixture_User> Golden_Board_Users();
