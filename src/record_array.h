// Arrays with one entry per record: millions of entries on a large board.
// They come from the system zero-filled, in large pages where it offers
// them, so that filling them costs a few page faults instead of thousands;
// each thread that fills a part takes that part's faults itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "platform.h"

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
    if (data) Release_Large(data, bytes);
  }
  T& operator[](size_t k) { return data[k]; }
  const T& operator[](size_t k) const { return data[k]; }
};

// Throws std::bad_alloc when the memory cannot be had (a count of 0 included).
template <typename T>
Record_Array<T> Allocate_Records(size_t count) {
  constexpr size_t Huge_Page = size_t{2} << 20;
  // At most a terabyte, and never a size that overflows (on 32 bits too).
  constexpr uint64_t Most = std::min<uint64_t>(uint64_t{1} << 40, SIZE_MAX / 2);
  if (count == 0 || count > Most / sizeof(T)) throw std::bad_alloc();
  size_t unit = count * sizeof(T) >= Huge_Page ? Huge_Page : 4096;
  size_t bytes = (count * sizeof(T) + unit - 1) / unit * unit;
  void* p = Allocate_Large(bytes);
  if (!p) throw std::bad_alloc();
  Record_Array<T> a;
  a.data = static_cast<T*>(p);
  a.size = count;
  a.bytes = bytes;
  return a;
}
