#include "users_scan.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace {

// A thread takes 64 reads' worth at a time (8 MB of the file): few enough
// claims to cost nothing, small enough to even out threads that run slower.
constexpr int Records_Per_Claim = 64 * Records_Per_Read;

// Reads and decodes records [from, from + count) into the rankings and
// `tally`, with one read into `buffer`; false when the reading failed.
bool Scan_Records(const Users_File& file, int32_t from, int count, uint8_t* buffer,
                  Users_Scan& scan, City_Tally& tally) {
  int got =
      Read_At(file, static_cast<int64_t>(from) * UserRecordSize, buffer, count * UserRecordSize);
  if (got < 0) return false;
  IntArray* entries[Ranking_Count];
  for (int k = 0; k < Ranking_Count; ++k) entries[k] = scan.counts[k].data;
  for (int i = 0; i < count; ++i) {
    int offset = i * UserRecordSize;
    RecordBytes record{buffer + offset, std::clamp(got - offset, 0, UserRecordSize)};
    int32_t r = from + i;
    for (int k = 0; k < Ranking_Count; ++k)
      if (Rankings[k].kind == Table_Kind::Users)
        entries[k][r] = IntArray{Read_Count(record, Rankings[k].count_offset), r};
    Tally_City(tally, City_Text(record), 1, Read_Count(record, Rankings[0].count_offset));
  }
  return true;
}

}  // namespace

Report_Status Scan_Users_File(const Users_File& file, int32_t NumberOfUsers, int threads,
                              Users_Scan& scan) {
  std::atomic<bool> out_of_memory{false}, cannot_read{false};
  std::vector<City_Tally> tallies;
  for (int k = 0; k < Ranking_Count; ++k)
    if (Rankings[k].kind == Table_Kind::Users)
      scan.counts[k] = Allocate_Records<IntArray>(NumberOfUsers);
  tallies.resize(static_cast<size_t>(std::max(threads, 1)));
  for (City_Tally& t : tallies)
    t = Start_City_Tally(
        City_Hash_Key{{Random_Number(), Random_Number(), Random_Number(), Random_Number()}});
  // Each part claims the next records as it is free, so a thread that gets
  // less of a core (another program, or the scheduler putting two threads on
  // one core for a while) takes fewer of them.
  std::atomic<int64_t> next{0};
  auto scan_part = [&](int t) {
    try {
      auto buffer = std::make_unique<uint8_t[]>(Records_Per_Read * UserRecordSize);
      while (!cannot_read) {
        int64_t first = next.fetch_add(Records_Per_Claim, std::memory_order_relaxed);
        int64_t end = std::min<int64_t>(first + Records_Per_Claim, NumberOfUsers);
        for (int64_t from = first; from < end && !cannot_read; from += Records_Per_Read)
          if (!Scan_Records(file, static_cast<int32_t>(from),
                            static_cast<int>(std::min<int64_t>(end - from, Records_Per_Read)),
                            buffer.get(), scan, tallies[static_cast<size_t>(t)]))
            cannot_read = true;
        if (end >= NumberOfUsers) break;
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  };
  // With more than one part this thread only waits: measured on two cores, a
  // part read here ran at half speed far more often than on a new thread.
  Run_Workers(static_cast<int>(tallies.size()), scan_part);
  if (cannot_read) return Report_Status::Cannot_Read;
  if (out_of_memory) return Report_Status::No_Memory;
  scan.cities = std::move(tallies);
  return Report_Status::Done;
}
