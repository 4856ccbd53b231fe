// StoreRun: a growing array of plain records (trivially copyable) held in a
// StoreBytes. A table of a large log's rows grown as a vector is copied
// whole each time it doubles, the old and the new block side by side; here
// realloc moves the pages of a large block instead, and room not written yet
// takes no memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "QolnLib/speed/StoreBytes.h"

template <class T>
class StoreRun {
  static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
  StoreRun() = default;
  // The records the bytes hold, taken over: records written as another
  // type's run (a table narrowed in place, say) become this one's.
  explicit StoreRun(StoreBytes&& bytes) : bytes_(std::move(bytes)) {}
  // The bytes, given up: this run is left empty.
  StoreBytes Release() { return std::move(bytes_); }

  size_t size() const { return bytes_.size() / sizeof(T); }
  bool empty() const { return bytes_.size() == 0; }
  T* begin() { return reinterpret_cast<T*>(bytes_.data()); }
  T* end() { return begin() + size(); }
  const T* begin() const { return reinterpret_cast<const T*>(bytes_.data()); }
  const T* end() const { return begin() + size(); }
  T& operator[](size_t i) { return begin()[i]; }
  const T& operator[](size_t i) const { return begin()[i]; }

  // Holds n records, those past the old size unwritten: the caller writes
  // each in its place.
  void resize_for_overwrite(size_t n) { bytes_.resize_for_overwrite(n * sizeof(T)); }
  void push_back(const T& record) { bytes_.append(reinterpret_cast<const char*>(&record), sizeof(T)); }
  // Removes the records first..last-1; those after them move up.
  void erase(size_t first, size_t last) {
    if (last > size()) last = size();
    if (first >= last) return;
    std::memmove(begin() + first, begin() + last, (size() - last) * sizeof(T));
    bytes_.cut((size() - (last - first)) * sizeof(T));
  }
  // Empties the run and gives its room back.
  void clear() { bytes_ = StoreBytes(); }
  void shrink_to_fit() { bytes_.shrink_to_fit(); }

private:
  StoreBytes bytes_;
};
