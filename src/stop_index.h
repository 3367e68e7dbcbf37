// Where a partition's scans stop, found without stepping over every element
// in between. A scan for the pivot x stops at the first element whose key is
// at most x's (from the left) or at least x's (from the right); the index
// keeps the least and greatest key of every block of 32 elements in a tree,
// so the next stop is found in logarithmic time, and an exchange updates the
// two blocks it touches. The stops, and so every exchange, are the same as
// stepping gives; only the steps over elements that cannot stop a scan are
// skipped.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

template <typename K>
struct Stop_Index {
  int64_t count = 0;     // elements indexed, from the array's start
  int64_t leaves = 0;    // blocks rounded up to a power of two
  std::vector<K> least;  // tree nodes: 1 is the root, leaves from `leaves`
  std::vector<K> greatest;
};

constexpr int Stop_Block = 32;

template <typename K, typename T, typename Key>
void Refresh_Block(Stop_Index<K>& index, const T* a, int64_t block, Key key) {
  K lo = std::numeric_limits<K>::max(), hi = std::numeric_limits<K>::min();
  int64_t end = std::min(index.count, (block + 1) * Stop_Block);
  for (int64_t p = block * Stop_Block; p < end; ++p) {
    lo = std::min(lo, key(a[p]));
    hi = std::max(hi, key(a[p]));
  }
  int64_t node = index.leaves + block;
  index.least[node] = lo;
  index.greatest[node] = hi;
  for (node /= 2; node >= 1; node /= 2) {
    index.least[node] = std::min(index.least[2 * node], index.least[2 * node + 1]);
    index.greatest[node] = std::max(index.greatest[2 * node], index.greatest[2 * node + 1]);
  }
}

template <typename K, typename T, typename Key>
Stop_Index<K> Build_Stop_Index(const T* a, int64_t count, Key key) {
  Stop_Index<K> index;
  index.count = count;
  int64_t blocks = (count + Stop_Block - 1) / Stop_Block;
  index.leaves =
      static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(std::max<int64_t>(blocks, 1))));
  index.least.assign(2 * index.leaves, std::numeric_limits<K>::max());
  index.greatest.assign(2 * index.leaves, std::numeric_limits<K>::min());
  for (int64_t b = 0; b < blocks; ++b) {
    int64_t end = std::min(count, (b + 1) * Stop_Block);
    for (int64_t p = b * Stop_Block; p < end; ++p) {
      index.least[index.leaves + b] = std::min(index.least[index.leaves + b], key(a[p]));
      index.greatest[index.leaves + b] = std::max(index.greatest[index.leaves + b], key(a[p]));
    }
  }
  for (int64_t node = index.leaves - 1; node >= 1; --node) {
    index.least[node] = std::min(index.least[2 * node], index.least[2 * node + 1]);
    index.greatest[node] = std::max(index.greatest[2 * node], index.greatest[2 * node + 1]);
  }
  return index;
}

// The first element at or after `from` whose key is at most `x`.
template <typename K, typename T, typename Key>
int64_t Next_Stop_Up(const Stop_Index<K>& index, const T* a, int64_t from, K x, Key key) {
  int64_t block_end = std::min(index.count, (from / Stop_Block + 1) * Stop_Block);
  for (int64_t p = from; p < block_end; ++p)
    if (key(a[p]) <= x) return p;
  // The first later block holding such a key: up while the rest of the
  // subtree lies before, over to the right, down to the leftmost.
  int64_t node = index.leaves + from / Stop_Block;
  for (;;) {
    while (node & 1) {
      if (node == 1) return index.count;  // none: a scan never gets here
      node /= 2;
    }
    ++node;
    if (index.least[node] <= x) break;
  }
  while (node < index.leaves) node = index.least[2 * node] <= x ? 2 * node : 2 * node + 1;
  int64_t p = (node - index.leaves) * Stop_Block;
  while (key(a[p]) > x) ++p;
  return p;
}

// The last element at or before `from` whose key is at least `x`.
template <typename K, typename T, typename Key>
int64_t Next_Stop_Down(const Stop_Index<K>& index, const T* a, int64_t from, K x, Key key) {
  int64_t block_start = from / Stop_Block * Stop_Block;
  for (int64_t p = from; p >= block_start; --p)
    if (key(a[p]) >= x) return p;
  int64_t node = index.leaves + from / Stop_Block;
  for (;;) {
    while (!(node & 1)) node /= 2;
    if (node == 1) return -1;  // none: a scan never gets here
    --node;
    if (index.greatest[node] >= x) break;
  }
  while (node < index.leaves) node = index.greatest[2 * node + 1] >= x ? 2 * node + 1 : 2 * node;
  int64_t p = std::min(index.count, (node - index.leaves + 1) * Stop_Block) - 1;
  while (key(a[p]) < x) --p;
  return p;
}
