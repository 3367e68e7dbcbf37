// The partition-exchange sort behind every ranking. It is not stable: which
// of two equal counts is listed first follows from these exact steps (middle
// pivot copied before any exchange, strict scans with no range test, an
// exchange whenever i <= j, i == j included), and callers' bulletins have
// always shown ties in that order. Changing any step reorders ties.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

#include "stop_index.h"

struct Sort_Range {
  int32_t left;
  int32_t right;
};

// Partitions a[left..right]; on return a[left..j] and a[i..right] remain to
// be sorted and anything between them is in its final place.
template <typename T, typename Before>
void Partition(T* a, int32_t left, int32_t right, Before before, int32_t& i_out, int32_t& j_out) {
  int32_t i = left;
  int32_t j = right;
  const T x = a[left + (right - left) / 2];
  do {
    while (before(a[i], x)) ++i;
    while (before(x, a[j])) --j;
    if (i <= j) {
      std::swap(a[i], a[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  i_out = i;
  j_out = j;
}

template <typename Before, typename T>
concept Keyed_Order = requires(const T& e) {
  { Before::Key(e) } -> std::integral;
};

// The same partition, for an order by a key most first (`before(p, q)` is
// `Before::Key(p) > Before::Key(q)`), with the scans' stops found through
// `index`, which is kept up to date with every exchange.
template <typename T, typename Before, typename K>
void Indexed_Partition(T* a, int32_t left, int32_t right, Before, Stop_Index<K>& index,
                       int32_t& i_out, int32_t& j_out) {
  auto key = [](const T& e) -> K { return Before::Key(e); };
  int32_t i = left;
  int32_t j = right;
  const T x = a[left + (right - left) / 2];
  const K x_key = key(x);
  do {
    i = static_cast<int32_t>(Next_Stop_Up(index, a, i, x_key, key));
    j = static_cast<int32_t>(Next_Stop_Down(index, a, j, x_key, key));
    if (i <= j) {
      std::swap(a[i], a[j]);
      // Equal keys (every exchange among ties) leave the blocks as they were.
      if (key(a[i]) != key(a[j])) {
        Refresh_Block(index, a, i / Stop_Block, key);
        if (j / Stop_Block != i / Stop_Block) Refresh_Block(index, a, j / Stop_Block, key);
      }
      ++i;
      --j;
    }
  } while (i <= j);
  i_out = i;
  j_out = j;
}

// A sort that is carried out only as far as it is asked: ranges that lie
// wholly at or past the first `need` positions are set aside, since a
// partition never moves an element out of its range. Asking for more later
// finishes exactly what the full sort would have done there.
//
// Some inputs make this scheme quadratic: when every pivot is the least key
// of its range, each partition steps over the whole range to split off one
// element. Once such lopsided partitions have stepped over as many as the
// elements, the rest go through a Stop_Index, which finds the same stops in
// logarithmic time. Partitions that split their range fairly never bring
// it in, however far the sort goes: on them the index's upkeep at every
// exchange would cost more than the steps it saves.
template <typename K>
struct Lazy_Sort_Of {
  std::vector<Sort_Range> pending;
  std::vector<Sort_Range> beyond;
  int32_t count = 0;
  int64_t lopsided = 0;     // elements of ranges split into almost all and almost none
  int64_t index_after = 0;  // ... beyond which the index is built
  bool indexed = false;
  Stop_Index<K> index;
};
// The index holds keys of type K: 32 bits for the counts, 64 for the calls.
using Lazy_Sort = Lazy_Sort_Of<int64_t>;

template <typename K = int64_t>
Lazy_Sort_Of<K> Start_Lazy_Sort(int32_t count) {
  Lazy_Sort_Of<K> s;
  s.count = count;
  if (count > 1) s.pending.push_back({0, count - 1});
  // Even a whole sort of random counts, asked for one more at a time, has
  // lopsided partitions over a few hundredths of the elements (223,000 for
  // 5,000,000); the adversary, over all of them in every partition.
  s.index_after = int64_t{count} + 65536;
  return s;
}

// Afterwards a[0..need-1] hold what the full sort puts there.
template <typename T, typename K, typename Before>
void Sort_Prefix(T* a, Lazy_Sort_Of<K>& s, int32_t need, Before before) {
  for (size_t k = 0; k < s.beyond.size();) {
    if (s.beyond[k].left < need) {
      s.pending.push_back(s.beyond[k]);
      s.beyond[k] = s.beyond.back();
      s.beyond.pop_back();
    } else {
      ++k;
    }
  }
  while (!s.pending.empty()) {
    Sort_Range r = s.pending.back();
    s.pending.pop_back();
    if (r.left >= need) {
      s.beyond.push_back(r);
      continue;
    }
    int32_t i, j;
    if constexpr (Keyed_Order<Before, T>) {
      if (!s.indexed && s.lopsided > s.index_after) {
        s.index = Build_Stop_Index<K>(a, s.count, [](const T& e) -> K { return Before::Key(e); });
        s.indexed = true;
      }
      if (s.indexed)
        Indexed_Partition(a, r.left, r.right, before, s.index, i, j);
      else
        Partition(a, r.left, r.right, before, i, j);
    } else {
      Partition(a, r.left, r.right, before, i, j);
    }
    int64_t size = int64_t{r.right} - r.left + 1;
    if (std::min<int64_t>(j - r.left, r.right - i) + 1 < size / 64) s.lopsided += size;
    Sort_Range lower{r.left, j};
    Sort_Range upper{i, r.right};
    bool has_lower = r.left < j;
    bool has_upper = i < r.right;
    // The smaller side goes on top so the stack stays O(log n) deep; the
    // two sides are disjoint, so their order does not change the result.
    if (has_lower && has_upper && j - r.left < r.right - i) std::swap(lower, upper);
    if (has_lower && has_upper) {
      s.pending.push_back(lower);
      s.pending.push_back(upper);
    } else if (has_lower) {
      s.pending.push_back(lower);
    } else if (has_upper) {
      s.pending.push_back(upper);
    }
  }
}
