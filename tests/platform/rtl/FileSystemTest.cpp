/*
 * Exercises the file functions against real files in a temporary folder: existence, folders,
 * renaming, dates, attributes, path expansion, and whole reads and writes. Failures are expected
 * as return values and error codes, not as exceptions. Some tests change the current folder, which
 * the whole process shares, so they save it first and set it back at the end.
 */
#include "platform/rtl/FileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/rtl/Paths.h"
#include "TempFolder.h"

TEST(FileSystem, ExistenceTests) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  tmp.Write("f.txt", "abc");
  EXPECT_TRUE(FileExists(tmp / "f.txt"));
  EXPECT_FALSE(FileExists(tmp.path()));
  EXPECT_TRUE(DirectoryExists(tmp.path()));
  EXPECT_FALSE(DirectoryExists(tmp / "f.txt"));
  EXPECT_FALSE(FileExists(tmp / "missing"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_EQ(FileSizeByName(tmp / "f.txt"), 3);
  EXPECT_EQ(FileSizeByName(tmp.path()), -1);
}

TEST(FileSystem, BackslashesReadAsSlashes) {
  TempFolder tmp;
  tmp.Write("f.txt", "x");
  EXPECT_TRUE(FileExists(AnsiString(tmp.path()) + "\\f.txt"));
  EXPECT_TRUE(ForceDirectories(AnsiString(tmp.path()) + "\\a\\b\\"));
  EXPECT_TRUE(DirectoryExists(tmp / "a/b"));
}

TEST(FileSystem, WindowsNamesAreNeverFoundNorCreated) {
  TempFolder tmp;
  const AnsiString cwd = GetCurrentDir();
  // Working inside the temporary folder matters: if a Windows name were taken for an ordinary
  // relative one, the folder would be created here and not wherever the tests were started.
  ASSERT_TRUE(SetCurrentDir(tmp.path()));
  EXPECT_FALSE(ForceDirectories("C:\\Program Files\\x"));
  EXPECT_FALSE(CreateDir("D:\\x"));
  EXPECT_FALSE(FileExists("C:\\autoexec.bat"));
  EXPECT_FALSE(DirectoryExists("C:"));
  EXPECT_FALSE(DirectoryExists(tmp / "C:"));
  // The name comes back unchanged; not even its ".." is folded.
  EXPECT_EQ(ExpandFileName("C:\\x\\..\\y"), "C:\\x\\..\\y");
  SetCurrentDir(cwd);
}

TEST(FileSystem, CreateForceAndRemoveFolders) {
  TempFolder tmp;
  EXPECT_TRUE(CreateDir(tmp / "one"));
  EXPECT_FALSE(CreateDir(tmp / "one"));  // already there
  // Unlike CreateDir, which answers false for a folder that exists, ForceDirectories only asks
  // that the folder be there afterwards.
  EXPECT_TRUE(ForceDirectories(tmp / "one"));
  EXPECT_TRUE(ForceDirectories(tmp / "x/y/z"));
  EXPECT_TRUE(DirectoryExists(tmp / "x/y/z"));
  EXPECT_FALSE(ForceDirectories(""));
  tmp.Write("file", "");
  EXPECT_FALSE(ForceDirectories(tmp / "file/sub"));  // a file stands in the way
  EXPECT_FALSE(RemoveDir(tmp / "x"));                // not empty
  // Only the last folder of the path goes. "x" and "x/y" stay, so the DeleteFile check below still
  // meets a real folder.
  EXPECT_TRUE(RemoveDir(tmp / "x/y/z"));
  EXPECT_FALSE(DirectoryExists(tmp / "x/y/z"));
  EXPECT_FALSE(DeleteFile(tmp / "x"));  // a folder is no file
}

TEST(FileSystem, RenameDoesNotReplaceUnlessAsked) {
  TempFolder tmp;
  tmp.Write("a", "A");
  tmp.Write("b", "B");
  EXPECT_FALSE(RenameFile(tmp / "a", tmp / "b"));
  EXPECT_EQ(tmp.Read("b"), "B");
  EXPECT_TRUE(RenameFile(tmp / "a", tmp / "b", true));
  EXPECT_EQ(tmp.Read("b"), "A");
  EXPECT_FALSE(FileExists(tmp / "a"));
  EXPECT_TRUE(RenameFile(tmp / "b", tmp / "c"));
  EXPECT_TRUE(DeleteFile(tmp / "c"));
  EXPECT_FALSE(DeleteFile(tmp / "c"));
}

TEST(FileSystem, FileAgeAndFileSetDate) {
  TempFolder tmp;
  tmp.Write("f", "x");
  // An even number of seconds, since DOS dates step by two; with an odd one FileAge could not
  // return what was set.
  const int32_t age = DateTimeToFileDate(EncodeDate(2009, 6, 15) + EncodeTime(13, 45, 30, 0));
  EXPECT_EQ(FileSetDate(tmp / "f", age), 0);
  EXPECT_EQ(FileAge(tmp / "f"), age);
  TDateTime when;
  ASSERT_TRUE(FileAge(tmp / "f", when));
  EXPECT_EQ(DateTimeToFileDate(when), age);
  EXPECT_EQ(FileAge(tmp / "missing"), -1);
  EXPECT_EQ(FileAge(tmp.path()), -1);
  EXPECT_NE(FileSetDate(tmp / "missing", age), 0);
  // A packed 0 has month 0, so it names no day.
  EXPECT_NE(FileSetDate(tmp / "f", 0), 0);  // not a valid DOS date
}

TEST(FileSystem, Attributes) {
  TempFolder tmp;
  tmp.Write("plain", "");
  tmp.Write(".hidden", "");
  tmp.Write("locked", "");
  // Mode 0444 has no write bit, which is what should show up as read-only.
  chmod((tmp / "locked").c_str(), 0444);
  EXPECT_EQ(FileGetAttr(tmp / "plain"), faArchive);
  EXPECT_EQ(FileGetAttr(tmp / ".hidden"), faArchive | faHidden);
  EXPECT_EQ(FileGetAttr(tmp / "locked"), faArchive | faReadOnly);
  EXPECT_EQ(FileGetAttr(tmp.path()), faDirectory);
  EXPECT_EQ(FileGetAttr(tmp / "missing"), -1);
}

TEST(FileSystem, CurrentFolderAndExpansion) {
  TempFolder tmp;
  const AnsiString cwd = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(tmp.path()));
  // Asked for again and not taken from tmp.path(), whose spelling may differ from the one
  // reported, for instance through a symbolic link.
  const AnsiString here = GetCurrentDir();
  // The folder "a" does not exist, so ".." has to be folded in the text and not looked up on disk.
  EXPECT_EQ(ExpandFileName("a/../b"), here + "/b");
  EXPECT_EQ(ExpandFileName("sub\\f.txt"), here + "/sub/f.txt");
  EXPECT_EQ(ExpandFileName("/x/./y/../z"), "/x/z");
  EXPECT_EQ(ExpandFileName(""), "");
  EXPECT_FALSE(SetCurrentDir(tmp / "missing"));
  EXPECT_TRUE(SetCurrentDir(cwd));
}

TEST(FileSystem, ReadFileBytesReadsWholeFilesAndSaysWhyNot) {
  TempFolder tmp;
  std::string big(200000, '\0');
  // The pattern repeats every 251 bytes, which divides no power of two, so a block that is lost,
  // doubled or misplaced changes the contents.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 % 251);
  tmp.Write("big.bin", big);
  tmp.Write("empty.txt", "");
  ASSERT_TRUE(CreateDir(tmp / "folder"));
  // A pipe nobody writes to would keep a reader waiting for ever; a device
  // may never end.
  ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (tmp / "device").c_str()), 0);
  ASSERT_EQ(symlink("big.bin", (tmp / "link").c_str()), 0);
  // A regular file whose read fails: the process's memory at address 0,
  // which nothing maps, reads as an input/output error.
  ASSERT_EQ(symlink("/proc/self/mem", (tmp / "unreadable").c_str()), 0);
  struct Case {
    std::string name;
    bool read;
    int error;
    std::string bytes;
  };
  const Case cases[] = {
      {"big.bin", true, 0, big},
      {"empty.txt", true, 0, ""},
      {"missing", false, ENOENT, ""},
      {"folder", false, EISDIR, ""},
      {"pipe", false, EINVAL, ""},
      {"device", false, EINVAL, ""},
      {"link", true, 0, big},
      {"unreadable", false, EIO, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text and error start with values no case expects. This shows that success sets the error to
    // 0 and that failure empties the text.
    std::string bytes = "left over";
    int error = -1;
    EXPECT_EQ(ReadFileBytes(tmp / c.name, bytes, &error), c.read);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bytes, c.bytes);
    // The opening alone refuses the same, but for a read error, which only
    // the reading meets; and what it opens reads blocking.
    const bool opens = c.read || c.error == EIO;
    int openError = -1;
    // The "unreadable" entry opens with error 0 although ReadFileBytes reported EIO for it, so the
    // two calls are compared separately.
    const int fd = OpenRegularFile(tmp / c.name, &openError);
    EXPECT_EQ(fd >= 0, opens);
    EXPECT_EQ(openError, opens ? 0 : c.error);
    if (fd >= 0) {
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      // The close-on-exec flag keeps the descriptor from leaking into programs the process starts.
      EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      close(fd);
    }
  }
  std::string bytes;
  EXPECT_FALSE(ReadFileBytes("C:\\autoexec.bat", bytes));
}

TEST(FileSystem, WriteAllBytesWritesEverythingOrSaysWhyNot) {
  // A pipe takes at most its buffer at a time, so a large text goes over in
  // several partial writes.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // One mebibyte is well above the 64 KiB a Linux pipe holds by default.
  std::string text(1 << 20, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7 % 253);
  std::string received;
  // The reader has to run at the same time: with nobody emptying the pipe, the write below would
  // block as soon as it was full.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, size_t(n));
  });
  EXPECT_TRUE(WriteAllBytes(ends[1], text));
  // Closing the writing end gives the reader its end of file; without it join would wait for ever.
  // The received text is compared only after join, as no lock guards it.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received, text);

  // Writes to this device fail with ENOSPC, as on a full disk. Systems without it skip the check.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    errno = 0;
    EXPECT_FALSE(WriteAllBytes(full, "x"));
    EXPECT_EQ(errno, ENOSPC);
    close(full);
  }
  TempFolder tmp;
  tmp.Write("f.txt", "abc");
  const int readOnly = open((tmp / "f.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  // Cleared so that an error left by an earlier call cannot pass for the one expected here.
  errno = 0;
  EXPECT_FALSE(WriteAllBytes(readOnly, "x"));
  EXPECT_EQ(errno, EBADF);
  close(readOnly);
  EXPECT_TRUE(WriteAllBytes(-1, ""));  // nothing to write is done at once
}
