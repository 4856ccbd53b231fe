/*
 * Runs the disk file object against real files: opening, sizing, positioned reads and writes, log
 * lines, flushing and deleting. Assign opens a file and keeps its contents, creating it when
 * missing, while Create empties it or gives it a set size. Where a case compares the bytes on
 * disk, it calls Close first, because written bytes may wait in the stream's buffer until then.
 * The failure cases check the results of a closed object and that a refused open leaves no stream.
 */
#include "QolnLib/services/Dfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace {

// Reads everything as one element, so a short read gives 0 and fails the check. The position stays
// at the end afterwards, unlike with Contents in the memory file tests.
std::string ReadAll(dFile& f) {
  std::string bytes(size_t(f.GetSize()), '\0');
  f.Seek(0, 0);
  if (!bytes.empty()) {
    EXPECT_EQ(f.Read(bytes.data(), unsigned(bytes.size()), 1), 1u);
  }
  return bytes;
}

}  // namespace

TEST(dFile, AssignCreatesAMissingFileOpenForReadingAndWriting) {
  TempFolder dir;
  dFile f;
  EXPECT_EQ(f.isMemory, 0);
  EXPECT_EQ(f.copyBlockSize, 32000);
  ASSERT_EQ(f.Assign(dir / "new.txt"), 0);
  EXPECT_NE(f.stream, nullptr);
  EXPECT_EQ(f.size, 0);
  EXPECT_EQ(f.fileName, AnsiString(dir / "new.txt"));
  EXPECT_EQ(f.WriteS("hello"), 1);
  EXPECT_EQ(ReadAll(f), "hello");
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(dir.Read("new.txt"), "hello");
}

TEST(dFile, AssignKeepsContentsAndWritingOverwritesTheStartOnly) {
  TempFolder dir;
  dir.Write("old.txt", "0123456789");
  dFile f;
  ASSERT_EQ(f.Assign(dir / "old.txt"), 0);
  EXPECT_EQ(f.size, 10);
  EXPECT_EQ(f.Tell(), 0);
  // One element of 2 bytes replaces "01"; the other 8 bytes stay because Assign does not cut the
  // file.
  EXPECT_EQ(f.Write("ab", 2, 1), 1u);
  f.Close();
  EXPECT_EQ(dir.Read("old.txt"), "ab23456789");
}

TEST(dFile, CreateEmptiesOrSizesTheFile) {
  TempFolder dir;
  dir.Write("c.bin", std::string(500, 'x'));
  dFile f;
  // The 500 old bytes are dropped before the file is sized, so it holds 100 zeros and not the
  // first 100 'x'.
  ASSERT_EQ(f.Create(dir / "c.bin", 100), 0);
  EXPECT_EQ(f.size, 100);
  EXPECT_EQ(f.Tell(), 0);
  EXPECT_EQ(ReadAll(f), std::string(100, '\0'));
  // A negative size asks for an empty file here, whereas ChSize refuses it.
  ASSERT_EQ(f.Create(dir / "c.bin", -1), 0);
  EXPECT_EQ(f.size, 0);
  EXPECT_EQ(f.GetSize(), 0);
}

// The closed values differ from those of mFile, where GetSize and Tell give 1: here they are -1
// and 0. Close and Flush succeed with nothing open, so repeating them is harmless.
TEST(dFile, ClosedFileGivesItsClosedValues) {
  TempFolder dir;
  dFile f;
  // A folder that does not exist: even creating fails and the file stays closed.
  EXPECT_EQ(f.Assign(dir / "missing/x.txt"), 1);
  EXPECT_EQ(f.stream, nullptr);
  char buf[8] = {};
  EXPECT_EQ(f.GetSize(), -1);
  EXPECT_EQ(f.Tell(), 0);
  EXPECT_EQ(f.Seek(0, 0), 1);
  EXPECT_EQ(f.ChSize(0), 1);
  EXPECT_EQ(f.Read(buf, 1, 1), 0u);
  EXPECT_EQ(f.Write(buf, 1, 1), 0u);
  EXPECT_EQ(f.Read2(buf, 8), 0);
  EXPECT_EQ(f.LongRead(buf, 8), 0);
  EXPECT_EQ(f.WriteS("x"), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.Flush(), 0);
  // There is no result to check; the call only has to return without a stream.
  f.Rewind();
}

TEST(dFile, NamesTheSystemCannotTakeAreRefused) {
  TempFolder dir;
  dFile f;
  // An embedded zero would otherwise open the file named by the part before it.
  EXPECT_EQ(f.Create(AnsiString(std::string(dir / "a.txt") + std::string(1, '\0') + ".log"), -1), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
  // A backslash is an ordinary name character on Linux, so without the refusal this would create
  // an oddly named file in the current folder.
  EXPECT_EQ(f.Create("C:\\logs\\x.log", -1), 1);
  EXPECT_EQ(f.Create("", -1), 1);
  EXPECT_EQ(f.Create(dir / std::string(300, 'n'), -1), 1);  // one name over the file system's limit
  EXPECT_EQ(f.stream, nullptr);
}

TEST(dFile, PathsLongerThan255CharactersWork) {
  TempFolder dir;
  std::string folder = dir.path();
  // Six names of 60 characters with their slashes add 366 characters, yet each single name stays
  // within the file system's limit.
  for (int i = 0; i < 6; ++i) folder += "/" + std::string(60, char('a' + i));
  std::filesystem::create_directories(folder);
  const std::string name = folder + "/report.html";
  ASSERT_GT(name.size(), 255u);
  dFile f;
  ASSERT_EQ(f.Assign(name), 0);
  EXPECT_EQ(f.fileName.str(), name);
  EXPECT_EQ(f.WriteS("<html>"), 1);
  EXPECT_EQ(f.ChSize(3), 0);  // reopens through the full name
  EXPECT_EQ(ReadAll(f), "<ht");
}

TEST(dFile, ChSizeCutsOrExtendsAndReopensAtTheStart) {
  TempFolder dir;
  dir.Write("s.bin", "abcdef");
  dFile f;
  ASSERT_EQ(f.Assign(dir / "s.bin"), 0);
  // Offset 4 lies beyond the cut file, and the reopening puts the position back to 0.
  f.Seek(4, 0);
  EXPECT_EQ(f.ChSize(3), 0);
  EXPECT_EQ(f.Tell(), 0);
  EXPECT_EQ(f.size, 3);
  EXPECT_EQ(ReadAll(f), "abc");
  EXPECT_EQ(f.ChSize(5), 0);
  EXPECT_EQ(ReadAll(f), std::string("abc\0\0", 5));
  EXPECT_EQ(f.ChSize(-1), 1);
  // A refused size must leave the file open.
  EXPECT_NE(f.stream, nullptr);
}

TEST(dFile, SeekTellAndSizeKeepThePosition) {
  TempFolder dir;
  dir.Write("p.bin", "0123456789");
  dFile f;
  ASSERT_EQ(f.Assign(dir / "p.bin"), 0);
  EXPECT_EQ(f.Seek(3, 0), 0);
  // The second argument is the origin: 0 for the start, 1 for the current position, 2 for the end.
  // So 3 and then 2 more give 5.
  EXPECT_EQ(f.Seek(2, 1), 0);
  EXPECT_EQ(f.Tell(), 5);
  EXPECT_EQ(f.GetSize(), 10);
  EXPECT_EQ(f.Tell(), 5);
  EXPECT_EQ(f.Seek(-1, 2), 0);
  char c = 0;
  EXPECT_EQ(f.Read(&c, 1, 1), 1u);
  EXPECT_EQ(c, '9');
  f.Rewind();
  EXPECT_EQ(f.Tell(), 0);
  EXPECT_NE(f.Seek(-5, 0), 0);
}

// The calls go from reading to writing and back with no Seek between them, which a plain C stream
// does not allow, so the class has to handle the switch itself. The position runs 2, 4, 6.
TEST(dFile, ReadingThenWritingInPlace) {
  TempFolder dir;
  dir.Write("rw.txt", "abcdef");
  dFile f;
  ASSERT_EQ(f.Assign(dir / "rw.txt"), 0);
  char two[2];
  ASSERT_EQ(f.Read(two, 2, 1), 1u);
  EXPECT_EQ(f.Write("XY", 2, 1), 1u);
  ASSERT_EQ(f.Read(two, 1, 2), 2u);
  EXPECT_EQ(std::string(two, 2), "ef");
  f.Close();
  EXPECT_EQ(dir.Read("rw.txt"), "abXYef");
}

// Null and empty texts write nothing, not even a line end, and still give 0, so four calls leave
// two lines. Success is 0 here, but 1 for WriteS.
TEST(dFile, WrLogWritesCrLfAfterACText) {
  TempFolder dir;
  dFile f;
  ASSERT_EQ(f.Create(dir / "log.txt", -1), 0);
  EXPECT_EQ(f.WrLog("abc"), 0);
  EXPECT_EQ(f.WrLog(AnsiString("abc")), 0);
  EXPECT_EQ(f.WrLog(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(f.WrLog(AnsiString()), 0);
  f.Close();
  EXPECT_EQ(dir.Read("log.txt"), "abc\r\nabc\r\n");
  EXPECT_EQ(f.WrLog("lost"), 1);  // closed
}

TEST(dFile, ReadsNearTheEnd) {
  TempFolder dir;
  dir.Write("r.bin", "0123456789abcd");
  dFile f;
  ASSERT_EQ(f.Assign(dir / "r.bin"), 0);
  char buf[16] = {};
  f.Seek(10, 0);
  // LongRead is all or nothing: 4 bytes are left and 10 are wanted, so it gives 0. Read2 gives the
  // number of bytes it got.
  EXPECT_EQ(f.LongRead(buf, 10), 0);
  f.Seek(10, 0);
  EXPECT_EQ(f.Read2(buf, 10), 4);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  f.Seek(0, 0);
  EXPECT_EQ(f.LongRead(buf, 10), 1);
  EXPECT_EQ(f.Read2(buf, 0), 0);
  EXPECT_EQ(f.Read2(buf, -3), 0);
  EXPECT_EQ(f.Read(buf, 0, 3), 0u);
}

TEST(dFile, FlushReportsAFullDisk) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  dFile f;
  ASSERT_EQ(f.Assign("/dev/full"), 0);
  EXPECT_EQ(f.Write("abc", 3, 1), 1u);  // still in the stream's buffer
  EXPECT_EQ(f.Flush(), 1);
}

TEST(dFile, ReadOnlyFileOpensForReadingAndRefusesWrites) {
  TempFolder dir;
  dir.Write("ro.txt", "keep");
  std::filesystem::permissions(dir / "ro.txt", std::filesystem::perms::owner_read);
  testsupport::HandToUnprivileged(dir.path());
  // The mode binds an ordinary user only.
  testsupport::RunUnprivileged([&] {
    dFile f;
    // Opening succeeds although the file may not be written. The refusal shows in the count from
    // Write, and reading must still work after it.
    ASSERT_EQ(f.Assign(dir / "ro.txt"), 0);
    EXPECT_EQ(f.Write("x", 1, 1), 0u);
    EXPECT_EQ(ReadAll(f), "keep");
  });
}

TEST(dFile, RemoveClosesAndDeletes) {
  TempFolder dir;
  dFile f;
  ASSERT_EQ(f.Assign(dir / "gone.txt"), 0);
  EXPECT_EQ(f.Remove(), 0);
  EXPECT_EQ(f.stream, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.txt"));
  // The file is already gone, so there is nothing left to delete.
  EXPECT_EQ(f.Remove(), -1);
}

// Holds only as long as no earlier test in the same process has changed this global.
TEST(BLACKBOXFILE, StartsEmptyWith1000) {
  EXPECT_TRUE(blackBoxFile.name.IsEmpty());
  EXPECT_EQ(blackBoxFile.number, 1000);
}
