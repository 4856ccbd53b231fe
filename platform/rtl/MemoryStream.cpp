/*
 * Keeps a stream as a byte vector and a separate position, which Seek moves without checking it
 * against the data; Read and Write test it when they use it. Both advance it by the bytes they
 * moved, so calls follow on from each other. Loading replaces the whole content and rewinds to 0,
 * while saving writes all bytes whatever the position.
 */
#include "platform/rtl/MemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

// Found by seeking to the end and back, so the position moves for a moment.
int64_t TStream::Size() {
  const int64_t here = Position();
  const int64_t end = Seek(0, soFromEnd);
  Seek(here, soFromBeginning);
  return end;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ < 0 || position_ >= Size()) return 0;
  const int64_t n = std::min<int64_t>(count, Size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, size_t(n));
  position_ += n;
  return int32_t(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  // Compared by subtraction, as position_ + count could overflow after a far Seek. At position
  // 2147483640 a count of 7 still fits, and 8 writes nothing.
  if (count <= 0 || position_ < 0 || position_ > MaxSize - count) return 0;
  const int64_t end = position_ + count;
  if (end > Size()) {
    try {
      bytes_.resize(size_t(end));
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  std::memcpy(bytes_.data() + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  if (origin == soFromCurrent) base = position_;
  else if (origin == soFromEnd) base = Size();
  int64_t target = 0;
  // Saturates, since a wrapped sum could land a far seek on real data.
  if (__builtin_add_overflow(base, offset, &target))
    target = offset < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  position_ = target;
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size > MaxSize) throw std::length_error("memory stream size");
  bytes_.resize(size_t(size > 0 ? size : 0));
}

void TMemoryStream::Clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  position_ = 0;
}

bool TMemoryStream::LoadFromFile(const AnsiString& fileName) {
  Clear();
  // A file too large for a stream is refused before it is read.
  if (FileSizeByName(fileName) > MaxSize) return false;
  std::string bytes;
  // Measured again, since the file may have grown after its size was asked.
  if (!ReadFileBytes(fileName, bytes) || int64_t(bytes.size()) > MaxSize) return false;
  bytes_.assign(bytes.begin(), bytes.end());
  return true;
}

bool TMemoryStream::SaveToFile(const AnsiString& fileName) const {
  if (fileName.IsEmpty() || IsWindowsOnlyPath(fileName.view())) return false;
  FILE* f = fopen(OsPath(fileName).c_str(), "wb");
  if (!f) return false;
  const bool written = bytes_.empty() || fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
  // fwrite may only fill the buffer, so a full disk can first show at the flush or the close.
  const bool flushed = fflush(f) == 0;
  const bool closed = fclose(f) == 0;
  return written && flushed && closed;
}
