// Packages that someone else wrote: truncated and corrupted files are refused
// with a last error and a text, never read out of bounds, never grown and never
// written to.
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/data/Fpacket.h"
#include "fuzz/FuzzFpacket.h"
#include "tests/QolnLib/data/PackTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Compared letter for letter with the last reported text, so any change to the message that Open
// reports for an unreadable catalogue must be made here too.
const char* const kCatalogText = "[Open]:Ошибка чтения каталога файл-пакета (ReadCatalog)";

// Three objects: unpacked, packed and deleted, and a pocket list.
std::string SamplePackage() {
  FPACK p(true);
  p.Open("sample");
  // One repeated letter packs far below 4000 bytes, which gives the second entry a stored size
  // clearly different from its unpacked size.
  const std::string z(4000, 'z');
  p.AddObject("plain", "plain body", 10, -1, "");
  p.AddObject("packed", z.data(), int64_t(z.size()), -1, "zlib_best");
  p.AddObject("gone", "xx", 2, -1, "");
  p.DeleteObject("gone");
  p.SetPocket("Pocket", 9, true, true);
  // Contents copies the raw bytes of the memory file, so catalogue changes still waiting in memory
  // have to be written before the copy is taken.
  p.CommitCatalog();
  return Contents(p.memoryFile);
}

struct Opened {
  bool result = false;
  int lastError = 0;
  int count = 0;
  std::vector<std::string> texts;
  // Set for any difference in the bytes, even at equal length. It stays false after a successful
  // Open, because no store is tried then.
  bool grew = false;
};

// Opens bytes as a package in memory, then tries to store into it.
Opened OpenBytes(const std::string& bytes, int maxObjects = 10000) {
  FPACK p(true);
  RecordingReporter r;
  p.errorReporter = &r;
  SetContents(p.memoryFile, bytes);
  Opened o;
  o.result = p.Open("", nullptr, maxObjects, true);
  // Error, count and texts are taken before the store attempts below, so they describe the opening
  // alone and not the refused stores.
  o.lastError = p.lastError;
  o.count = p.Count();
  o.texts = r.texts;
  if (!o.result) {
    p.AddObject("new", "data", 4, -1, "");
    p.UpdateObject("plain", "other", 5, -1, "");
    p.RenameObject("plain", "renamed");
    p.DeleteObjects("*", false);
    o.grew = Contents(p.memoryFile) != bytes;
  }
  return o;
}

}  // namespace

TEST(FPACKDamage, TheSampleOpens) {
  const Opened o = OpenBytes(SamplePackage());
  EXPECT_TRUE(o.result);
  // The deleted object still has its catalogue entry: plain, packed, gone and the pocket list make
  // four.
  EXPECT_EQ(o.count, 4);
  EXPECT_TRUE(o.texts.empty());
}

TEST(FPACKDamage, CorruptedHeadersAndCataloguesAreRefused) {
  const std::string good = SamplePackage();
  // Positions of the entries of "plain" and "packed" in the file. The cases add field offsets to
  // them: 0 body address, 4 name, 72 unpacked size, 76 stored size.
  const size_t e0 = EntryAt(good, 0), e1 = EntryAt(good, 1);
  // Body addresses count from the start of the file, and the first body follows the 338-byte
  // header. A stored size of catalog - 338 + 1 therefore ends exactly one byte inside the
  // catalogue.
  const int32_t catalog = int32_t(LE(good, 84, 4));
  struct Case {
    const char* what;
    size_t offset;
    int width;
    int64_t value;
  } cases[] = {
      {"negative count", 80, 4, -1},
      {"count past the catalogue", 80, 4, 5},
      {"huge count", 80, 4, 10000},
      {"catalogue inside the header", 84, 4, 337},
      {"catalogue past the end", 84, 4, int64_t(good.size()) + 1},
      {"catalogue offset negative", 84, 4, -338},
      {"catalogue cut short", 84, 4, int64_t(good.size()) - 4 * 121 + 1},
      {"body inside the header", e0 + 0, 4, 100},
      {"body past the catalogue", e0 + 0, 4, catalog},
      {"body offset negative", e0 + 0, 4, -1},
      {"body runs into the catalogue", e0 + 76, 4, catalog - 338 + 1},
      {"stored size negative", e0 + 76, 4, -10},
      {"unpacked size negative", e0 + 72, 4, -10},
      {"unpacked larger than its slot", e0 + 72, 4, 11},
      {"packed body claiming 2 GB", e1 + 72, 4, 0x7FFFFFFF},
      {"unterminated name", e0 + 4, 8, 0x4141414141414141},
      {"unterminated packer name", e1 + 88, 4, 0x41414141},
  };
  // Most cases miss the limit by little. Four entries of 121 bytes take 484, so a catalogue placed
  // at size - 484 + 1 has 483 bytes left, and a count of 5 would need 605.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    // PutLE patches a few bytes, which would leave a zero further on in the 64-byte name field.
    // This case fills the whole field and ignores its row's width and value. The std::string makes
    // the comparison one of text, not of pointers.
    if (c.what == std::string("unterminated name"))
      for (int i = 0; i < 64; ++i) bytes[e0 + 4 + size_t(i)] = 'A';
    else
      PutLE(bytes, c.offset, c.width, c.value);
    const Opened o = OpenBytes(bytes);
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.lastError, 6);
    EXPECT_EQ(o.count, 0);
    ASSERT_FALSE(o.texts.empty());
    EXPECT_EQ(o.texts.back(), kCatalogText);
    EXPECT_FALSE(o.grew);
  }
}

TEST(FPACKDamage, EveryTruncationIsRefused) {
  const std::string good = SamplePackage();
  // Starts at one byte, because an empty memory file is no truncated package: a new package in
  // memory is opened from just that.
  for (size_t n = 1; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    const Opened o = OpenBytes(good.substr(0, n));
    ASSERT_FALSE(o.result);
    EXPECT_EQ(o.lastError, 6);
    EXPECT_EQ(o.texts, std::vector<std::string>{kCatalogText});
    EXPECT_FALSE(o.grew);
  }
}

TEST(FPACKDamage, ARefusedFileOnDiskIsLeftAsItWas) {
  TempFolder dir;
  // The header and four entries alone take 338 + 484 = 822 bytes, so 700 cuts the package short
  // however small the packed body gets.
  const std::string cut = SamplePackage().substr(0, 700);
  dir.Write("cut.pak", cut);
  {
    FPACK p;
    EXPECT_FALSE(p.Open(dir / "cut.pak"));
    EXPECT_FALSE(p.AddObject("x", "y", 1, -1, ""));
    EXPECT_FALSE(p.SetPocket("P", -1, true, true));
  }
  EXPECT_EQ(dir.Read("cut.pak"), cut);
  // A good Open or a new package makes it usable again.
  FPACK p;
  EXPECT_FALSE(p.Open(dir / "cut.pak"));
  ASSERT_TRUE(p.CreateNew(dir / "fresh.pak"));
  EXPECT_TRUE(p.AddObject("x", "y", 1, -1, ""));
}

TEST(FPACKDamage, ADamagedPackedBodyFailsItsReadOnly) {
  std::string bytes = SamplePackage();
  const size_t e1 = EntryAt(bytes, 1);
  const size_t body = size_t(LE(bytes, e1, 4));
  const int stored = int(LE(bytes, e1 + 76, 4));
  // Every third byte from the third on is changed, within the stored size, so the catalogue and
  // the neighbouring bodies stay as they were.
  for (int i = 2; i < stored; i += 3) bytes[body + size_t(i)] = char(bytes[body + size_t(i)] ^ 0x33);
  FPACK p(true);
  SetContents(p.memoryFile, bytes);
  // Opening succeeds although the body is damaged: the damage shows up when the object is
  // unpacked.
  ASSERT_TRUE(p.Open("", nullptr, 10000, true));
  std::string out(4000, '\0');
  EXPECT_FALSE(p.GetObjectA("packed", out.data(), 4000));
  TMEM m;
  EXPECT_FALSE(p.GetObjBody("packed", &m));
  ASSERT_TRUE(p.GetObjBody("plain", &m));
  EXPECT_EQ(std::string(m.data, size_t(m.size)), "plain body");
}

TEST(FPACKDamage, APackedBodyThatUnpacksShortIsRefused) {
  std::string bytes = SamplePackage();
  PutLE(bytes, EntryAt(bytes, 1) + 72, 4, 4001);  // one byte more than the stream holds
  FPACK p(true);
  SetContents(p.memoryFile, bytes);
  ASSERT_TRUE(p.Open("", nullptr, 10000, true));
  // As large as the size the entry now claims, so the refusal cannot come from a buffer that is
  // too small.
  std::string out(4001, '\0');
  bool ok = true;
  EXPECT_FALSE(p.GetObjectA("packed", out.data(), 4001, &ok));
}

// Every byte of header and catalogue turned over in turn: whatever opens must
// read, change and open again (the fuzz entry's own checks).
TEST(FPACKDamage, EveryFlippedByteIsHandled) {
  const std::string good = SamplePackage();
  const size_t catalog = size_t(LE(good, 84, 4));
  int opened = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    if (i >= 88 && i < 338) continue;  // reserved bytes nobody reads
    // Body bytes are sampled, one in seven, to keep the run short; the fields before byte 88 and
    // the catalogue are covered in full.
    if (i >= 338 && i < catalog && i % 7 != 0) continue;
    // The fuzz entry gets one extra byte in front, so byte i of the package sits at i + 1 here,
    // and substr(1) below takes that byte off again.
    std::string input = std::string(1, char(0x02 | 0x40)) + good;
    input[i + 1] = char(input[i + 1] ^ 0xFF);
    fuzz_fpacket::TestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    FPACK p(true);
    SetContents(p.memoryFile, input.substr(1));
    if (p.Open("", nullptr, 10000, true)) ++opened;
  }
  // Shows that the loop did not meet refusals alone, which would leave reading and changing an
  // opened package untested.
  EXPECT_GT(opened, 0);
}
