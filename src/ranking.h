// The rankings of the users tables: every record's count with its
// record number, ordered most first by the partition sort, which is carried
// out only as far as a table needs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "partition_sort.h"
#include "record_array.h"

// One ranking entry: a count and the record it came from.
struct IntArray {
  int32_t Value;
  int32_t Place;
};

// Most first. A function object with a Key, so the sort's scans inline it
// and the stop index can find where they stop.
struct Value_Before {
  static int32_t Key(const IntArray& p) { return p.Value; }
  bool operator()(const IntArray& p, const IntArray& q) const { return Key(p) > Key(q); }
};

// Entry r starts as {count of r, r}.
struct Ranking {
  Record_Array<IntArray> Number;
  Lazy_Sort_Of<int32_t> sort;
};

Ranking Start_Ranking(Record_Array<IntArray> entries);

// How many of the best-ranked users a table fetches at once: five beyond its
// size make up for excluded users; a small file has fewer.
int32_t Candidate_Count(int TopUsersSize, int32_t NumberOfUsers);

// Sorts the first `count` places of each ranking, side by side on their own
// threads where there are cores for them. False with the stop's message in
// `error` when memory ran out.
bool Sort_Rankings(std::span<Ranking* const> rankings, int32_t count, std::string& error);

// Afterwards Number[0 .. need - 1] hold their final entries.
void Rank_Through(Ranking& ranking, int32_t need);
