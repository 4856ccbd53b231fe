// What the package-file tests share: a reporter that records its texts, a
// memory file whose writes and seeks can be made to fail, and readers of the
// little-endian fields of a package's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "platform/rtl/MemoryStream.h"

class RecordingReporter : public TFPErrorReporter {
public:
  std::vector<std::string> texts;
  bool numbersAllZero = true;

  void Report(const AnsiString& text, int a, int b) override {
    texts.push_back(text.str());
    if (a != 0 || b != 0) numbersAllZero = false;
  }
};

// A memory file that refuses writes once budget bytes have been written (a
// negative budget never refuses) and seeks while failSeeks is set.
class FailingFile : public mFile {
public:
  int64_t budget = -1;
  bool failSeeks = false;
  int writes = 0;

  unsigned Write(const void* buf, unsigned size, unsigned count) override {
    const int64_t bytes = int64_t(size) * count;
    if (budget >= 0) {
      if (bytes > budget) return 0;
      budget -= bytes;
    }
    ++writes;
    return mFile::Write(buf, size, count);
  }
  int ChSize(int64_t size) override {
    ++writes;
    return mFile::ChSize(size);
  }
  int Seek(int64_t offset, int origin) override { return failSeeks ? 1 : mFile::Seek(offset, origin); }
};

// The whole content of a memory file.
inline std::string Contents(mFile& file) {
  if (!file.stream) return std::string();
  return std::string(reinterpret_cast<const char*>(file.stream->Memory()), size_t(file.stream->Size()));
}

inline void SetContents(mFile& file, const std::string& bytes) {
  file.Create("package", -1);
  file.Write(bytes.data(), unsigned(bytes.size()), 1);
  file.Rewind();
}

inline int64_t LE(const std::string& bytes, size_t offset, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | uint8_t(bytes[offset + size_t(i)]);
  if (width < 8 && (v >> (8 * width - 1)) & 1) v |= ~uint64_t(0) << (8 * width);
  return int64_t(v);
}

inline void PutLE(std::string& bytes, size_t offset, int width, int64_t value) {
  for (int i = 0; i < width; ++i) bytes[offset + size_t(i)] = char((uint64_t(value) >> (8 * i)) & 0xFF);
}

// Offset of catalogue entry i in a package's bytes.
inline size_t EntryAt(const std::string& bytes, int i) {
  return size_t(LE(bytes, 84, 4)) + size_t(i) * PackLayout::kDescriptorSize;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// An object added with the body's bytes as they are.
inline bool PackAdd(FPACK& p, const std::string& name, const std::string& body, int type = -1,
                    const char* packer = "") {
  return p.AddObject(AnsiString(name), body.data(), int64_t(body.size()), type, packer);
}

// The object's body; "<missing>" when it cannot be read.
inline std::string PackBody(FPACK& p, const std::string& name) {
  TMEM m;
  if (!p.GetObjBody(AnsiString(name), &m)) return "<missing>";
  return std::string(m.data ? m.data : "", size_t(m.size));
}
