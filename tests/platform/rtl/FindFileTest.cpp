/*
 * Checks file searching by mask and attributes on a folder holding plain, hidden, read-only,
 * linked and special entries. List runs the whole FindFirst, FindNext, FindClose sequence and
 * collects names with attributes, so the tests can compare complete, ordered results. Failures
 * come back as result codes, and a search that finds nothing is one of them.
 */
#include "platform/rtl/FindFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"

namespace {

struct Entry {
  std::string name;
  int32_t attr;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The test framework finds this by its name in the type's namespace and uses it to show entries in
// failure messages.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.name << "/" << e.attr; }

std::vector<Entry> List(const AnsiString& path, int32_t attr) {
  std::vector<Entry> out;
  TSearchRec rec;
  // A result of 0 means the record holds a match; any other value ends the loop, so a failed
  // search gives an empty list.
  for (int r = FindFirst(path, attr, rec); r == 0; r = FindNext(rec)) out.push_back({rec.Name.str(), rec.Attr});
  FindClose(rec);
  return out;
}

class FindFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_FALSE(tmp.path().empty());
    tmp.Write("b.txt", "12345");
    tmp.Write("A.TXT", "");
    tmp.Write("a.log", "");
    tmp.Write(".hidden", "");
    tmp.Write("r.txt", "");
    chmod((tmp / "r.txt").c_str(), 0444);
    mkdir((tmp / "sub").c_str(), 0777);
    symlink("b.txt", (tmp / "filelink.txt").c_str());
    symlink("sub", (tmp / "dirlink").c_str());
    symlink("nowhere", (tmp / "dangling").c_str());
    mkfifo((tmp / "pipe").c_str(), 0666);
  }
  TempFolder tmp;
};

}  // namespace

TEST_F(FindFileTest, ListsEverythingSortedBytewiseWithAttributes) {
  // The links "dirlink" and "dangling" and the pipe are absent: of the links, only the one to a
  // regular file is listed, with its target's attributes. Bytewise order puts "A.TXT" before
  // "a.log".
  const std::vector<Entry> expected = {
      {".", faDirectory},          {"..", faDirectory},     {".hidden", faArchive | faHidden},
      {"A.TXT", faArchive},        {"a.log", faArchive},    {"b.txt", faArchive},
      {"filelink.txt", faArchive}, {"r.txt", faArchive | faReadOnly}, {"sub", faDirectory},
  };
  EXPECT_EQ(List(tmp / "*", faAnyFile), expected);
  // "*.*" also has to match names without a dot, such as "sub".
  EXPECT_EQ(List(tmp / "*.*", faAnyFile), expected);
}

TEST_F(FindFileTest, AttributeFilterLeavesOutFoldersAndHiddenFiles) {
  // The hidden file is left out because its hidden bit was not asked for, while "r.txt" stays
  // although its read-only bit was not asked for either.
  const std::vector<Entry> expected = {
      {"A.TXT", faArchive}, {"a.log", faArchive}, {"b.txt", faArchive},
      {"filelink.txt", faArchive}, {"r.txt", faArchive | faReadOnly},
  };
  EXPECT_EQ(List(tmp / "*.*", faArchive), expected);
  // Asking for folders adds them to the ordinary files and does not replace those: 5 + 3 = 8
  // entries.
  EXPECT_EQ(List(tmp / "*", faDirectory).size(), expected.size() + 3);  // plus ".", ".." and "sub"
}

TEST_F(FindFileTest, MasksAreCaseBlindButPlainNamesExact) {
  const std::vector<Entry> txt = {
      {"A.TXT", faArchive}, {"b.txt", faArchive}, {"filelink.txt", faArchive}, {"r.txt", faArchive | faReadOnly}};
  EXPECT_EQ(List(tmp / "*.txt", faAnyFile), txt);
  EXPECT_EQ(List(AnsiString(tmp.path()) + "\\?.log", faAnyFile), (std::vector<Entry>{{"a.log", faArchive}}));
  EXPECT_EQ(List(tmp / "b.txt", faAnyFile), (std::vector<Entry>{{"b.txt", faArchive}}));
  // Without a wildcard the name is matched exactly, so the case-blind comparison of masks does not
  // apply.
  EXPECT_TRUE(List(tmp / "B.TXT", faAnyFile).empty());
}

TEST_F(FindFileTest, RecordCarriesSizeAndTime) {
  const int32_t age = DateTimeToFileDate(EncodeDate(2010, 1, 2) + EncodeTime(3, 4, 6, 0));
  ASSERT_EQ(FileSetDate(tmp / "b.txt", age), 0);
  TSearchRec rec;
  ASSERT_EQ(FindFirst(tmp / "b.txt", faAnyFile, rec), 0);
  EXPECT_EQ(rec.Size, 5);
  EXPECT_EQ(rec.Time, age);
  EXPECT_EQ(DateTimeToFileDate(rec.TimeStamp), age);
  EXPECT_EQ(FindNext(rec), ERROR_NO_MORE_FILES_CODE);
  FindClose(rec);
  // Asking again after FindClose is allowed and gives the same "no more files" answer.
  EXPECT_EQ(FindNext(rec), ERROR_NO_MORE_FILES_CODE);
}

TEST_F(FindFileTest, FailuresAreResults) {
  TSearchRec rec;
  EXPECT_EQ(FindFirst(tmp / "missing/*", faAnyFile, rec), ERROR_FILE_NOT_FOUND_CODE);
  EXPECT_EQ(FindFirst(tmp / "*.none", faAnyFile, rec), ERROR_FILE_NOT_FOUND_CODE);
  // A path ending in a slash leaves no name to search for.
  EXPECT_EQ(FindFirst(tmp.path() + "/", faAnyFile, rec), ERROR_FILE_NOT_FOUND_CODE);
  EXPECT_EQ(FindFirst("", faAnyFile, rec), ERROR_FILE_NOT_FOUND_CODE);
  EXPECT_EQ(FindFirst("C:\\*.*", faAnyFile, rec), ERROR_FILE_NOT_FOUND_CODE);
  // After a failed FindFirst the record holds no search, so FindNext reports the end.
  EXPECT_EQ(FindNext(rec), ERROR_NO_MORE_FILES_CODE);
}

TEST_F(FindFileTest, RelativeMaskSearchesTheCurrentFolder) {
  const AnsiString cwd = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(tmp.path()));
  EXPECT_EQ(List("*.log", faAnyFile), (std::vector<Entry>{{"a.log", faArchive}}));
  SetCurrentDir(cwd);
}
