// The partition-exchange sort behind every ranking. It is not stable: which
// of two equal counts is listed first follows from these exact steps (middle
// pivot copied before any exchange, strict scans with no range test, an
// exchange whenever i <= j, i == j included), and callers' bulletins have
// always shown ties in that order. Changing any step reorders ties.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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

// A sort that is carried out only as far as it is asked: ranges that lie
// wholly at or past the first `need` positions are set aside, since a
// partition never moves an element out of its range. Asking for more later
// finishes exactly what the full sort would have done there.
struct Lazy_Sort {
  std::vector<Sort_Range> pending;
  std::vector<Sort_Range> beyond;
};

inline Lazy_Sort Start_Lazy_Sort(int32_t count) {
  Lazy_Sort s;
  if (count > 1) s.pending.push_back({0, count - 1});
  return s;
}

// Afterwards a[0..need-1] hold what the full sort puts there.
template <typename T, typename Before>
void Sort_Prefix(T* a, Lazy_Sort& s, int32_t need, Before before) {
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
    Partition(a, r.left, r.right, before, i, j);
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

template <typename T, typename Before>
void Sort_All(T* a, int32_t count, Before before) {
  Lazy_Sort s = Start_Lazy_Sort(count);
  Sort_Prefix(a, s, count, before);
}
