#include "period_board.h"

#include <algorithm>
#include <cstring>

bool Read_Period_Board(const Users_File& file, Period_Board& board) {
  board.records = file.NumberOfUsers;
  board.bytes.assign(static_cast<size_t>(board.records) * Fetched_Bytes, 0);
  board.length.assign(static_cast<size_t>(board.records), 0);
  std::vector<uint8_t> buffer(static_cast<size_t>(Records_Per_Read) * UserRecordSize);
  for (int32_t from = 0; from < board.records; from += Records_Per_Read) {
    int count = std::min(Records_Per_Read, board.records - from);
    int got = Read_At(file, static_cast<int64_t>(from) * UserRecordSize, buffer.data(),
                      count * UserRecordSize);
    if (got < 0) return false;
    for (int i = 0; i < count; ++i) {
      int there = std::clamp(got - i * UserRecordSize, 0, Fetched_Bytes);
      size_t r = static_cast<size_t>(from + i);
      std::copy_n(buffer.data() + static_cast<size_t>(i) * UserRecordSize, there,
                  board.bytes.data() + r * Fetched_Bytes);
      board.length[r] = static_cast<uint8_t>(there);
    }
  }
  return true;
}

User_Counts Record_Counts(RecordBytes record) {
  User_Counts counts;
  for (int c = 0; c < Count_Columns; ++c)
    counts.count[c] = Read_Count(record, Rankings[Column_Ranking(c)].count_offset);
  return counts;
}

namespace {

// The 25 name bytes of a record as stored (absent bytes as 0).
Name_Key Stored_Name(RecordBytes record) {
  Name_Key name;
  for (int k = 0; k < NameLimit; ++k)
    name.bytes[k] = static_cast<char>(Read_Byte(record, NameOffset + k));
  return name;
}

std::string Shown_Name(const Name_Key& stored) {
  std::string shown;
  for (char c : stored.bytes) {
    if (c == '\0') break;
    shown += static_cast<unsigned char>(c) < 32 ? '?' : c;
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// A board of a million copies of one name needs ten lines of it, not a
// million.
constexpr int64_t Repeats_Shown = 10;

}  // namespace

std::vector<Night_User> Night_Users(const Period_Board& board, std::vector<int32_t>& user_of,
                                    std::vector<std::string>& repeated) {
  std::vector<Night_User> users;
  users.reserve(static_cast<size_t>(board.records));
  user_of.assign(static_cast<size_t>(board.records), -1);
  // Open addressing over the records' numbers, at most half full.
  size_t size = 64;
  while (size < 2 * static_cast<size_t>(board.records)) size *= 2;
  std::vector<int32_t> slots(size, -1);
  std::vector<Name_Key> names(static_cast<size_t>(board.records));
  int64_t repeats = 0;
  for (int32_t r = 0; r < board.records; ++r) {
    RecordBytes record = board.Record(r);
    Name_Key& name = names[static_cast<size_t>(r)];
    name = Stored_Name(record);
    size_t k = Name_Hash{}(name) & (size - 1);
    while (slots[k] >= 0 && !(names[static_cast<size_t>(slots[k])] == name))
      k = (k + 1) & (size - 1);
    if (slots[k] >= 0) {
      int32_t at = slots[k];
      if (++repeats > Repeats_Shown) continue;
      repeated.push_back("The name \"" + Shown_Name(name) + "\" is on record " +
                         std::to_string(at + 1) + " and on record " + std::to_string(r + 1) +
                         ": record " + std::to_string(r + 1) + " counts from 0.\n");
      continue;
    }
    slots[k] = r;
    user_of[static_cast<size_t>(r)] = static_cast<int32_t>(users.size());
    users.push_back(Night_User{name, City_Text(record), Record_Counts(record)});
  }
  if (repeats > Repeats_Shown)
    repeated.push_back("... and " + std::to_string(repeats - Repeats_Shown) +
                       " more names on several records.\n");
  return users;
}
