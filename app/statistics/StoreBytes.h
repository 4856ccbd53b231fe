// StoreBytes: a growing run of bytes held in one block from malloc, grown
// and cut with realloc. The visit store is such a run, megabytes long at
// the end of a large log; a block that large has pages of its own, and
// realloc moves those pages instead of copying them, where a string copies
// every byte (and the system first zeroes every new page) each time it
// grows or gives room back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

class StoreBytes {
public:
  StoreBytes() = default;
  StoreBytes(const StoreBytes&) = delete;
  StoreBytes& operator=(const StoreBytes&) = delete;
  StoreBytes(StoreBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  StoreBytes& operator=(StoreBytes&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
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
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
  void reserve(size_t n) {
    if (n > capacity_) Resize(n);
  }
  void shrink_to_fit() {
    if (capacity_ > size_) Resize(size_);
  }

private:
  void Resize(size_t n) {
    if (n == 0) {
      std::free(std::exchange(data_, nullptr));
      capacity_ = 0;
      return;
    }
    auto* grown = static_cast<char*>(std::realloc(data_, n));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = n;
  }

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
