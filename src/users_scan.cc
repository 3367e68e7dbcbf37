#include "users_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// 320 records make 128,000 bytes: a read that stays in the cache the
// decoding then reads from.
constexpr int Records_Per_Read = 320;
// A thread takes 64 reads' worth at a time (8 MB of the file): few enough
// claims to cost nothing, small enough to even out threads that run slower.
constexpr int Records_Per_Claim = 64 * Records_Per_Read;

// Inline in the reading loop, which runs it once a record; a whole record's
// field is copied at a fixed length.
inline City_Key City_Text_Of(RecordBytes record) {
  City_Key key{{0, 0, 0}, 0};
  if (record.length >= CityOffset + CityLimit) {
    std::memcpy(key.words, record.data + CityOffset, CityLimit);
  } else {
    int available = std::clamp(record.length - CityOffset, 0, CityLimit);
    std::memcpy(key.words, record.data + CityOffset, static_cast<size_t>(available));
  }
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: the first NUL ends the text before it, the
    // first line feed after it. The lowest flagged byte of each test is exact.
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull,
                       Line_Feeds = 0x0A0A0A0A0A0A0A0Aull;
    key.length = CityLimit;
    for (int w = 0; w < 3; ++w) {
      uint64_t v = key.words[w];
      uint64_t nul = (v - Ones) & ~v & Highs;
      uint64_t x = v ^ Line_Feeds;
      uint64_t line_feed = (x - Ones) & ~x & Highs;
      if (nul | line_feed) {
        uint32_t at_nul = nul ? std::countr_zero(nul) / 8 : 8;
        uint32_t after_line_feed = line_feed ? std::countr_zero(line_feed) / 8 + 1 : 9;
        key.length = 8 * w + std::min(at_nul, after_line_feed);
        break;
      }
    }
    for (int w = 0; w < 3; ++w) {
      int kept = static_cast<int>(key.length) - 8 * w;
      if (kept <= 0)
        key.words[w] = 0;
      else if (kept < 8)
        key.words[w] &= (uint64_t{1} << (8 * kept)) - 1;
    }
  } else {
    auto* bytes = reinterpret_cast<uint8_t*>(key.words);
    uint32_t n = 0;
    while (n < CityLimit && bytes[n] != 0 && bytes[n++] != '\n') {
    }
    std::memset(bytes + n, 0, CityLimit - n);
    key.length = n;
  }
  return key;
}

// Reads and decodes records [from, from + count) into the rankings and
// `tally`, with one read into `buffer`.
void Scan_Records(const Users_File& file, int32_t from, int count, uint8_t* buffer,
                  Users_Scan& scan, City_Tally& tally) {
  int got =
      Read_At(file, static_cast<int64_t>(from) * UserRecordSize, buffer, count * UserRecordSize);
  IntArray* uploads = scan.Uploads.data;
  IntArray* downloads = scan.Downloads.data;
  IntArray* times_on = scan.TimesOn.data;
  for (int i = 0; i < count; ++i) {
    int offset = i * UserRecordSize;
    RecordBytes record{buffer + offset, std::clamp(got - offset, 0, UserRecordSize)};
    int32_t r = from + i;
    int16_t calls = Read_Count(record, TimesOnOffset);
    times_on[r] = IntArray{calls, r};
    uploads[r] = IntArray{Read_Count(record, UploadsOffset), r};
    downloads[r] = IntArray{Read_Count(record, DownloadsOffset), r};
    Tally_City(tally, City_Text_Of(record), 1, calls);
  }
}

}  // namespace

City_Key City_Text(RecordBytes record) {
  return City_Text_Of(record);
}

void Scan_Users_File(const Users_File& file, int32_t NumberOfUsers, int threads, Users_Scan& scan) {
  scan.Uploads = Allocate_Records<IntArray>(NumberOfUsers);
  scan.Downloads = Allocate_Records<IntArray>(NumberOfUsers);
  scan.TimesOn = Allocate_Records<IntArray>(NumberOfUsers);
  threads = std::clamp(threads, 1, 8);
  std::vector<City_Tally> tallies(threads);
  for (City_Tally& t : tallies) t = Start_City_Tally();
  // Each thread claims the next records as it is free, so a thread that gets
  // less of a core (another program, or the scheduler putting two threads on
  // one core for a while) takes fewer of them.
  std::atomic<int64_t> next{0};
  std::atomic<bool> out_of_memory{false};
  auto scan_part = [&](int t) {
    try {
      auto buffer = std::make_unique<uint8_t[]>(Records_Per_Read * UserRecordSize);
      for (;;) {
        int64_t first = next.fetch_add(Records_Per_Claim, std::memory_order_relaxed);
        int64_t end = std::min<int64_t>(first + Records_Per_Claim, NumberOfUsers);
        for (int64_t from = first; from < end; from += Records_Per_Read)
          Scan_Records(file, static_cast<int32_t>(from),
                       static_cast<int>(std::min<int64_t>(end - from, Records_Per_Read)),
                       buffer.get(), scan, tallies[t]);
        if (end >= NumberOfUsers) break;
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  };
  // With more than one thread this one only waits: measured on two cores, a
  // part read here ran at half speed far more often than on a new thread.
  std::vector<std::thread> helpers;
  if (threads > 1) {
    for (int t = 0; t < threads; ++t) {
      try {
        helpers.emplace_back(scan_part, t);
      } catch (const std::system_error&) {
        break;  // the threads started take every record between them
      }
    }
  }
  if (helpers.empty()) scan_part(0);
  for (std::thread& h : helpers) h.join();
  if (out_of_memory) throw std::bad_alloc();
  for (int t = 1; t < threads; ++t) Merge_City_Tally(tallies[0], tallies[t]);
  scan.cities = std::move(tallies[0]);
}
