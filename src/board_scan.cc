#include "board_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "exclusion.h"
#include "no_memory.h"
#include "platform.h"
#include "worker_threads.h"

namespace {

// A thread takes 64 reads' worth at a time (8 MB of the file): few enough
// claims to cost nothing, small enough to even out threads that run slower.
constexpr int Records_Per_Claim = 64 * Records_Per_Read;

City_Hash_Key Random_Key() {
  return City_Hash_Key{{Random_Number(), Random_Number(), Random_Number(), Random_Number()}};
}

// Each distinct city text once, with its place among them: open
// addressing, at most half full, grown as needed. Its hash's key is random
// for every run, so that no users file can hold cities chosen to collide.
struct City_Index {
  std::vector<int32_t> slots;
  City_Hash_Key key;
  std::vector<City_Key> cities;
};

City_Index Start_City_Index() {
  return City_Index{std::vector<int32_t>(1024, -1), Random_Key(), {}};
}

uint32_t City_Of(City_Index& index, const City_Key& city) {
  std::vector<City_Key>& cities = index.cities;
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

// What one reading thread fills on its own, summed or numbered as one
// afterwards.
struct Scan_Part {
  City_Tally tally;  // a lifetime run's
  City_Index index;  // a period's, numbered its own way
  int64_t excluded[5] = {};
};

// Decodes records [from, from + count), `got` bytes of them in `buffer`.
void Decode_Records(Board_Scan& scan, Scan_Part& part, const uint8_t* buffer, int got, int32_t from,
                    int count) {
  IntArray* entries[Ranking_Count];
  for (int k = 0; k < Ranking_Count; ++k) entries[k] = scan.entries[k].data;
  for (int i = 0; i < count; ++i) {
    int offset = i * UserRecordSize;
    RecordBytes record{buffer + offset, std::clamp(got - offset, 0, UserRecordSize)};
    int32_t r = from + i;
    size_t at = static_cast<size_t>(r);
    if (scan.lifetime) {
      for (int k = 0; k < Ranking_Count; ++k)
        if (Rankings[k].kind == Table_Kind::Users)
          entries[k][r] = IntArray{Read_Count(record, Rankings[k].count_offset), r};
      Tally_City(part.tally, City_Text(record), 1, Read_Count(record, Rankings[0].count_offset));
    }
    if (scan.period) {
      scan.counts[at] = Record_Counts(record);
      scan.city[at] = City_Of(part.index, City_Text(record));
      scan.names[at] = Name_Entry_Of(Stored_Name(record), r);
    }
    if (scan.exclude) {
      char name[NameLimit + 1];
      Read_Text(record, NameOffset, NameLimit, name);
      for (int k = 0; k < 5; ++k)
        if (Matches_Exclusion(name, (*scan.exclude)[k])) ++part.excluded[k];
    }
  }
}

// Space for every record's part of what is asked.
void Allocate_Scan(Board_Scan& scan, int32_t records) {
  size_t n = static_cast<size_t>(records);
  if (scan.lifetime)
    for (int k = 0; k < Ranking_Count; ++k)
      if (Rankings[k].kind == Table_Kind::Users) scan.entries[k] = Allocate_Records<IntArray>(n);
  if (scan.period) {
    scan.counts.resize(n);
    scan.city.resize(n);
    scan.names.resize(n);
  }
}

// One numbering of the cities: the first thread's, then each other's new
// ones, for the records of each claim by the thread that read it.
void Number_Cities(Board_Scan& scan, std::vector<Scan_Part>& parts,
                   const std::vector<int>& claimed_by) {
  City_Index index = Start_City_Index();
  std::vector<std::vector<uint32_t>> renumber(parts.size());
  for (size_t t = 0; t < parts.size(); ++t)
    for (const City_Key& c : parts[t].index.cities) renumber[t].push_back(City_Of(index, c));
  scan.cities = std::move(index.cities);
  if (parts.size() == 1) return;
  size_t records = scan.city.size();
  for (size_t claim = 0; claim < claimed_by.size(); ++claim) {
    const std::vector<uint32_t>& to = renumber[static_cast<size_t>(claimed_by[claim])];
    size_t end = std::min(records, (claim + 1) * Records_Per_Claim);
    for (size_t r = claim * Records_Per_Claim; r < end; ++r) scan.city[r] = to[scan.city[r]];
  }
}

}  // namespace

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

User_Counts Record_Counts(RecordBytes record) {
  User_Counts counts;
  for (int c = 0; c < Count_Columns; ++c)
    counts.count[c] = Read_Count(record, Rankings[Column_Ranking(c)].count_offset);
  return counts;
}

std::string Cannot_Read(const std::string& name) {
  return "Cannot read " + name + "!\n";
}

bool Scan_Board(const Users_File& file, const std::string& name, Board_Scan& scan,
                std::string& error) {
  int32_t records = file.NumberOfUsers;
  if (records == 0) return true;
  int threads = Worker_Threads(records);
  std::vector<Scan_Part> parts;
  std::vector<int> claimed_by;
  try {
    Allocate_Scan(scan, records);
    parts.resize(static_cast<size_t>(threads));
    for (Scan_Part& part : parts) {
      if (scan.lifetime) part.tally = Start_City_Tally(Random_Key());
      if (scan.period) part.index = Start_City_Index();
    }
    if (scan.period)
      claimed_by.resize((static_cast<size_t>(records) + Records_Per_Claim - 1) / Records_Per_Claim);
  } catch (const std::bad_alloc&) {
    error = No_Memory;
    return false;
  }
  std::atomic<bool> out_of_memory{false}, cannot_read{false};
  // Each part claims the next records as it is free, so a thread that gets
  // less of a core (another program, or the scheduler putting two threads on
  // one core for a while) takes fewer of them.
  std::atomic<int64_t> next{0};
  auto read_part = [&](int t) {
    Scan_Part& part = parts[static_cast<size_t>(t)];
    try {
      auto buffer = std::make_unique<uint8_t[]>(Records_Per_Read * UserRecordSize);
      for (;;) {
        int64_t first = next.fetch_add(Records_Per_Claim, std::memory_order_relaxed);
        if (first >= records || cannot_read || out_of_memory) return;
        if (scan.period) claimed_by[static_cast<size_t>(first / Records_Per_Claim)] = t;
        int64_t end = std::min<int64_t>(first + Records_Per_Claim, records);
        for (int64_t from = first; from < end && !cannot_read; from += Records_Per_Read) {
          int count = static_cast<int>(std::min<int64_t>(end - from, Records_Per_Read));
          int got = Read_At(file, from * UserRecordSize, buffer.get(), count * UserRecordSize);
          if (got < 0) {
            cannot_read = true;
            return;
          }
          Decode_Records(scan, part, buffer.get(), got, static_cast<int32_t>(from), count);
        }
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  };
  // With more than one part this thread only waits: measured on two cores, a
  // part read here ran at half speed far more often than on a new thread.
  Run_Workers(threads, read_part);
  if (cannot_read) {
    error = Cannot_Read(name);
    return false;
  }
  if (out_of_memory) {
    error = No_Memory;
    return false;
  }
  try {
    for (Scan_Part& part : parts) {
      if (scan.lifetime) scan.tallies.push_back(std::move(part.tally));
      for (int k = 0; k < 5; ++k) scan.excluded[k] += part.excluded[k];
    }
    if (scan.period) Number_Cities(scan, parts, claimed_by);
  } catch (const std::bad_alloc&) {
    error = No_Memory;
    return false;
  }
  return true;
}
