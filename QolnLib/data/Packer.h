// Body packers: a packer turns a body into its stored form and back by a
// method named in the body's catalogue entry. TCompressor offers three zlib
// methods, named exactly (case counts):
//   "zlib_pak1"  zlib compress / uncompress at the default level
//   "zlib_best"  a deflate stream at level 9, read back by inflate
//   "zlib_fast"  a deflate stream at level 1, read back by inflate
// All three write the zlib stream format with zlib's default window.
#pragma once

#include <cstdint>

class TPacker {
public:
  virtual ~TPacker() = default;

  // pack true packs, false unpacks source (sourceLength bytes) with the named
  // method into destination. *size holds the destination's capacity on entry
  // and the number of bytes written on success. False for an unknown method, a
  // destination too small for the whole result, or data that does not unpack.
  virtual bool Process(bool pack, const void* source, const char* method, int32_t* size, int32_t sourceLength,
                       void* destination) = 0;

  // The destination that packing a body of length bytes is given: always
  // enough for the zlib methods.
  static int64_t WorkSize(int64_t length) { return length + length / 100 + 1024; }
  // The most that the zlib methods unpack from stored bytes, with room for a
  // stream's fixed bytes: a record claiming more is damaged, and would make a
  // reader allocate without bound.
  static int64_t MaxUnpackedSize(int64_t stored) { return stored * 1032 + 1024; }
};

class TCompressor : public TPacker {
public:
  static constexpr int32_t kDefaultSpare = 16384;

  // Width of the packer-name field in the packed-file record that the loading
  // utilities write; 32 when built, they set 10.
  int32_t nameWidth = 32;
  // Kept for the record's sake; no operation reads it.
  int32_t spareSetting = kDefaultSpare;

  // Keeps no state between calls: each builds and ends its own zlib stream.
  bool Process(bool pack, const void* source, const char* method, int32_t* size, int32_t sourceLength,
               void* destination) override;
};
