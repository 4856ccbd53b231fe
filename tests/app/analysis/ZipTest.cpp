/*
 * Checks vZip by writing entries to an archive in a temporary folder and reading them back as
 * text, numbers, arrays, raw buffers and streams. Open fixes the path, the password and whether an
 * old archive is dropped, so it comes before the reads and writes. Failed reads are expected to
 * show up as empty text, zero, false or an emptied stream. The last tests cover vCustomArchive,
 * the parser configuration password and DosNow; the latter two change process-wide state and put
 * it back.
 */
#include "app/common/vZip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/analysis/ParserConfigPassword.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

class ZipTest : public ::testing::Test {
protected:
  // Must stay declared before archive, whose initializer uses it: members are initialized in
  // declaration order.
  TempFolder folder;
  AnsiString archive = AnsiString(folder / "test.zip");
};

TEST_F(ZipTest, ProtectedConfigurationRoundTrip) {
  const AnsiString text = "pageExts=.html;.htm;\nSP { name='Googlebot'; } sp;\n";
  {
    // The inner scope destroys the writer first, so the text checked below comes from the archive
    // through a second object.
    vZip zip;
    zip.Open(archive, true, GetParserConfigPassword());
    EXPECT_FALSE(zip.perEntryPasswords);
    ASSERT_TRUE(zip.WriteText("config.txt", text));
  }
  vZip reader;
  reader.Open(archive, false, GetParserConfigPassword());
  EXPECT_EQ(reader.ReadText("config.txt"), text);

  // Another password, no password, a missing entry or archive: an empty text.
  vZip wrong;
  // Has the same shape as the default password (20 characters, digits and letters alternating), so
  // the read must fail on the value, not the form.
  wrong.Open(archive, false, "0a1b2c3d4e5f6g7h8i9j");
  EXPECT_EQ(wrong.ReadText("config.txt"), "");
  wrong.Open(archive, false, "");
  EXPECT_EQ(wrong.ReadText("config.txt"), "");
  EXPECT_EQ(reader.ReadText("other.txt"), "");
  reader.Open(AnsiString(folder / "missing.set"), false, GetParserConfigPassword());
  EXPECT_EQ(reader.ReadText("config.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.set"));
}

TEST_F(ZipTest, TypedEntriesRoundTrip) {
  vZip zip;
  zip.Open(archive, true, "pw");
  ASSERT_TRUE(zip.WriteInt("int", -123456789));
  ASSERT_TRUE(zip.WriteDouble("double", 0.020833333333));
  ASSERT_TRUE(zip.WriteText("empty", ""));
  vSimpleArray<char> bytes;
  // The zero byte and 0xFF show that length is counted, not ended at a terminator.
  for (char c : {'a', '\0', 'b', '\xFF'}) bytes.Add(c);
  ASSERT_TRUE(zip.WriteArray("array", bytes));

  EXPECT_EQ(zip.ReadInt("int"), -123456789);
  EXPECT_DOUBLE_EQ(zip.ReadDouble("double"), 0.020833333333);
  EXPECT_EQ(zip.ReadText("empty"), "");
  // bytes still holds four items here, so a count of 0 proves that ReadArray replaces the old
  // content. An entry of no bytes still reads as true.
  EXPECT_TRUE(zip.ReadArray("empty", bytes));
  EXPECT_EQ(bytes.count, 0);

  vSimpleArray<char> back;
  ASSERT_TRUE(zip.ReadArray("array", back));
  ASSERT_EQ(back.count, 4);
  EXPECT_EQ(std::memcmp(back.data, "a\0b\xFF", 4), 0);
  // WriteInt stores four raw bytes: -123456789 is 0xF8A432EB, so the entry holds EB 32 A4 F8.
  ASSERT_TRUE(zip.ReadArray("int", back));
  EXPECT_EQ(back.count, 4);
  const int32_t value = -123456789;
  EXPECT_EQ(std::memcmp(back.data, &value, 4), 0);  // little-endian on disk
}

TEST_F(ZipTest, ShortOrMissingEntriesReadAsZero) {
  vZip zip;
  zip.Open(archive, true, "");
  ASSERT_TRUE(zip.WriteText("three", "abc"));
  ASSERT_TRUE(zip.WriteInt("four", 7));
  // Three bytes are too few for a four-byte int, and the four bytes of "four" too few for a
  // double: the result is 0, not a partly filled value.
  EXPECT_EQ(zip.ReadInt("three"), 0);
  EXPECT_EQ(zip.ReadDouble("four"), 0);
  EXPECT_EQ(zip.ReadInt("missing"), 0);
  EXPECT_EQ(zip.ReadDouble("missing"), 0);
}

TEST_F(ZipTest, ReadBufferCopiesAtMostTheEntry) {
  vZip zip;
  zip.Open(archive, true, "");
  ASSERT_TRUE(zip.WriteBuffer("b", "12345", 5));
  // One byte more than the largest request below, so the last dot would reveal a write past the
  // size given.
  char buffer[9];
  std::memset(buffer, '.', sizeof buffer);
  // The entry has 5 bytes and 8 are asked for: 5 are copied, the rest of the buffer keeps its
  // dots, and the result is still true.
  EXPECT_TRUE(zip.ReadBuffer("b", buffer, 8));
  EXPECT_EQ(std::string(buffer, 9), "12345....");
  std::memset(buffer, '.', sizeof buffer);
  EXPECT_TRUE(zip.ReadBuffer("b", buffer, 3));
  EXPECT_EQ(std::string(buffer, 9), "123......");
  EXPECT_FALSE(zip.ReadBuffer("none", buffer, 3));
  EXPECT_EQ(std::string(buffer, 9), "123......");
  EXPECT_FALSE(zip.WriteBuffer("neg", buffer, -1));
}

TEST_F(ZipTest, WriteStreamLeavesTheComponentStreamAlone) {
  vZip zip;
  zip.Open(archive, true, "");
  ASSERT_TRUE(zip.WriteText("seed", "component"));
  TMemoryStream* own = zip.ReadStream("seed");
  // The pointer is the component's own stream, so the caller must not free it, and a later
  // ReadStream changes what it shows.
  ASSERT_EQ(own, &zip.component->ZipStream());

  TMemoryStream first, second;
  first.Write("first", 5);
  second.Write("the second", 10);
  ASSERT_TRUE(zip.WriteStream("s1", first));
  ASSERT_TRUE(zip.WriteStream("s2", second));
  EXPECT_EQ(own->Size(), 9);
  EXPECT_EQ(std::memcmp(own->Memory(), "component", 9), 0);
  EXPECT_EQ(zip.ReadText("s1"), "first");
  EXPECT_EQ(zip.ReadText("s2"), "the second");
}

TEST_F(ZipTest, ReadStreamOfAMissingEntryIsEmptied) {
  vZip zip;
  zip.Open(archive, true, "");
  ASSERT_TRUE(zip.WriteText("x", "something"));
  // Fills the shared stream with 9 bytes first, so that size 0 afterwards proves it was cleared
  // and holds no stale data.
  ASSERT_EQ(zip.ReadStream("x")->Size(), 9);
  TMemoryStream* stream = zip.ReadStream("y");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size(), 0);
}

TEST_F(ZipTest, OpenWithRecreateStartsANewArchive) {
  {
    vZip zip;
    zip.Open(archive, true, "");
    ASSERT_TRUE(zip.WriteText("old", "old"));
  }
  vZip zip;
  zip.Open(archive, false, "");
  ASSERT_TRUE(zip.WriteText("kept", "kept"));
  EXPECT_EQ(zip.ReadText("old"), "old");
  // Recreating removes the file at once; it exists again after the next write.
  zip.Open(archive, true, "");
  EXPECT_FALSE(std::filesystem::exists(archive.c_str()));
  ASSERT_TRUE(zip.WriteText("new", "new"));
  EXPECT_EQ(zip.ReadText("old"), "");
  EXPECT_EQ(zip.ReadText("kept"), "");
  EXPECT_EQ(zip.ReadText("new"), "new");
}

TEST_F(ZipTest, DeleteEntryCountsWhatWentAway) {
  vZip zip;
  zip.Open(archive, true, "");
  ASSERT_TRUE(zip.WriteText("a", "1"));
  ASSERT_TRUE(zip.WriteText("b", "2"));
  EXPECT_EQ(zip.DeleteEntry("a"), 1);
  EXPECT_EQ(zip.DeleteEntry("a"), 0);
  EXPECT_EQ(zip.ReadText("a"), "");
  EXPECT_EQ(zip.ReadText("b"), "2");
}

TEST_F(ZipTest, EntryNamesWithDotDotAreRefused) {
  vZip zip;
  zip.Open(archive, true, "");
  // One valid entry makes the count of 1 below meaningful: the refused names added nothing and
  // removed nothing.
  ASSERT_TRUE(zip.WriteText("report/index.html", "<html>"));
  // The second name enters report, returns to the root and then climbs above it; the third does so
  // with a backslash, which vZip treats as a separator.
  for (const char* name : {"../outside.txt", "report/../../outside.txt", "..\\outside.txt", "/etc/passwd"}) {
    EXPECT_FALSE(zip.WriteText(name, "bad")) << name;
    EXPECT_EQ(zip.ReadText(name), "") << name;
    EXPECT_EQ(zip.DeleteEntry(name), 0) << name;
  }
  EXPECT_EQ(zip.component->EntryNames().size(), 1u);
  EXPECT_EQ(zip.ReadText("report\\index.html"), "<html>");
}

TEST_F(ZipTest, PerEntryPasswords) {
  EXPECT_EQ(vZip::GetEntryPassword("config.txt"), vZip::GetEntryPassword("config.txt"));
  EXPECT_NE(vZip::GetEntryPassword("config.txt"), vZip::GetEntryPassword("config.txu"));
  EXPECT_EQ(vZip::GetEntryPassword("a").Length(), 10);

  vZip zip;
  // The marker passed as password switches the mode on; entries are then locked with
  // GetEntryPassword of their name.
  zip.Open(archive, true, vZip::kEntryPasswordsMarker);
  EXPECT_TRUE(zip.perEntryPasswords);
  ASSERT_TRUE(zip.WriteText("one", "first"));
  ASSERT_TRUE(zip.WriteText("two", "second"));
  EXPECT_EQ(zip.ReadText("one"), "first");
  EXPECT_EQ(zip.ReadText("two"), "second");

  // Each entry opens with its own password only.
  vZip reader;
  reader.Open(archive, false, vZip::GetEntryPassword("two"));
  EXPECT_FALSE(reader.perEntryPasswords);
  EXPECT_EQ(reader.ReadText("two"), "second");
  EXPECT_EQ(reader.ReadText("one"), "");
}

TEST_F(ZipTest, BaseArchiveDoesNothing) {
  folder.Write("f", "x");
  vCustomArchive base;
  EXPECT_TRUE(base.Open(AnsiString(folder / "f"), false, "pw"));
  EXPECT_TRUE(std::filesystem::exists(folder / "f"));
  EXPECT_TRUE(base.Open(AnsiString(folder / "f"), true, "pw"));
  EXPECT_FALSE(std::filesystem::exists(folder / "f"));
  EXPECT_EQ(base.DeleteEntry("x"), 0);
  EXPECT_EQ(base.ReadText("x"), "");
  EXPECT_EQ(base.ReadInt("x"), 0);
  // Unlike vZip, which returns an emptied stream for a missing entry, this class returns null, so
  // callers must check.
  EXPECT_EQ(base.ReadStream("x"), nullptr);
  EXPECT_TRUE(base.WriteText("x", "y"));
}

TEST(ParserConfigPassword, DefaultAndOverride) {
  const AnsiString def(kDefaultParserConfigPassword);
  // Asserted, because the loop below indexes up to 20.
  ASSERT_EQ(def.Length(), 20);
  for (int i = 1; i <= 20; ++i) {
    const char c = def[i];
    // AnsiString counts from 1, so odd positions hold digits and even ones lowercase letters.
    if (i % 2)
      EXPECT_TRUE(c >= '0' && c <= '9') << i;
    else
      EXPECT_TRUE(c >= 'a' && c <= 'z') << i;
  }
  EXPECT_EQ(GetParserConfigPassword(), def);
  SetParserConfigPassword("another");
  EXPECT_EQ(GetParserConfigPassword(), "another");
  // Brings the default back, so the override does not outlive this test.
  SetParserConfigPassword("");
  EXPECT_EQ(GetParserConfigPassword(), def);
}

TEST(DosNow, FollowsTheClock) {
  // Static, so the lambda can read it without a capture and later changes move the clock.
  static TDateTime pinned;
  // The seconds are even because DOS times count in steps of two.
  pinned = EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 8, 0);
  const ClockFunction previous = SetClock([] { return pinned; });
  EXPECT_EQ(DosNow(), DosDateTime(2021, 3, 4, 5, 6, 8));
  pinned = EncodeDate(2100, 1, 1);
  EXPECT_EQ(DosNow(), 0u);
  // Restores the earlier clock for tests that run later in the same process.
  SetClock(previous);
}

}  // namespace
