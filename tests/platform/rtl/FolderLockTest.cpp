/*
 * Checks that a folder lock has one owner at a time, both between objects in one process and
 * between processes. TryLock answers Locked, Busy or Failed, and creates missing folders on the
 * way. The process tests fork a child that reports through its exit status, which the parent
 * collects before going on.
 */
#include "platform/rtl/FolderLock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/rtl/TempFolder.h"

namespace {

using Outcome = TFolderLock::Outcome;

TEST(FolderLock, OneOwnerAtATimeAndTheFolderIsMadeWhenMissing) {
  TempFolder dir;
  const AnsiString folder(dir / "rep_files/deeper");
  TFolderLock first, second;
  EXPECT_EQ(first.TryLock(folder), Outcome::Locked);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "rep_files/deeper"));
  EXPECT_EQ(second.TryLock(folder), Outcome::Busy);
  EXPECT_FALSE(second.Locked());
  first.Unlock();
  EXPECT_EQ(second.TryLock(folder), Outcome::Locked);
  {
    // Emptying the folder does not free it: the lock is on the folder itself.
    TFolderLock third;
    dir.Write("rep_files/deeper/page.html", "x");
    std::filesystem::remove(dir / "rep_files/deeper/page.html");
    EXPECT_EQ(third.TryLock(folder), Outcome::Busy);
  }
}

TEST(FolderLock, AnotherProcessWaitsAndTheLockEndsWithItsHolder) {
  TempFolder dir;
  const AnsiString folder(dir / "rep_files");
  TFolderLock mine;
  ASSERT_EQ(mine.TryLock(folder), Outcome::Locked);
  const pid_t child = fork();
  if (child == 0) {
    TFolderLock theirs;
    // _exit keeps the child from running the rest of the tests and the parent's exit handlers.
    _exit(theirs.TryLock(folder) == Outcome::Busy ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Without this the next child would find the folder busy.
  mine.Unlock();

  // A holder that ends without unlocking leaves the folder free.
  const pid_t holder = fork();
  if (holder == 0) {
    TFolderLock theirs;
    // _exit runs no destructors, so only the end of the process can release this lock.
    _exit(theirs.TryLock(folder) == Outcome::Locked ? 0 : 1);
  }
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(mine.TryLock(folder), Outcome::Locked);
}

TEST(FolderLock, AFolderThatCannotBeMadeFailsWithTheReason) {
  TempFolder dir;
  // A plain file stands where a parent folder is needed, so "file/sub" cannot be created.
  dir.Write("file", "in the way");
  TFolderLock lock;
  std::string error;
  EXPECT_EQ(lock.TryLock(AnsiString(dir / "file/sub"), &error), Outcome::Failed);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(lock.Locked());
}

}  // namespace
