// The folder listing by mask and attributes, and the order file kept beside
// a folder's files: created for a new folder, entries reconciled with the
// files there, and written back without a final line end.
#include "QolnLib/controls/DirResorter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/rtl/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The names are copied out in list order, so a comparison checks the order of the records as well
// as their presence.
std::vector<std::string> Names(FOBJLIST<vFileRec>& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.count; ++i) names.push_back(list.GetItem(i)->name.str());
  return names;
}

using List = std::vector<std::string>;

// The files are written out of alphabetical order, so the sorted result can only come from the
// listing.
TEST(DirResorter, ListingTakesPlainFilesByTheirExactAttributes) {
  TempFolder tmp;
  for (const char* name : {"b.txt", "a.txt", "read-only.txt", ".hidden", "#marked", "@marked", "c.log"})
    tmp.Write(name, "x");
  ASSERT_EQ(chmod((tmp / "read-only.txt").c_str(), 0444), 0);
  fs::create_directory(tmp / "folder.txt");

  FOBJLIST<vFileRec> list;
  // The two flags are skip marked names and append. With skipping on, the names starting with a
  // dot, # or @ stay out, and the folder is left out although its name fits the mask.
  FillFileRecsByMask(AnsiString(tmp / "*.*"), list, 0, true, false);
  EXPECT_EQ(Names(list), (List{"a.txt", "b.txt", "c.log", "read-only.txt"}));
  vFileRec* first = list.GetItem(0);
  EXPECT_EQ(first->size, 1u);
  EXPECT_EQ(first->attributes, 0);  // this listing leaves the field alone
  EXPECT_NE(first->DosStamp(), 0);
  EXPECT_GT(first->localWriteTime.Val, 0);

  // Without skipping, the marked names come too; appending keeps what was there.
  FillFileRecsByMask(AnsiString(tmp / "*.txt"), list, 0x20, false, true);
  // Four records were there and *.txt adds a.txt, b.txt and read-only.txt again, so 4 + 3 = 7:
  // appending does not remove duplicates, and folder.txt is still not counted.
  EXPECT_EQ(list.count, 7);
  FillFileRecsByMask(AnsiString(tmp / "#*"), list, 0, false, false);
  EXPECT_EQ(Names(list), List{"#marked"});
  // Asking for folders takes the folder alone.
  FillFileRecsByMask(AnsiString(tmp / "*"), list, 0x10, true, false);
  EXPECT_EQ(Names(list), List{"folder.txt"});
  // A folder that does not exist gives an empty list, and the record of the call before is gone
  // because append is off.
  FillFileRecsByMask(AnsiString(tmp / "missing/*.*"), list, 0, true, false);
  EXPECT_EQ(list.count, 0);

  // The attribute asked for must be present, so 0x01 fails against 0x20. Of the extra bits tried,
  // 0x01 is tolerated (0x21 passes) and 0x02 is not (0x22 fails).
  EXPECT_TRUE(AttributesMatch(0x21, 0x20));
  EXPECT_FALSE(AttributesMatch(0x01, 0x20));
  EXPECT_FALSE(AttributesMatch(0x22, 0x20));
}

class ResortTest : public ::testing::Test {
protected:
  std::string Order() const { return tmp.Read("list.lst"); }
  // A failed ASSERT leaves only this helper, not the test that called it, so later checks still
  // run and may fail as a consequence.
  void Resort() {
    resorter.EmptyLists();
    ASSERT_TRUE(ResortDirFiles(resorter, AnsiString(tmp / "list.lst"), true));
  }
  TempFolder tmp;
  vDirResorter resorter;
};

TEST_F(ResortTest, AFolderWithoutOrderFileTakesTheListingOrder) {
  tmp.Write("b.txt", "");
  tmp.Write("a.txt", "");
  Resort();
  EXPECT_EQ(Names(resorter.orderedList), (List{"a.txt", "b.txt"}));
  EXPECT_EQ(Order(), "a.txt\r\nb.txt");  // never naming itself, no final line end
  EXPECT_EQ(resorter.missingList.count, 0);
}

// Both missing folder levels are made along with the file. On the second call the file of 0 bytes
// must read as no entries at all, not as one empty name, which would turn up in missingList.
TEST_F(ResortTest, AMissingOrEmptyFolderGetsAnEmptyOrderFile) {
  resorter.EmptyLists();
  const std::string folder = tmp / "presets/deeper";
  ASSERT_TRUE(ResortDirFiles(resorter, AnsiString(folder + "/list.lst"), true));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::file_size(folder + "/list.lst"), 0u);
  EXPECT_EQ(resorter.orderedList.count, 0);
  // Once more, now with the empty order file there.
  resorter.EmptyLists();
  ASSERT_TRUE(ResortDirFiles(resorter, AnsiString(folder + "/list.lst"), true));
  EXPECT_EQ(resorter.orderedList.count, 0);
  EXPECT_EQ(resorter.missingList.count, 0);
}

TEST_F(ResortTest, TheOrderFileIsReconciledWithTheFolder) {
  // The field ordered holds the records expected after the merge, missing the entries that matched
  // no file, and written the order file's text afterwards. An empty line counts as an entry
  // without a file: "b.txt, empty, a.txt, line end" leaves two empty names in missing.
  struct Case {
    const char* what;
    List files;
    std::string order;
    List ordered;
    List missing;
    std::string written;
  } cases[] = {
      {"the chosen order stays; new files follow in listing order",
       {"a.txt", "b.txt", "c.txt", "d.txt"}, "c.txt\r\na.txt", {"c.txt", "a.txt", "b.txt", "d.txt"}, {},
       "c.txt\r\na.txt\r\nb.txt\r\nd.txt"},
      {"entries without a file are dropped",
       {"a.txt"}, "a.txt\r\ngone.txt\r\ngone2.txt", {"a.txt"}, {"gone.txt", "gone2.txt"}, "a.txt"},
      {"matching is case-blind and the listing's spelling wins",
       {"a.txt", "Mixed.TXT"}, "MIXED.txt\r\nA.TXT", {"Mixed.TXT", "a.txt"}, {}, "Mixed.TXT\r\na.txt"},
      {"a final line end and empty lines order nothing",
       {"a.txt", "b.txt"}, "b.txt\r\n\r\na.txt\r\n", {"b.txt", "a.txt"}, {"", ""}, "b.txt\r\na.txt"},
      {"a name holding quotes does not swallow the lines after it",
       {"it's.txt", "x.txt", "say \"hi\".txt"}, "x.txt\r\nit's.txt\r\nsay \"hi\".txt",
       {"x.txt", "it's.txt", "say \"hi\".txt"}, {}, "x.txt\r\nit's.txt\r\nsay \"hi\".txt"},
      {"the order file never lists itself", {"a.txt"}, "LIST.LST\r\na.txt", {"a.txt"}, {"LIST.LST"}, "a.txt"},
      {"a name listed twice stays twice", {"a.txt"}, "a.txt\r\na.txt", {"a.txt", "a.txt"}, {}, "a.txt\r\na.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, since files left by an earlier case would be appended as new
    // ones. The resorter is shared, so its lists are emptied before each call.
    TempFolder folder;
    for (const std::string& f : c.files) folder.Write(f, "x");
    folder.Write("list.lst", c.order);
    resorter.EmptyLists();
    ASSERT_TRUE(ResortDirFiles(resorter, AnsiString(folder / "list.lst"), true));
    EXPECT_EQ(Names(resorter.orderedList), c.ordered);
    EXPECT_EQ(Names(resorter.missingList), c.missing);
    EXPECT_EQ(folder.Read("list.lst"), c.written);
    EXPECT_FALSE(fs::exists(folder / "list.lst.bak"));
  }
}

TEST_F(ResortTest, OrderedRecordsTakeTheFilesFacts) {
  tmp.Write("a.txt", "12345");
  tmp.Write("list.lst", "A.TXT");
  Resort();
  ASSERT_EQ(resorter.orderedList.count, 1);
  const vFileRec* entry = resorter.orderedList.GetItem(0);
  EXPECT_EQ(entry->name, "a.txt");
  EXPECT_EQ(entry->lowerName, "a.txt");
  EXPECT_EQ(entry->size, 5u);
  // a.txt comes first in listing order, so item 0 of folderList is the record whose stamp the
  // ordered entry must carry.
  EXPECT_EQ(entry->DosStamp(), resorter.folderList.GetItem(0)->DosStamp());
}

}  // namespace
