/*
 * Checks a growing byte buffer with one position shared by reading, writing and seeking. Reads and
 * writes return the bytes they moved, so a short count or 0 marks the end or a bad position.
 */
#include "platform/rtl/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"

TEST(TMemoryStream, ReadWriteSeekAndSize) {
  TMemoryStream s;
  EXPECT_EQ(s.Write("hello", 5), 5);
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Size(), 5);
  // Two back from the end of 5 is 3, which leaves "lo" to read.
  EXPECT_EQ(s.Seek(-2, soFromEnd), 3);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "lo");
  EXPECT_EQ(s.Read(buf, 1), 0);
  s.SetPosition(1);
  EXPECT_EQ(s.Seek(1, soFromCurrent), 2);
  // Writing inside the bytes overwrites them: the size stays 5.
  EXPECT_EQ(s.Write("LL", 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 5), "heLLo");
  EXPECT_EQ(s.Read(buf, -1), 0);
}

TEST(TMemoryStream, PositionsOutsideTheBytes) {
  TMemoryStream s;
  s.Write("ab", 2);
  s.SetPosition(4);
  EXPECT_EQ(s.Write("z", 1), 1);  // the gap reads as zeros
  EXPECT_EQ(s.Size(), 5);
  // The explicit length keeps the zero bytes, where a plain literal would end at the first.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 5), std::string("ab\0\0z", 5));
  s.SetPosition(-1);
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0);
  EXPECT_EQ(s.Write("q", 1), 0);
  s.SetPosition(9);
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 9);  // kept past the new end
  EXPECT_EQ(s.Read(&c, 1), 0);
  s.SetSize(-4);
  EXPECT_EQ(s.Size(), 0);
  s.Clear();
  EXPECT_EQ(s.Position(), 0);
}

TEST(TMemoryStream, FilesRoundTrip) {
  TempFolder dir;
  TMemoryStream s;
  s.Write(std::string("a\0b", 3).data(), 3);
  ASSERT_TRUE(s.SaveToFile(dir / "m.bin"));
  EXPECT_EQ(dir.Read("m.bin"), std::string("a\0b", 3));
  TMemoryStream t;
  t.Write("old", 3);
  ASSERT_TRUE(t.LoadFromFile(dir / "m.bin"));
  EXPECT_EQ(t.Size(), 3);
  EXPECT_EQ(t.Position(), 0);
  // A failed load also drops the bytes held before.
  EXPECT_FALSE(t.LoadFromFile(dir / "none.bin"));
  EXPECT_EQ(t.Size(), 0);
  EXPECT_FALSE(s.SaveToFile(dir / "no/dir/m.bin"));
}
