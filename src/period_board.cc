#include "period_board.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <tuple>

#include "city_tally.h"
#include "platform.h"
#include "worker_threads.h"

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

// As the console shows it: a control byte or DEL would move its cursor.
std::string Shown_Name(const Name_Key& stored) {
  std::string shown;
  for (char c : stored.bytes) {
    if (c == '\0') break;
    shown += static_cast<unsigned char>(c) < 32 || c == 0x7F ? '?' : c;
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// A board of a million copies of one name needs ten lines of it, not a
// million.
constexpr int64_t Repeats_Shown = 10;

}  // namespace

// A thread takes 64 reads' worth of records at a time, as quintaro's do.
constexpr int Records_Per_Claim = 64 * Records_Per_Read;

Name_Entry Name_Entry_Of(const Name_Key& name, int32_t record) {
  Name_Entry e;
  for (int w = 0; w < 3; ++w) {
    uint64_t n = 0;
    std::memcpy(&n, name.bytes + 8 * w, 8);
    e.words[w] = std::endian::native == std::endian::little ? __builtin_bswap64(n) : n;
  }
  e.words[3] = static_cast<uint64_t>(static_cast<uint8_t>(name.bytes[24])) << 32 |
               static_cast<uint32_t>(record);
  return e;
}

Name_Key Entry_Name(const Name_Entry& e) {
  Name_Key name;
  for (int w = 0; w < 3; ++w) {
    uint64_t n =
        std::endian::native == std::endian::little ? __builtin_bswap64(e.words[w]) : e.words[w];
    std::memcpy(name.bytes + 8 * w, &n, 8);
  }
  name.bytes[24] = static_cast<char>(e.words[3] >> 32);
  return name;
}

bool Read_Period_Board(Users_File& file, Period_Board& board, std::vector<Name_Entry>& names) {
  board.records = file.NumberOfUsers;
  board.file = file.file;
  file.file = File_Handle{};
  size_t records = static_cast<size_t>(board.records);
  board.counts.resize(records);
  board.city.resize(records);
  names.resize(records);
  // Each thread its own cities, numbered its own way; each claim's thread,
  // to number them as one afterwards.
  int threads = Worker_Threads(board.records);
  std::vector<City_Index> indexes(static_cast<size_t>(threads));
  std::vector<std::vector<City_Key>> cities(static_cast<size_t>(threads));
  std::vector<int> claimed_by((records + Records_Per_Claim - 1) / Records_Per_Claim);
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false}, out_of_memory{false};
  Run_Workers(threads, [&](int t) {
    try {
      std::vector<uint8_t> buffer(static_cast<size_t>(Records_Per_Read) * UserRecordSize);
      size_t tt = static_cast<size_t>(t);
      for (;;) {
        int64_t first = next.fetch_add(Records_Per_Claim, std::memory_order_relaxed);
        if (first >= board.records || failed) return;
        claimed_by[static_cast<size_t>(first / Records_Per_Claim)] = t;
        int64_t end = std::min<int64_t>(first + Records_Per_Claim, board.records);
        for (int64_t from = first; from < end; from += Records_Per_Read) {
          int count = static_cast<int>(std::min<int64_t>(Records_Per_Read, end - from));
          int64_t got = Read_File_At(board.file, from * UserRecordSize, buffer.data(),
                                     static_cast<size_t>(count) * UserRecordSize);
          if (got < 0) {
            failed = true;
            return;
          }
          for (int i = 0; i < count; ++i) {
            int there =
                static_cast<int>(std::clamp<int64_t>(got - i * UserRecordSize, 0, Fetched_Bytes));
            RecordBytes record{buffer.data() + static_cast<size_t>(i) * UserRecordSize, there};
            size_t r = static_cast<size_t>(from + i);
            board.counts[r] = Record_Counts(record);
            board.city[r] = City_Of(indexes[tt], cities[tt], City_Text(record));
            names[r] = Name_Entry_Of(Stored_Name(record), static_cast<int32_t>(r));
          }
        }
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = failed = true;
    }
  });
  // Memory that ran out on a thread stops the run as on this one, not as
  // a read that failed.
  if (out_of_memory) throw std::bad_alloc();
  if (failed) return false;
  // One numbering: the first thread's cities, then each other's new ones.
  City_Index index;
  std::vector<std::vector<uint32_t>> renumber(static_cast<size_t>(threads));
  for (size_t t = 0; t < cities.size(); ++t)
    for (const City_Key& c : cities[t]) renumber[t].push_back(City_Of(index, board.cities, c));
  if (threads > 1)
    for (size_t claim = 0; claim < claimed_by.size(); ++claim) {
      const std::vector<uint32_t>& to = renumber[static_cast<size_t>(claimed_by[claim])];
      size_t end = std::min(records, (claim + 1) * Records_Per_Claim);
      for (size_t r = claim * Records_Per_Claim; r < end; ++r) board.city[r] = to[board.city[r]];
    }
  return true;
}

bool Board_Record(const Period_Board& board, int32_t r, uint8_t (&bytes)[Fetched_Bytes],
                  RecordBytes& record) {
  int64_t got =
      Read_File_At(board.file, static_cast<int64_t>(r) * UserRecordSize, bytes, sizeof bytes);
  record = RecordBytes{bytes, static_cast<int>(std::max<int64_t>(got, 0))};
  return got >= 0;
}

User_Counts Record_Counts(RecordBytes record) {
  User_Counts counts;
  for (int c = 0; c < Count_Columns; ++c)
    counts.count[c] = Read_Count(record, Rankings[Column_Ranking(c)].count_offset);
  return counts;
}

void Order_Names(std::vector<Name_Entry>& entries, Name_List& list, std::vector<int32_t>& order,
                 std::vector<std::string>& repeated) {
  // A part for each thread sorted on its own, then the parts merged two by
  // two, each round's merges at once.
  int parts = Worker_Threads(static_cast<int64_t>(entries.size()));
  std::vector<size_t> bounds;
  for (int p = 0; p <= parts; ++p)
    bounds.push_back(entries.size() * static_cast<size_t>(p) / static_cast<size_t>(parts));
  auto at = [&](size_t part) {
    return entries.begin() + static_cast<ptrdiff_t>(bounds[std::min(part, bounds.size() - 1)]);
  };
  Run_Workers(
      parts, [&](int p) { std::sort(at(static_cast<size_t>(p)), at(static_cast<size_t>(p) + 1)); });
  for (size_t width = 1; width < static_cast<size_t>(parts); width *= 2) {
    int merges = static_cast<int>((static_cast<size_t>(parts) + 2 * width - 1) / (2 * width));
    Run_Workers(merges, [&](int m) {
      size_t first = static_cast<size_t>(m) * 2 * width;
      std::inplace_merge(at(first), at(first + width), at(first + 2 * width));
    });
  }
  // A name's first record leads its run; each later one, with that first
  // record, for the lines in the later records' order.
  // A later record, its name's first record, and where its name is.
  std::vector<std::tuple<int32_t, int32_t, size_t>> later;
  order.clear();
  order.reserve(entries.size());
  // Most names take a dozen bytes or fewer: the list is not grown by
  // copying it again and again.
  list.bytes.reserve(12 * entries.size());
  auto same_name = [](const Name_Entry& a, const Name_Entry& b) {
    return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] &&
           a.words[3] >> 32 == b.words[3] >> 32;
  };
  for (size_t k = 0; k < entries.size(); ++k) {
    int32_t r = Entry_Record(entries[k]);
    if (!order.empty() && same_name(entries[k - 1], entries[k])) {
      later.emplace_back(r, order.back(), k);
    } else {
      order.push_back(r);
      Add_Name(list, Entry_Name(entries[k]));
    }
  }
  std::sort(later.begin(), later.end());
  for (size_t k = 0; k < later.size() && k < Repeats_Shown; ++k) {
    auto [r, at, name] = later[k];
    repeated.push_back("The name \"" + Shown_Name(Entry_Name(entries[name])) + "\" is on record " +
                       std::to_string(at + 1) + " and on record " + std::to_string(r + 1) +
                       ": record " + std::to_string(r + 1) + " counts from 0.\n");
  }
  if (later.size() > Repeats_Shown)
    repeated.push_back("... and " + std::to_string(later.size() - Repeats_Shown) +
                       " more names on several records.\n");
}
