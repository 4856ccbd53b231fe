/*
 * Checks counting files by pattern, picking numbered file names that are still free, and building
 * the key and value pairs that tie a file extension to a program. The folder tests each work in a
 * TempFolder of their own and create the names the routine has to count or step over. The pair
 * tests compare returned lists and touch no files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "QolnLib/services/FileNames.h"
#include "QolnLib/services/FileTypeRegistration.h"
#include "platform/rtl/FileSystem.h"
#include "tests/platform/rtl/TempFolder.h"

// With a.log and b.LOG counted, the expected 2 leaves no room for the hidden file, the read-only
// one or the folder, though their names match too.
TEST(UsefullibFiles, CountsOnlyPlainFilesOfThePattern) {
  TempFolder tmp;
  tmp.Write("a.log", "1");
  tmp.Write("b.LOG", "2");
  tmp.Write("c.txt", "3");
  tmp.Write(".hidden.log", "4");
  tmp.Write("ro.log", "5");
  chmod((tmp / "ro.log").c_str(), 0444);
  ASSERT_TRUE(ForceDirectories(tmp / "dir.log"));
  ASSERT_EQ(FileGetAttr(tmp / "ro.log"), faArchive | faReadOnly);
  EXPECT_EQ(GetNumFilesInDir("", tmp / "*.log"), 2);
  // The pattern carries its own folder, so the first argument does not change the count.
  EXPECT_EQ(GetNumFilesInDir("/elsewhere", tmp / "*.txt"), 1);
  EXPECT_EQ(GetNumFilesInDir("", tmp / "*.gz"), 0);
  EXPECT_EQ(GetNumFilesInDir("", "/nonexistent-orvanta/*.*"), 0);
}

// Numbers are tried upwards from 0. In the last check the prefix "f" sits in the folder argument,
// so f0.log to f3.log block 0 to 3 and "4.log" comes back without that prefix.
TEST(UsefullibFiles, UniqueNamesTakeTheFirstFreeNumber) {
  TempFolder tmp;
  const AnsiString folder = tmp.path() + "/";
  EXPECT_EQ(GetUniqueFileNameInDir(folder, "f%d.log"), "f0.log");
  tmp.Write("f0.log", "");
  EXPECT_EQ(GetUniqueFileNameInDir(folder, "f%d.log"), "f1.log");
  tmp.Write("f1.log", "");
  ASSERT_TRUE(ForceDirectories(tmp / "f2.log"));  // a folder takes the name too
  // A link whose target does not exist still occupies its name, so f3.log must be skipped as well.
  ASSERT_EQ(symlink("/nonexistent-target", (tmp / "f3.log").c_str()), 0);
  EXPECT_EQ(GetUniqueFileNameInDir(folder, "f%d.log"), "f4.log");
  EXPECT_EQ(GetUniqueFileNameInDir(folder, "report-%03d.html"), "report-000.html");
  EXPECT_EQ(GetUniqueFileNameInDir(folder, "%%%d%%"), "%0%");
  // Joined as they stand: the folder names its delimiter.
  EXPECT_EQ(GetUniqueFileNameInDir(tmp / "f", "%d.log"), "4.log");
}

TEST(UsefullibFiles, UniqueNamesRefusePatternsWithoutExactlyOneNumber) {
  TempFolder tmp;
  const AnsiString folder = tmp.path() + "/";
  // An empty result stands for a refused pattern. "%*d" would need a second argument for its
  // width.
  for (const char* bad : {"plain.log", "%s.log", "%d-%d.log", "%f", "%n", "%*d", "%", "%lf", "100%", "x%c"})
    EXPECT_EQ(GetUniqueFileNameInDir(folder, bad), "") << bad;
}

// The third argument counts attempts, not the highest number: with f0 to f4 taken, 5 attempts end
// at f4 and the sixth finds f5.
TEST(UsefullibFiles, UniqueNamesGiveUpAfterTheCap) {
  TempFolder tmp;
  for (int i = 0; i < 5; ++i) tmp.Write("f" + std::to_string(i) + ".log", "");
  EXPECT_EQ(GetUniqueFileNameInDir(tmp.path() + "/", "f%d.log", 5), "");
  EXPECT_EQ(GetUniqueFileNameInDir(tmp.path() + "/", "f%d.log", 6), "f5.log");
  EXPECT_EQ(GetUniqueFileNameInDir(tmp.path() + "/", "f%d.log", 0), "");
  EXPECT_GT(kMaxUniqueNameAttempts, 1000);
}

TEST(FileTypeRegistration, EntriesAndNoRegistry) {
  using E = std::vector<std::pair<AnsiString, AnsiString>>;
  // Leading dots collapse into one, an empty icon adds no DefaultIcon pair, and the quotes keep a
  // program path with blanks in one piece.
  EXPECT_EQ(FileTypeEntries("..txt", "Orvanta.Text", "Text file", "", "/opt/orvanta/orvt"),
            (E{{".txt", "Orvanta.Text"},
               {"Orvanta.Text", "Text file"},
               {"Orvanta.Text\\shell\\open\\command", "\"/opt/orvanta/orvt\" \"%1\""}}));
  EXPECT_EQ(FileTypeEntries("orv", "T", "D", "/icons/o.png", "/my programs/orvt"),
            (E{{".orv", "T"},
               {"T", "D"},
               {"T\\DefaultIcon", "/icons/o.png"},
               {"T\\shell\\open\\command", "\"/my programs/orvt\" \"%1\""}}));
  EXPECT_TRUE(FileTypeEntries(".txt", "T", "D", "", "").empty());
  EXPECT_TRUE(FileTypeEntries("...", "T", "D", "", "/p").empty());
  // These arguments are complete, so the false comes from the registering itself.
  EXPECT_FALSE(RegisterFileType(".txt", "T", "D", "", "/p"));
}
