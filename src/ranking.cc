#include "ranking.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "no_memory.h"
#include "worker_threads.h"

Ranking Start_Ranking(Record_Array<IntArray> entries) {
  Ranking r;
  r.sort = Start_Lazy_Sort<int32_t>(static_cast<int32_t>(entries.size));
  r.Number = std::move(entries);
  return r;
}

int32_t Candidate_Count(int TopUsersSize, int32_t NumberOfUsers) {
  return std::clamp<int32_t>(TopUsersSize + 5, 0, NumberOfUsers);
}

bool Sort_Rankings(std::span<Ranking* const> rankings, int32_t count, std::string& error) {
  if (rankings.empty()) return true;
  std::atomic<bool> out_of_memory{false};
  int threads = Worker_Threads(static_cast<int64_t>(rankings[0]->Number.size));
  auto sort = [&](int k) {
    try {
      Rank_Through(*rankings[static_cast<size_t>(k)], count);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  };
  if (threads <= 1) {
    for (size_t k = 0; k < rankings.size(); ++k) sort(static_cast<int>(k));
  } else {
    // The workers' function may take memory of its own; this may run on a
    // worker thread itself (beside the cities' ranking), which nothing may
    // leave by an exception.
    try {
      Run_Workers(static_cast<int>(rankings.size()), sort);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  }
  if (out_of_memory) error = No_Memory;
  return !out_of_memory;
}

void Rank_Through(Ranking& ranking, int32_t need) {
  Sort_Prefix(ranking.Number.data, ranking.sort, need, Value_Before{});
}
