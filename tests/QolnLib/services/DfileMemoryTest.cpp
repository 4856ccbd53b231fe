/*
 * Checks a file object held in memory and an owning byte buffer, first each alone and then
 * together. The memory file cases write, seek, resize and close, and compare the whole contents
 * through Contents, which puts the position back afterwards. Cases that reach the disk work in a
 * TempFolder. The last case sends a buffer through a memory file and back, with a Rewind in
 * between because LoadFrom starts at the file's position.
 */
#include "QolnLib/services/Dfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/rtl/MemoryStream.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Asks for one element of the full size, so the read gives 1 only when every byte arrived; an
// empty file skips it. The caller's position is restored, so a check can sit between two steps
// that depend on it.
std::string Contents(mFile& m) {
  const int64_t here = m.Tell();
  std::string bytes(size_t(m.GetSize()), '\0');
  m.Rewind();
  if (!bytes.empty()) {
    EXPECT_EQ(m.Read(bytes.data(), unsigned(bytes.size()), 1), 1u);
  }
  m.Seek(here, 0);
  return bytes;
}

}  // namespace

TEST(mFile, StartsAsAnEmptyNamedMemoryFile) {
  mFile unnamed;
  EXPECT_EQ(unnamed.fileName, "tempMemoryFile.$$$");
  EXPECT_EQ(unnamed.isMemory, 1);
  EXPECT_NE(unnamed.stream, nullptr);
  EXPECT_EQ(unnamed.GetSize(), 0);
  mFile named("out.html");
  EXPECT_EQ(named.fileName, "out.html");
}

TEST(mFile, WritesSeeksAndReadsBack) {
  mFile m;
  // The result counts elements, not bytes: 3 elements of 2 bytes give 3 and move the position by
  // 6.
  EXPECT_EQ(m.Write("abcdef", 2, 3), 3u);
  EXPECT_EQ(m.WriteS("gh"), 1);
  EXPECT_EQ(m.WriteS(""), 1);  // nothing to write counts as written
  EXPECT_EQ(m.Tell(), 8);
  EXPECT_EQ(m.GetSize(), 8);
  EXPECT_EQ(m.Tell(), 8);
  // Three back from the end at 8 is offset 5, so the next read gives f, g and h.
  EXPECT_EQ(m.Seek(-3, 2), 0);
  char buf[4] = {};
  EXPECT_EQ(m.Read(buf, 1, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "fgh");
  EXPECT_EQ(m.Read(buf, 1, 1), 0u);  // at the end
  m.Seek(6, 0);
  EXPECT_EQ(m.Read(buf, 4, 1), 0u);  // only 2 bytes left
  EXPECT_EQ(Contents(m), "abcdefgh");
  EXPECT_EQ(m.Flush(), 0);
}

TEST(mFile, ChSizeCutsAndExtendsWithZeros) {
  mFile m;
  m.WriteS("abcdef");
  EXPECT_EQ(m.ChSize(2), 0);
  EXPECT_EQ(Contents(m), "ab");
  EXPECT_EQ(m.ChSize(4), 0);
  // The explicit length keeps the two zeros, which a plain literal would lose.
  EXPECT_EQ(Contents(m), std::string("ab\0\0", 4));
  EXPECT_EQ(m.ChSize(-1), 1);
  EXPECT_EQ(m.Create("x", 3), 0);
  EXPECT_EQ(m.size, 3);
  EXPECT_EQ(Contents(m), std::string(3, '\0'));
}

// Close drops the bytes and the stream. After it GetSize and Tell give 1, the value Seek and
// ChSize give for failure, while element counts are 0. Assign makes an empty stream again.
TEST(mFile, WithoutAStreamGivesItsClosedValues) {
  mFile m;
  m.WriteS("lost");
  EXPECT_EQ(m.Close(), 0);
  EXPECT_EQ(m.stream, nullptr);
  char buf[4];
  EXPECT_EQ(m.GetSize(), 1);
  EXPECT_EQ(m.Tell(), 1);
  EXPECT_EQ(m.Seek(0, 0), 1);
  EXPECT_EQ(m.ChSize(0), 1);
  EXPECT_EQ(m.Read(buf, 1, 1), 0u);
  EXPECT_EQ(m.Write(buf, 1, 1), 0u);
  EXPECT_FALSE(m.SaveToDisk());
  EXPECT_EQ(m.Assign("again"), 0);
  EXPECT_EQ(m.GetSize(), 0);
  EXPECT_EQ(m.Remove(), 0);
  EXPECT_EQ(m.stream, nullptr);
}

TEST(mFile, AssignDoesNotReadTheDiskFileAndSaveToDiskReplacesIt) {
  TempFolder dir;
  dir.Write("page.html", std::string(300, 'o'));
  mFile m;
  EXPECT_EQ(m.Assign(dir / "page.html"), 0);
  EXPECT_EQ(m.GetSize(), 0);
  m.WriteS("<p>new</p>");
  // Saving from the middle shows that the whole buffer goes out and the position survives.
  m.Seek(3, 0);
  ASSERT_TRUE(m.SaveToDisk());
  EXPECT_EQ(m.Tell(), 3);
  EXPECT_EQ(dir.Read("page.html"), "<p>new</p>");
  // Remove drops the memory only.
  m.Remove();
  EXPECT_EQ(dir.Read("page.html"), "<p>new</p>");
}

TEST(mFile, AHugeWritePositionFailsCleanly) {
  mFile m;
  m.Seek(int64_t(1) << 62, 0);
  // The write would need a buffer reaching 2^62 bytes, so no element is written.
  EXPECT_EQ(m.Write("x", 1, 1), 0u);
  EXPECT_EQ(m.ChSize(int64_t(1) << 62), 1);
}

TEST(TMEM, ConstructionAndSet) {
  for (int64_t n : {int64_t(0), int64_t(-1)}) {
    TMEM none(n);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.size, 0);
    EXPECT_EQ(none.spareWord, 0u);
  }
  TMEM m(3);
  EXPECT_NE(m.data, nullptr);
  EXPECT_EQ(m.size, 3);
  // 65 is the fill byte, the code of 'A'.
  EXPECT_TRUE(m.Set(5, 65));
  EXPECT_EQ(std::string(m.data, size_t(m.size)), "AAAAA");
  EXPECT_TRUE(m.Set(0));
  EXPECT_EQ(m.data, nullptr);
  EXPECT_EQ(m.size, 0);
  EXPECT_FALSE(m.Set(int64_t(1) << 40));  // beyond the 32-bit size
  EXPECT_EQ(m.data, nullptr);
  m.Assign("abc");
  // The terminator is stored and counted, so "abc" takes 4 bytes.
  EXPECT_EQ(m.size, 4);
  EXPECT_EQ(std::string(m.data, 4), std::string("abc\0", 4));
}

TEST(TMEM, CopiesOwnTheirBytes) {
  TMEM a;
  a.Assign("xy");
  TMEM b(a);
  b.data[0] = 'Q';
  EXPECT_STREQ(a.data, "xy");
  TMEM c;
  c = b;
  EXPECT_STREQ(c.data, "Qy");
  TMEM d(std::move(c));
  EXPECT_EQ(c.data, nullptr);
  EXPECT_STREQ(d.data, "Qy");
  // A moved-from object can still be assigned to.
  c = TMEM();
  EXPECT_EQ(c.data, nullptr);
}

TEST(TMEM, LoadFromAFile) {
  TempFolder dir;
  dir.Write("d.bin", std::string("ab\0cd", 5));
  dir.Write("empty.bin", "");
  TMEM m;
  ASSERT_TRUE(m.LoadFrom(dir / "d.bin", false));
  EXPECT_EQ(std::string(m.data, size_t(m.size)), std::string("ab\0cd", 5));
  ASSERT_TRUE(m.LoadFrom(dir / "d.bin", true));
  // With true, a zero follows the 5 bytes read and is counted in the size.
  EXPECT_EQ(m.size, 6);
  EXPECT_EQ(m.data[5], 0);
  EXPECT_FALSE(m.LoadFrom(dir / "missing.bin", true));
  // A failed load must not create the file, as Assign of a dFile would.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.bin"));
  EXPECT_FALSE(m.LoadFrom(dir / "empty.bin", true));
  EXPECT_EQ(m.size, 1);  // only the zero
  EXPECT_FALSE(m.LoadFrom(static_cast<xFile*>(nullptr), false));
  // From the file's position: what is left is shorter than the size.
  dFile f;
  ASSERT_EQ(f.Assign(dir / "d.bin"), 0);
  f.Seek(2, 0);
  EXPECT_FALSE(m.LoadFrom(&f, false));
}

TEST(TMEM, SaveToAFileObjectAndReadBack) {
  mFile mem;
  TMEM m;
  m.Assign("hi");
  EXPECT_TRUE(m.SaveTo(&mem));
  EXPECT_EQ(mem.GetSize(), 3);
  mem.Rewind();
  TMEM back;
  ASSERT_TRUE(back.LoadFrom(&mem, false));
  EXPECT_STREQ(back.data, "hi");
  TMEM none;
  // Nothing to save counts as success, while a closed target fails.
  EXPECT_TRUE(none.SaveTo(&mem));
  mFile closed;
  closed.Close();
  EXPECT_FALSE(m.SaveTo(&closed));
}
