#include "period_board.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "platform.h"
#include "worker_threads.h"

namespace {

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

bool Read_Period_Board(Users_File& file, const std::string& name, Period_Board& board,
                       std::vector<Name_Entry>& names, std::string& error) {
  Board_Scan scan;
  scan.period = true;
  if (!Scan_Board(file, name, scan, error)) return false;
  board.records = file.NumberOfUsers;
  board.file = file.file;
  file.file = File_Handle{};
  board.counts = std::move(scan.counts);
  board.city = std::move(scan.city);
  board.cities = std::move(scan.cities);
  names = std::move(scan.names);
  return true;
}

bool Board_Record(const Period_Board& board, int32_t r, uint8_t (&bytes)[Fetched_Bytes],
                  RecordBytes& record) {
  int64_t got =
      Read_File_At(board.file, static_cast<int64_t>(r) * UserRecordSize, bytes, sizeof bytes);
  record = RecordBytes{bytes, static_cast<int>(std::max<int64_t>(got, 0))};
  return got >= 0;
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
