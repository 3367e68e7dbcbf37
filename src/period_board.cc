#include "period_board.h"

#include <algorithm>
#include <cstring>

#include "city_tally.h"
#include "platform.h"

namespace {

// Each distinct city text once, with its place among them: open
// addressing, at most half full, grown as needed. Its hash's key is random
// for every run, so that no users file can hold cities chosen to collide.
struct City_Index {
  std::vector<int32_t> slots = std::vector<int32_t>(1024, -1);
  City_Hash_Key key{{Random_Number(), Random_Number(), Random_Number(), Random_Number()}};
};

uint32_t City_Of(City_Index& index, std::vector<City_Key>& cities, const City_Key& city) {
  auto find = [&](const City_Key& c) {
    size_t mask = index.slots.size() - 1;
    size_t k = City_Hash(c, index.key) & mask;
    while (index.slots[k] >= 0) {
      const City_Key& there = cities[static_cast<size_t>(index.slots[k])];
      if (there.length == c.length && static_cast<const City_Words&>(there) == c) break;
      k = (k + 1) & mask;
    }
    return k;
  };
  size_t k = find(city);
  if (index.slots[k] >= 0) return static_cast<uint32_t>(index.slots[k]);
  if (2 * (cities.size() + 1) > index.slots.size()) {
    index.slots.assign(2 * index.slots.size(), -1);
    for (size_t c = 0; c < cities.size(); ++c)
      index.slots[find(cities[c])] = static_cast<int32_t>(c);
    k = find(city);
  }
  index.slots[k] = static_cast<int32_t>(cities.size());
  cities.push_back(city);
  return static_cast<uint32_t>(cities.size() - 1);
}

// The 25 name bytes of a record as stored (absent bytes as 0).
Name_Key Stored_Name(RecordBytes record) {
  Name_Key name;
  if (record.length >= NameOffset + NameLimit) {
    std::memcpy(name.bytes, record.data + NameOffset, NameLimit);
    return name;
  }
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

bool Read_Period_Board(Users_File& file, Period_Board& board, std::vector<Name_Key>& names) {
  board.records = file.NumberOfUsers;
  board.file = file.file;
  file.file = File_Handle{};
  size_t records = static_cast<size_t>(board.records);
  board.counts.resize(records);
  board.city.resize(records);
  names.resize(records);
  City_Index index;
  std::vector<uint8_t> buffer(static_cast<size_t>(Records_Per_Read) * UserRecordSize);
  for (int32_t from = 0; from < board.records; from += Records_Per_Read) {
    int count = std::min(Records_Per_Read, board.records - from);
    int64_t got = Read_File_At(board.file, static_cast<int64_t>(from) * UserRecordSize,
                               buffer.data(), static_cast<size_t>(count) * UserRecordSize);
    if (got < 0) return false;
    for (int i = 0; i < count; ++i) {
      int there = static_cast<int>(std::clamp<int64_t>(got - i * UserRecordSize, 0, Fetched_Bytes));
      RecordBytes record{buffer.data() + static_cast<size_t>(i) * UserRecordSize, there};
      size_t r = static_cast<size_t>(from + i);
      board.counts[r] = Record_Counts(record);
      board.city[r] = City_Of(index, board.cities, City_Text(record));
      names[r] = Stored_Name(record);
    }
  }
  return true;
}

RecordBytes Board_Record(const Period_Board& board, int32_t r, uint8_t (&bytes)[Fetched_Bytes]) {
  int64_t got =
      Read_File_At(board.file, static_cast<int64_t>(r) * UserRecordSize, bytes, sizeof bytes);
  return RecordBytes{bytes, static_cast<int>(std::max<int64_t>(got, 0))};
}

User_Counts Record_Counts(RecordBytes record) {
  User_Counts counts;
  for (int c = 0; c < Count_Columns; ++c)
    counts.count[c] = Read_Count(record, Rankings[Column_Ranking(c)].count_offset);
  return counts;
}

void Order_Names(const std::vector<Name_Key>& names, Name_List& list, std::vector<int32_t>& order,
                 std::vector<std::string>& repeated) {
  // Sorted on each name's first sixteen bytes as two numbers first: most
  // names differ there, and the entries sort without reaching for the
  // names.
  struct Entry {
    uint64_t high, low;
    int32_t record;
  };
  auto number = [](const char* bytes) {
    uint64_t n = 0;
    for (int k = 0; k < 8; ++k) n = n << 8 | static_cast<uint8_t>(bytes[k]);
    return n;
  };
  std::vector<Entry> entries(names.size());
  for (size_t r = 0; r < names.size(); ++r)
    entries[r] = Entry{number(names[r].bytes), number(names[r].bytes + 8), static_cast<int32_t>(r)};
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    int c = std::memcmp(names[static_cast<size_t>(a.record)].bytes + 16,
                        names[static_cast<size_t>(b.record)].bytes + 16, sizeof(Name_Key) - 16);
    return c != 0 ? c < 0 : a.record < b.record;
  });
  // A name's first record leads its run; each later one, with that first
  // record, for the lines in the later records' order.
  std::vector<std::pair<int32_t, int32_t>> later;
  order.clear();
  for (size_t k = 0; k < entries.size(); ++k) {
    int32_t r = entries[k].record;
    if (!order.empty() &&
        names[static_cast<size_t>(order.back())] == names[static_cast<size_t>(r)]) {
      later.emplace_back(r, order.back());
    } else {
      order.push_back(r);
      Add_Name(list, names[static_cast<size_t>(r)]);
    }
  }
  std::sort(later.begin(), later.end());
  for (size_t k = 0; k < later.size() && k < Repeats_Shown; ++k) {
    auto [r, at] = later[k];
    repeated.push_back("The name \"" + Shown_Name(names[static_cast<size_t>(r)]) +
                       "\" is on record " + std::to_string(at + 1) + " and on record " +
                       std::to_string(r + 1) + ": record " + std::to_string(r + 1) +
                       " counts from 0.\n");
  }
  if (later.size() > Repeats_Shown)
    repeated.push_back("... and " + std::to_string(later.size() - Repeats_Shown) +
                       " more names on several records.\n");
}
