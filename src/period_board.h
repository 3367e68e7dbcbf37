// Tonight's users file, read once for a period's run: the displayed bytes
// of every record, and each name's counts as the history stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history_db.h"
#include "rankings.h"
#include "users_file.h"

static_assert(Fetched_Bytes <= 255, "a record's length there fits its byte");

struct Period_Board {
  int32_t records = 0;
  std::vector<uint8_t> bytes;   // Fetched_Bytes a record: every field a table reads
  std::vector<uint8_t> length;  // how many of them the file had
  RecordBytes Record(int32_t r) const {
    return RecordBytes{bytes.data() + static_cast<size_t>(r) * Fetched_Bytes, length[r]};
  }
};

// False when the reading failed.
bool Read_Period_Board(const Users_File& file, Period_Board& board);

User_Counts Record_Counts(RecordBytes record);

// Tonight's state of every name, from its first record; `user_of[r]` is
// record r's entry among them, or -1 for a later record of its name. A name
// on several records gives one line in `repeated` for each later record,
// the first ten of them, then one line that counts the rest.
std::vector<Night_User> Night_Users(const Period_Board& board, std::vector<int32_t>& user_of,
                                    std::vector<std::string>& repeated);
