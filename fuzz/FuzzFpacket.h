// Fuzz entry over package files: any bytes opened as a package in memory, every
// object read back and rendered as text and as a number, and, for a package
// that opens, changes and a copy into a fresh package whose results must open
// again. Shared by the libFuzzer target and the replay test of the kept
// inputs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketLoaders.h"
#include "fuzz/FuzzCheck.h"
#include "platform/rtl/MemoryStream.h"

namespace fuzz_fpacket {

class CheckingReporter : public TFPErrorReporter {
public:
  int count = 0;
  void Report(const AnsiString& text, int a, int b) override {
    FUZZ_CHECK(!text.IsEmpty() && text[1] == '[');
    FUZZ_CHECK(a == 0 && b == 0);
    ++count;
  }
};

inline int64_t FileSize(FPACK& p) { return p.memoryFile.stream ? p.memoryFile.stream->Size() : 0; }

// The object rendered as text and read as a number, in every way a caller
// may ask; a packed-file record is unpacked.
inline void RenderValue(FPACK& p, const AnsiString& name) {
  for (const char* format : {static_cast<const char*>(nullptr), "%5.2f|%x", "%s%n"}) {
    for (bool swap : {false, true}) {
      (void)p.GetStringValue(name, format, swap);
      FUZZ_CHECK(p.lastError == 0 || p.lastError == 2 || p.lastError == 6);
    }
  }
  (void)p.GetFloatValue(name);
  TMEM unpacked;
  if (DecompressFrom(&p, name, unpacked)) FUZZ_CHECK(unpacked.size > 1 && unpacked.data[unpacked.size - 1] == 0);
}

// Every object read by name in its own pocket, into a buffer of its size and
// into one sized by the package.
inline void ReadEverything(FPACK& p) {
  const int n = p.Count();
  for (int i = 0; i < n; ++i) {
    const ONEOBJECTDESCRIPTOR d = p.catalog[size_t(i)];
    const AnsiString name(std::string(d.Name()));
    // Under "no pocket" nothing is found: such entries are read across all pockets.
    p.currentPocket = d.pocket == FPACK::kNoPocket ? FPACK::kAllPockets : d.pocket;
    const int found = p.GetNumObjectByName(name);
    FUZZ_CHECK(found >= 0 && found <= i);
    // An earlier object of the same name in the pocket is the one read.
    const ONEOBJECTDESCRIPTOR f = p.catalog[size_t(found)];
    // A deleted entry's sizes are never used, so they are not bounded on opening.
    std::vector<char> buffer(f.IsDeleted() ? 1 : size_t(f.unpackedSize) + 1);
    bool sumOk = false;
    const bool read = p.GetObjectA(name, buffer.data(), int64_t(buffer.size()), &sumOk);
    TMEM body;
    const bool loaded = p.GetObjBody(name, &body);
    FUZZ_CHECK(read == loaded);
    if (loaded) FUZZ_CHECK(body.size == f.unpackedSize && !f.IsDeleted());
    mFile out;
    (void)p.GetObjBody(name, &out);
    RenderValue(p, name);
  }
  p.currentPocket = FPACK::kAllPockets;
  (void)p.GetObjectRecByNum(-2);
  p.SetPocket(nullptr);
  (void)p.GetPocketsString();
}

// Changes made to a package that opened: what is written must open again with
// the objects it should hold.
inline void ChangeAndReopen(FPACK& p, uint8_t mode) {
  const std::string big(size_t(mode) * 3, 'x');
  // Storing anew compacts the catalogue, which may shrink it.
  for (int i = 0; i < p.Count() && i < 8; ++i) {
    const ONEOBJECTDESCRIPTOR d = p.catalog[size_t(i)];
    if (d.readOnly || d.Name() == FPACK::kPocketsInfoName) continue;
    p.currentPocket = d.pocket;
    const std::string body = (i & 1) ? big : std::string("s");
    (void)p.UpdateObject(AnsiString(std::string(d.Name())), body.data(), int64_t(body.size()), -1,
                         (mode & 0x40) ? "zlib_fast" : "");
  }
  p.SetPocket(nullptr);
  FUZZ_CHECK(p.AddObject("added", big.data(), int64_t(big.size()), -1, "zlib_best"));
  (void)p.SetPocket("fuzz pocket", -1, true, true);
  (void)p.DeleteObjects((mode & 0x80) ? "*a*" : "?", (mode & 0x20) != 0);
  p.SetPocket(nullptr);
  FUZZ_CHECK(p.CommitCatalog());
  const int live = p.Count();
  FUZZ_CHECK(FileSize(p) == int64_t(p.header.catalogOffset) + int64_t(live) * PackLayout::kDescriptorSize);

  FUZZ_CHECK(p.Open("", nullptr, 100000, true));
  FUZZ_CHECK(p.Count() == live);
  ReadEverything(p);

  // Everything copied into a fresh package, which must open again whole.
  FPACK copy(true);
  FUZZ_CHECK(copy.Open("copy"));
  (void)(copy &= p);
  FUZZ_CHECK(copy.CommitCatalog());
  const int copied = copy.Count();
  FUZZ_CHECK(FileSize(copy) == int64_t(copy.header.catalogOffset) + int64_t(copied) * PackLayout::kDescriptorSize);
  FUZZ_CHECK(copy.Open("", nullptr, 100000, true));
  FUZZ_CHECK(copy.Count() == copied);
  ReadEverything(copy);
}

// Mode bits: 0 ask for the signature "QOLN", 1 make changes afterwards,
// 2..7 vary the changes. The rest of the input is the file.
inline int TestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  FPACK p(true);
  CheckingReporter reporter;
  p.errorReporter = &reporter;
  p.memoryFile.Create("fuzz.pak", -1);
  if (!in.text.empty()) p.memoryFile.Write(in.text.data(), unsigned(in.text.size()), 1);
  const int64_t before = FileSize(p);

  const bool opened = p.Open("", in.Bit(0) ? "QOLN" : nullptr, 10000, true);
  if (!opened) {
    FUZZ_CHECK(reporter.count > 0);
    FUZZ_CHECK(p.lastError == 6);
    // A refused package stores nothing and does not grow.
    FUZZ_CHECK(!p.AddObject("x", "y", 1, -1, ""));
    FUZZ_CHECK(FileSize(p) == before);
    ReadEverything(p);
    return 0;
  }
  FUZZ_CHECK(p.currentPocket == 0);
  FUZZ_CHECK(p.header.catalogOffset >= PackLayout::kHeaderSize);
  for (const ONEOBJECTDESCRIPTOR& d : p.catalog) {
    FUZZ_CHECK(d.bodyOffset >= PackLayout::kHeaderSize);
    FUZZ_CHECK(int64_t(d.bodyOffset) + d.storedSize <= p.header.catalogOffset);
  }
  ReadEverything(p);
  if (in.Bit(1)) ChangeAndReopen(p, in.mode);
  return 0;
}

}  // namespace fuzz_fpacket
