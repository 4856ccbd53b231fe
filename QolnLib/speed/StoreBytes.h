// StoreBytes: a growing run of bytes held in one block from malloc, grown
// and cut with realloc. The visit store is such a run, megabytes long at
// the end of a large log; a block that large has pages of its own, and
// realloc moves those pages instead of copying them, where a string copies
// every byte (and the system first zeroes every new page) each time it
// grows or gives room back.
//
// The new pages of a large run are asked for a little ahead of the bytes
// written, many in one call: a fault for each page, as the bytes reach it,
// costs twice as much on virtual machines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

class StoreBytes {
public:
  StoreBytes() = default;
  StoreBytes(const StoreBytes&) = delete;
  StoreBytes& operator=(const StoreBytes&) = delete;
  StoreBytes(StoreBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        ready_(std::exchange(other.ready_, 0)) {}
  StoreBytes& operator=(StoreBytes&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
      ready_ = std::exchange(other.ready_, 0);
    }
    return *this;
  }
  ~StoreBytes() { std::free(data_); }

  const char* data() const { return data_; }
  // For bytes rewritten in place, never past size().
  char* data() { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

  void append(const char* bytes, size_t n) {
    if (n == 0) return;
    if (capacity_ - size_ < n) Resize(std::max(size_ + n, capacity_ + capacity_ / 2));
    if (size_ + n > ready_) Ready(size_ + n);
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
  void reserve(size_t n) {
    if (n > capacity_) Resize(n);
  }
  // Holds n bytes, those past the old size left unwritten for the caller to
  // write in place: their pages are asked for at once.
  void resize_for_overwrite(size_t n) {
    if (n > capacity_) Resize(n);
    if (n > ready_) Ready(n);
    size_ = n;
  }
  // Drops the bytes from n on; the room stays.
  void cut(size_t n) { size_ = std::min(size_, n); }
  void shrink_to_fit() {
    if (capacity_ > size_) Resize(size_);
  }

private:
  void Resize(size_t n) {
    if (n == 0) {
      std::free(std::exchange(data_, nullptr));
      capacity_ = 0;
      ready_ = 0;
      return;
    }
    auto* grown = static_cast<char*>(std::realloc(data_, n));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = n;
    // Pages past the bytes held may be new, wherever the run now lies.
    ready_ = std::min(ready_, size_);
  }

  // Below this a run lives among the heap's blocks, whose pages are mostly
  // in use already; from it on (the bound at which the program has blocks
  // take pages of their own) its pages are new. A day's store reaches
  // several hundred KiB.
  static constexpr size_t kLargeRun = size_t(128) << 10;
  static constexpr size_t kPage = 4096;
  static constexpr size_t kAhead = 64 * 1024;

  // Makes the pages up to end (and a little past) present.
  void Ready(size_t end) {
    if (capacity_ < kLargeRun) {
      ready_ = capacity_;
      return;
    }
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto base = reinterpret_cast<uintptr_t>(data_);
    const uintptr_t from = (base + ready_) & ~uintptr_t(kPage - 1);
    const uintptr_t to = (base + std::min(end + kAhead, capacity_)) & ~uintptr_t(kPage - 1);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) {
      // The last, partial page is left to the bytes that reach it.
      ready_ = std::max(end, to - base);
      return;
    }
#endif
    ready_ = capacity_;  // the system cannot: pages come as the bytes reach them
  }

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t ready_ = 0;  // bytes from the start whose pages are present
};
