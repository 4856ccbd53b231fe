// TStream and TMemoryStream: a byte stream with a position, and one held in a
// growable buffer. As in the VCL, the position may be set past the end or
// below 0; reading there gives nothing, writing past the end grows the stream
// (the gap reads as zeros), writing below 0 writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"

// Origins of Seek.
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

class TStream {
public:
  virtual ~TStream() = default;

  // Bytes transferred (0 .. count); a negative count transfers nothing.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // The new position.
  virtual int64_t Seek(int64_t offset, int origin) = 0;

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size) = 0;
};

class TMemoryStream : public TStream {
public:
  // The largest size, as the VCL's 32-bit stream sizes allow; writes and
  // sizes beyond it fail.
  static constexpr int64_t MaxSize = INT32_MAX;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return int64_t(bytes_.size()); }
  // A negative size counts as 0; growing fills with zeros. The position stays,
  // even past the new end. Throws std::length_error beyond MaxSize.
  void SetSize(int64_t size) override;
  void Clear();

  // Never null while the stream holds bytes.
  uint8_t* Memory() { return bytes_.data(); }
  const uint8_t* Memory() const { return bytes_.data(); }

  // False when the file cannot be read or written whole; a failed load leaves
  // the stream empty.
  bool LoadFromFile(const AnsiString& fileName);
  bool SaveToFile(const AnsiString& fileName) const;

private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};
