/*
 * Checks CopyTo, which copies from the current position of one file object to another, on disk or
 * in memory. A count limits the copy, and uint64_t(-1) means up to the end of the source. The
 * result is 0 on success and 1 when fewer bytes than asked could be read, a write failed or the
 * source is closed. Disk results are read back through the temporary folder, after the target has
 * been closed or has gone out of scope.
 */
#include "QolnLib/services/Dfile.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "tests/platform/rtl/TempFolder.h"

namespace {

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // The added i / 251 matters: i * 7 alone repeats every 256 bytes, and 32000 is 125 * 256, so all
  // blocks would look alike and a repeated or swapped one would go unnoticed.
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
  return s;
}

}  // namespace

// Sizes around the 32000-byte block: none, less than one, exactly one, one and
// a remainder, two and a remainder of 1.
class CopyToSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(CopyToSizes, CopiesTheRestOfTheFileByteForByte) {
  TempFolder dir;
  const std::string bytes = Pattern(GetParam());
  dir.Write("src.bin", bytes);
  dir.Write("dst.bin", std::string(GetParam() + 5000, 'o'));  // longer: must be emptied first
  {
    dFile src, dst;
    ASSERT_EQ(src.Assign(dir / "src.bin"), 0);
    ASSERT_EQ(dst.Assign(dir / "dst.bin"), 0);
    // Assign opens the file with its old content, and without this the 5000 extra bytes would
    // remain after the copy.
    ASSERT_EQ(dst.ChSize(0), 0);
    EXPECT_EQ(src.CopyTo(dst, uint64_t(-1)), 0);
    EXPECT_EQ(src.Tell(), int64_t(bytes.size()));
    EXPECT_EQ(dst.Tell(), int64_t(bytes.size()));
  }
  EXPECT_EQ(dir.Read("dst.bin"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Blocks, CopyToSizes, ::testing::Values(0, 1, 31999, 32000, 32001, 64001, 100000),
                         ::testing::PrintToStringParamName());

TEST(CopyTo, CountZeroAndEndOfFileCopyNothing) {
  TempFolder dir;
  dir.Write("src.bin", "abc");
  dFile src, dst;
  ASSERT_EQ(src.Assign(dir / "src.bin"), 0);
  ASSERT_EQ(dst.Create(dir / "dst.bin", -1), 0);
  EXPECT_EQ(src.CopyTo(dst, 0), 0);
  // The 2 counts from the end of the file, as in fseek, so nothing is left to copy; that is
  // success, not a short read.
  src.Seek(0, 2);
  EXPECT_EQ(src.CopyTo(dst, uint64_t(-1)), 0);
  EXPECT_EQ(dst.GetSize(), 0);
}

TEST(CopyTo, FromTheMiddleCopiesACount) {
  TempFolder dir;
  dir.Write("src.bin", "0123456789");
  dFile src, dst;
  ASSERT_EQ(src.Assign(dir / "src.bin"), 0);
  ASSERT_EQ(dst.Create(dir / "dst.bin", -1), 0);
  src.Seek(2, 0);
  EXPECT_EQ(src.CopyTo(dst, 5), 0);
  dst.Close();
  EXPECT_EQ(dir.Read("dst.bin"), "23456");
}

TEST(CopyTo, AShortReadWritesOnlyWhatWasReadAndStops) {
  TempFolder dir;
  // With 10 bytes the first block already falls short; with 40000 one full block of 32000 is
  // followed by 8000.
  for (size_t have : {size_t(10), size_t(40000)}) {
    const std::string bytes = Pattern(have);
    dir.Write("src.bin", bytes);
    {
      dFile src, dst;
      ASSERT_EQ(src.Assign(dir / "src.bin"), 0);
      ASSERT_EQ(dst.Create(dir / "dst.bin", -1), 0);
      // The result is 1, yet the bytes that were read are in the target, so a failed copy can
      // leave a partial file.
      EXPECT_EQ(src.CopyTo(dst, have + 70000), 1);
    }
    EXPECT_EQ(dir.Read("dst.bin"), bytes) << have;
  }
}

TEST(CopyTo, FromAShortMemoryFile) {
  TempFolder dir;
  mFile mem;
  mem.WriteS("12345");
  // Writing left the position at the end, and CopyTo starts from the position.
  mem.Rewind();
  {
    dFile dst;
    ASSERT_EQ(dst.Create(dir / "dst.bin", -1), 0);
    EXPECT_EQ(mem.CopyTo(dst, 9), 1);
  }
  EXPECT_EQ(dir.Read("dst.bin"), "12345");
}

TEST(CopyTo, BetweenMemoryFiles) {
  const std::string bytes = Pattern(70001);
  mFile a, b;
  ASSERT_EQ(a.Write(bytes.data(), unsigned(bytes.size()), 1), 1u);
  a.Seek(1, 0);
  EXPECT_EQ(a.CopyTo(b, uint64_t(-1)), 0);
  std::string back(70000, '\0');
  b.Rewind();
  // Read returns the number of items, here one of 70000 bytes, and not a byte count.
  ASSERT_EQ(b.Read(back.data(), 70000, 1), 1u);
  EXPECT_EQ(back, bytes.substr(1));
}

TEST(CopyTo, AFailedWriteIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempFolder dir;
  dir.Write("src.bin", Pattern(100000));
  dFile src, full;
  ASSERT_EQ(src.Assign(dir / "src.bin"), 0);
  // Each write to this Linux device fails as if the disk were full, though opening it succeeds.
  ASSERT_EQ(full.Assign("/dev/full"), 0);
  EXPECT_EQ(src.CopyTo(full, uint64_t(-1)), 1);
}

TEST(CopyTo, FromAClosedFileFails) {
  dFile closed;
  mFile dst;
  // A closed source is an error even when copying to the end, unlike an open one with nothing
  // left.
  EXPECT_EQ(closed.CopyTo(dst, uint64_t(-1)), 1);
  EXPECT_EQ(closed.CopyTo(dst, 10), 1);
  EXPECT_EQ(dst.GetSize(), 0);
}
