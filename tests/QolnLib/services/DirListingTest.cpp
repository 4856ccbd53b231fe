/*
 * Runs the folder listing functions over one small tree and compares the callbacks they make and
 * their order. SetUp builds the tree with hidden entries, a linked folder and a linked file, and
 * the callbacks append lines to events or to a local list. ListDirContentExt and its variants stay
 * in the top folder unless a folder callback is assigned, and that callback can stop the whole
 * listing. ListDirContent walks the subfolders even without one, and there the flag skips only the
 * folder it was called for. ListDirFiles takes recursion as an argument.
 */
#include "QolnLib/services/DirListing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/rtl/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// T follows the listing under test: WideString for the ListDirContentExt functions, zvar for
// ListDirContent and ListDirContentNoDirs.
template <class T>
void AddMasks(FOBJLIST<T>& list, std::initializer_list<const char*> masks) {
  for (const char* m : masks) list.Add(new T(m));
}

// Listing events as lines: "file <relative path>", "folder <relative path>".
class DirListingTest : public ::testing::Test {
protected:
  // Without a temporary folder the setup stops before it creates anything. Every file holds 5
  // bytes, which the size checks count on.
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    top = tmp / "top";
    fs::create_directories(top + "/sub1/deep");
    fs::create_directories(top + "/sub2");
    fs::create_directories(top + "/.git");
    for (const char* f : {"ACCESS.LOG", "a.log", "b.txt", ".hidden.log", "sub1/c.log", "sub1/deep/d.log",
                          "sub2/e.log", "sub2/f.txt", ".git/g.log"})
      tmp.Write(std::string("top/") + f, "12345");
    // Had a listing followed this link, the files of sub1 would show up a second time under
    // dirlink.
    fs::create_directory_symlink(top + "/sub1", top + "/dirlink");
    fs::create_symlink(top + "/a.log", top + "/filelink.log");
  }

  // Cuts the top folder and one separator, so the path must lie below top. For top itself the
  // start would be past the end, and substr throws.
  std::string Rel(const std::string& path) const { return path.substr(top.size() + 1); }
  std::string Rel(const WideString& path) const { return Rel(WideToUtf8(path).str()); }

  // Reported folders arrive through the file callback as well, and only the attribute tells them
  // from files.
  vListFileEventW FileW() {
    return [this](const WideString& path, WFindData* rec) {
      events.push_back(((rec->attrib & faDirectory) ? "folder " : "file ") + Rel(path));
    };
  }
  // Notes each folder about to be entered and asks to stop at the given relative path. The empty
  // default stops nowhere, since Rel gives no empty text for a folder below top.
  vListFolderEventW FolderW(const std::string& stopAt = "") {
    return [this, stopAt](const WideString& path, bool& stop) {
      events.push_back("enter " + Rel(path));
      stop = Rel(path) == stopAt;
    };
  }

  TempFolder tmp;
  std::string top;
  std::vector<std::string> events;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(DirListingTest, ExtMatchesCaseBlindAndSkipsHidden) {
  FOBJLIST<WideString> masks;
  AddMasks(masks, {"*.log"});
  EXPECT_TRUE(ListDirContentExt(WideString(top.c_str()), masks, FileW(), false, nullptr));
  EXPECT_EQ(events, (Lines{"file ACCESS.LOG", "file a.log", "file filelink.log"}));

  // Capital masks find the same files.
  events.clear();
  FOBJLIST<WideString> upper;
  AddMasks(upper, {"*.LOG"});
  EXPECT_TRUE(ListDirContentExt(WideString(top.c_str()), upper, FileW(), false, nullptr));
  EXPECT_EQ(events, (Lines{"file ACCESS.LOG", "file a.log", "file filelink.log"}));
}

TEST_F(DirListingTest, ExtReportsFoldersWithoutEnteringThem) {
  FOBJLIST<WideString> masks;
  // The second mask matches nothing, and neither mask matches sub1 or sub2: folders are reported
  // whatever the masks are.
  AddMasks(masks, {"b.*", "*.nothing"});
  EXPECT_TRUE(ListDirContentExt(WideString(top.c_str()), masks, FileW(), true, nullptr));
  // Linked folders are never listed; hidden folders are skipped like hidden files.
  EXPECT_EQ(events, (Lines{"file b.txt", "folder sub1", "folder sub2"}));
}

TEST_F(DirListingTest, ExtRecursesThroughOnFolderAndStops) {
  FOBJLIST<WideString> masks;
  AddMasks(masks, {"*.log"});
  // The closing slash must not be doubled in the reported paths, or Rel would leave a slash in
  // front of each name.
  EXPECT_TRUE(ListDirContentExt(WideString((top + "/").c_str()), masks, FileW(), true, FolderW()));
  EXPECT_EQ(events, (Lines{"file ACCESS.LOG", "file a.log", "file filelink.log", "folder sub1", "enter sub1",
                           "file sub1/c.log", "folder sub1/deep", "enter sub1/deep", "file sub1/deep/d.log",
                           "folder sub2", "enter sub2", "file sub2/e.log"}));

  events.clear();
  // The stop ends everything, not just that folder: d.log is not reached, sub2 is not entered, and
  // the result is false. Folders are still entered when they are not reported.
  EXPECT_FALSE(ListDirContentExt(WideString(top.c_str()), masks, FileW(), false, FolderW("sub1/deep")));
  EXPECT_EQ(events, (Lines{"file ACCESS.LOG", "file a.log", "file filelink.log", "enter sub1", "file sub1/c.log",
                           "enter sub1/deep"}));
}

TEST_F(DirListingTest, Ext64ListsHiddenEntriesWithTheirRecords) {
  FOBJLIST<WideString> masks;
  AddMasks(masks, {"*.log"});
  Lines seen;
  uint64_t size = 0;
  bool timesSet = true;
  const vListFileEvent64 onFile = [&](const WideString& path, WIN32_FIND_DATAW* rec) {
    seen.push_back(Rel(path) + "|" + WideToUtf8(WideString(rec->cFileName)).str());
    // The size comes in two 32-bit halves, so the high one is widened before the shift; shifting a
    // 32-bit value by 32 is undefined.
    size += (uint64_t(rec->nFileSizeHigh) << 32) | rec->nFileSizeLow;
    timesSet = timesSet && rec->ftLastWriteTime.dwHighDateTime != 0;
  };
  vListFolderEventW none;
  EXPECT_TRUE(ListDirContentExt64(WideString(top.c_str()), masks, onFile, false, none));
  EXPECT_EQ(seen, (Lines{".hidden.log|.hidden.log", "ACCESS.LOG|ACCESS.LOG", "a.log|a.log",
                         "filelink.log|filelink.log"}));
  // Four matches of 5 bytes give 20, so the link counts with its target's size and not with the
  // length of its own path.
  EXPECT_EQ(size, 20u);
  EXPECT_TRUE(timesSet);
}

TEST_F(DirListingTest, Ext2SkipsTopLevelFilesOnlyWhenRecursing) {
  FOBJLIST<WideString> masks;
  AddMasks(masks, {"*.log"});
  vSearInfoSet set;
  set.onFile = FileW();
  set.skipTopLevelFiles = true;
  EXPECT_TRUE(ListDirContentExt2(WideString(top.c_str()), masks, &set, true));
  EXPECT_EQ(events, (Lines{"file ACCESS.LOG", "file a.log", "file filelink.log"}));  // no onFolder: no effect

  events.clear();
  set.onFolder = FolderW();
  set.reportFolders = true;
  EXPECT_TRUE(ListDirContentExt2(WideString(top.c_str()), masks, &set, true));
  // The three logs of the top folder are gone, while the files of every subfolder stay.
  EXPECT_EQ(events, (Lines{"folder sub1", "enter sub1", "file sub1/c.log", "folder sub1/deep", "enter sub1/deep",
                           "file sub1/deep/d.log", "folder sub2", "enter sub2", "file sub2/e.log"}));

  // With no set there is nothing to call, and that counts as success.
  EXPECT_TRUE(ListDirContentExt2(WideString(top.c_str()), masks, nullptr, true));
}

TEST_F(DirListingTest, Ext64_2IncludesHiddenFolders) {
  FOBJLIST<WideString> masks;
  AddMasks(masks, {"g.log"});
  vSearInfoSet64 set;
  Lines seen;
  set.onFile = [&](const WideString& path, WIN32_FIND_DATAW*) { seen.push_back(Rel(path)); };
  // Does nothing itself; being assigned is what makes the listing enter subfolders.
  set.onFolder = [](const WideString&, bool&) {};
  EXPECT_TRUE(ListDirContentExt64_2(WideString(top.c_str()), masks, &set, true));
  EXPECT_EQ(seen, Lines{".git/g.log"});
}

// Each call gives true, even for a missing folder or an empty path: finding nothing is no failure,
// and false is what a stopping callback brings.
TEST_F(DirListingTest, EmptyMasksMatchNothing) {
  FOBJLIST<WideString> none;
  EXPECT_TRUE(ListDirContentExt(WideString(top.c_str()), none, FileW(), false, nullptr));
  FOBJLIST<WideString> empty;
  AddMasks(empty, {""});
  EXPECT_TRUE(ListDirContentExt(WideString(top.c_str()), empty, FileW(), false, nullptr));
  EXPECT_TRUE(events.empty());
  // Unassigned callbacks and missing folders are harmless.
  FOBJLIST<WideString> all;
  AddMasks(all, {"*"});
  EXPECT_TRUE(ListDirContentExt(WideString(top.c_str()), all, nullptr, true, FolderW()));
  EXPECT_TRUE(ListDirContentExt(WideString((tmp / "missing").c_str()), all, FileW(), true, nullptr));
  EXPECT_TRUE(ListDirContentExt(WideString(), all, FileW(), true, nullptr));
}

// Case counts here, so "*.log" does not find ACCESS.LOG. Files and folders are walked in one
// sorted order, which puts .git before .hidden.log, whereas the wide listing finishes a folder's
// files before its subfolders.
TEST_F(DirListingTest, AnsiListingRecursesCaseSensitiveWithHidden) {
  FOBJLIST<zvar> masks;
  AddMasks(masks, {"*.log"});
  Lines seen;
  const vListFileEvent onFile = [&](const AnsiString& path, TSearchRec* rec) {
    seen.push_back(Rel(path.str()) + ":" + std::to_string(rec->Size));
  };
  const vListFolderEvent onFolder = [&](const AnsiString& path, bool& skip) {
    // The top folder is announced too, and Rel cannot take it, so it is written as a dot.
    seen.push_back("enter " + (path.str() == top ? std::string(".") : Rel(path.str())));
    skip = path.str() == top + "/sub1";
  };
  ListDirContent(AnsiString(top), masks, onFile, onFolder);
  EXPECT_EQ(seen, (Lines{"enter .", "enter .git", ".git/g.log:5", ".hidden.log:5", "a.log:5", "filelink.log:5",
                         "enter sub1", "enter sub2", "sub2/e.log:5"}));

  seen.clear();
  ListDirContent(AnsiString(top), masks, onFile, nullptr);
  EXPECT_EQ(seen, (Lines{".git/g.log:5", ".hidden.log:5", "a.log:5", "filelink.log:5", "sub1/c.log:5",
                         "sub1/deep/d.log:5", "sub2/e.log:5"}));

  seen.clear();
  // The first folder announced is the top one, so skipping it leaves nothing to list.
  ListDirContent(AnsiString(top), masks, onFile, [&](const AnsiString&, bool& skip) { skip = true; });
  EXPECT_TRUE(seen.empty());
}

TEST_F(DirListingTest, AnsiListingWithoutRecursion) {
  FOBJLIST<zvar> masks;
  AddMasks(masks, {"*.LOG", "?.txt"});
  Lines seen;
  const vListFileEvent onFile = [&](const AnsiString& path, TSearchRec*) { seen.push_back(Rel(path.str())); };
  ListDirContentNoDirs(AnsiString(top), masks, onFile, false);
  EXPECT_EQ(seen, (Lines{"ACCESS.LOG", "b.txt"}));
  seen.clear();
  ListDirContentNoDirs(AnsiString(top), masks, onFile, true);
  // With true, folders come in their sorted place among the files whatever the masks are, the
  // hidden .git included. The linked folder is left out.
  EXPECT_EQ(seen, (Lines{".git", "ACCESS.LOG", "b.txt", "sub1", "sub2"}));
  ListDirContentNoDirs(AnsiString(top), masks, nullptr, true);
}

// The byte listing finds what the wide one finds, in the same order (the
// folder's own files, then its subfolders' with them), and hands each path
// over as the folder gave it: a name that is not UTF-8 leads back to its
// file, beside its UTF-8 twin.
TEST_F(DirListingTest, TheByteListingKeepsEveryNameAsTheFolderGaveIt) {
  // The names hold a lone Latin-1 byte, the same letter in UTF-8, bytes that UTF-8 does not use at
  // all, and an overlong form. In byte order the UTF-8 letter, starting with C3, comes before the
  // lone E9.
  for (const char* f : {"lat\xe9.log", "lat\xc3\xa9.log", "\xff\xfe.log", "sub2/over\xc0\xaf.LOG"})
    tmp.Write(std::string("top/") + f, "12345");
  const auto list = [this](const char* mask, bool subFolders) {
    Lines found;
    ListDirFiles(AnsiString(top), mask, subFolders, [&](const AnsiString& path) {
      found.push_back(Rel(path.str()));
      // A path changed by a lossy conversion would lead to no file, or to the twin.
      EXPECT_TRUE(fs::exists(path.str())) << path.str();
    });
    return found;
  };
  EXPECT_EQ(list("*.log", false),
            (Lines{"ACCESS.LOG", "a.log", "filelink.log", "lat\xc3\xa9.log", "lat\xe9.log", "\xff\xfe.log"}));
  EXPECT_EQ(list("*.LOG", true), (Lines{"ACCESS.LOG", "a.log", "filelink.log", "lat\xc3\xa9.log", "lat\xe9.log",
                                        "\xff\xfe.log", "sub1/c.log", "sub1/deep/d.log", "sub2/e.log",
                                        "sub2/over\xc0\xaf.LOG"}));
  EXPECT_EQ(list("lat*", false), (Lines{"lat\xc3\xa9.log", "lat\xe9.log"}));
}

