// Arrays with one entry per record: millions of entries on a large board.
// They come from the kernel zero-filled, in 2 MiB pages where it offers
// them, so that filling them costs a few page faults instead of thousands;
// each thread that fills a part takes that part's faults itself.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
struct Record_Array {
  static_assert(std::is_trivially_copyable_v<T>);
  T* data = nullptr;
  size_t size = 0;
  size_t bytes = 0;

  Record_Array() = default;
  Record_Array(const Record_Array&) = delete;
  Record_Array& operator=(const Record_Array&) = delete;
  Record_Array(Record_Array&& o) noexcept { *this = std::move(o); }
  Record_Array& operator=(Record_Array&& o) noexcept {
    std::swap(data, o.data);
    std::swap(size, o.size);
    std::swap(bytes, o.bytes);
    return *this;
  }
  ~Record_Array() {
    if (data) munmap(data, bytes);
  }
  T& operator[](size_t k) { return data[k]; }
  const T& operator[](size_t k) const { return data[k]; }
};

// Throws std::bad_alloc when the memory cannot be had (a count of 0 included).
template <typename T>
Record_Array<T> Allocate_Records(size_t count) {
  constexpr size_t Huge_Page = size_t{2} << 20;
  if (count == 0 || count > (size_t{1} << 40) / sizeof(T)) throw std::bad_alloc();
  // An array smaller than a huge page has its pages mapped at once, which is
  // cheaper than faulting them in one by one; a larger one is left to fault
  // in huge pages, by whichever thread fills each part (mapping thousands of
  // small pages up front would hold up the start of the reading).
  bool huge = count * sizeof(T) >= Huge_Page;
  size_t unit = huge ? Huge_Page : 4096;
  size_t bytes = (count * sizeof(T) + unit - 1) / unit * unit;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | (huge ? 0 : MAP_POPULATE), -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  if (huge) madvise(p, bytes, MADV_HUGEPAGE);
  Record_Array<T> a;
  a.data = static_cast<T*>(p);
  a.size = count;
  a.bytes = bytes;
  return a;
}
