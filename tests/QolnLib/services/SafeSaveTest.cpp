#include "QolnLib/services/SafeSave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "tests/platform/rtl/TempFolder.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

size_t FilesIn(const TempFolder& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
  return n;
}

}  // namespace

TEST(SaveFileSafely, ReplacesTheFileAndLeavesNoBackupOrTemporary) {
  TempFolder dir;
  dir.Write("settings.cfg", std::string(4000, 'o'));
  ASSERT_TRUE(SaveFileSafely(dir / "settings.cfg", "a=1;"));
  EXPECT_EQ(dir.Read("settings.cfg"), "a=1;");
  EXPECT_EQ(FilesIn(dir), 1u);
  ASSERT_TRUE(SaveFileSafely(dir / "fresh.cfg", std::string("b\0c", 3)));
  EXPECT_EQ(dir.Read("fresh.cfg"), std::string("b\0c", 3));
  ASSERT_TRUE(SaveFileSafely(dir / "empty.cfg", ""));
  EXPECT_EQ(dir.Read("empty.cfg"), "");
  EXPECT_EQ(FilesIn(dir), 3u);
}

TEST(SaveFileSafely, AFailedSaveLeavesTheOldFile) {
  TempFolder dir;
  EXPECT_FALSE(SaveFileSafely(dir / "no/such/x.cfg", "x"));
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(SaveFileSafely(dir / "folder", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_FALSE(SaveFileSafely("C:\\x.cfg", "x"));
  EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(SaveFileSafely, ModesOfPrivateAndReplacedFiles) {
  TempFolder dir;
  dir.Write("pw.cfg", "old");
  chmod((dir / "pw.cfg").c_str(), 0644);
  ASSERT_TRUE(SaveFileSafely(dir / "pw.cfg", "secret", true));
  EXPECT_EQ(ModeOf(dir / "pw.cfg"), 0600u);
  ASSERT_TRUE(SaveFileSafely(dir / "new-pw.cfg", "secret", true));
  EXPECT_EQ(ModeOf(dir / "new-pw.cfg"), 0600u);
  dir.Write("kept.cfg", "old");
  chmod((dir / "kept.cfg").c_str(), 0640);
  ASSERT_TRUE(SaveFileSafely(dir / "kept.cfg", "new"));
  EXPECT_EQ(ModeOf(dir / "kept.cfg"), 0640u);
}

TEST(SafeFileToRead, FallsBackToTheBackupOnlyWhenTheFileIsMissing) {
  TempFolder dir;
  const AnsiString name = dir / "list.lst";
  EXPECT_EQ(SafeFileToRead(name), name);
  dir.Write("list.lst.bak", "old");
  EXPECT_EQ(SafeFileToRead(name), name + ".bak");
  dir.Write("list.lst", "new");
  EXPECT_EQ(SafeFileToRead(name), name);
}
