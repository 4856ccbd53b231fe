// Listing a package's objects, copying them into other packages, and copying
// the package file itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/vTypes.h"
#include "platform/rtl/FileSystem.h"
#include "tests/QolnLib/data/PackTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

class NameCataloger : public TFPCataloger {
public:
  std::string names;
  void Add(ONEOBJECTDESCRIPTOR* d) override { names += std::string(d->Name()) + ";"; }
};

// Searches the current pocket. Each name is closed by ";", so an object with an empty name shows
// as a lone ";", distinct from an empty list.
std::string Listed(FPACK& p, const char* mask) {
  FOBJLIST<zvar> list;
  p.CreateListOfObjects(mask, list);
  std::string names;
  for (auto* n = list.first; n; n = n->next) names += std::string(n->item->c_str()) + ";";
  return names;
}

// The names of the catalogue in order with their pocket names ("" for the
// main pocket); deleted ones left out.
std::string Catalogue(FPACK& p) {
  std::string s;
  for (int i = 0; i < p.Count(); ++i) {
    const ONEOBJECTDESCRIPTOR& d = p.catalog[size_t(i)];
    // Deleted objects keep their place in the catalogue and are counted by Count(), so they have
    // to be skipped here.
    if (d.IsDeleted()) continue;
    std::string pocket;
    // The main pocket has no entry in the pocket list, so its objects match nothing and keep the
    // empty name.
    for (auto* n = p.pockets.first; n; n = n->next)
      if (n->item->number == d.pocket) pocket = n->item->name.str();
    s += pocket + "/" + std::string(d.Name()) + ";";
  }
  return s;
}

}  // namespace

TEST(FPACKCopy, CataloguesAndListsByMask) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  for (const char* name : {"ab", "abc", "abd", "xab", ""}) ASSERT_TRUE(PackAdd(p, name, "x"));
  ASSERT_TRUE(PackAdd(p, "abn", "1234", ZVAR::INT32));
  ASSERT_TRUE(p.DeleteObject("abd"));
  ASSERT_TRUE(p.SetPocket("Other", -1, true, true));
  ASSERT_TRUE(PackAdd(p, "abz", "x"));
  p.SetPocket(nullptr);

  struct Case {
    const char* mask;
    int type;
    const char* catalogued;
  };
  // FillCatalog matches the start of a name, so "ab" also takes abc. Its "*" wants at least one
  // more character, which is why "ab*" leaves out ab. The deleted abd is still reported.
  const Case cases[] = {
      {"ab*", -1, "abc;abd;abn;"},
      {"ab", -1, "ab;abc;abd;abn;"},
      {"a?c", -1, "abc;"},
      {"ab*", ZVAR::INT32, "abn;"},
      {"zz", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    NameCataloger cataloger;
    // The result tells whether something was found, so an expected text that is empty means false.
    EXPECT_EQ(p.FillCatalog(&cataloger, c.mask, c.type), *c.catalogued != 0);
    EXPECT_EQ(cataloger.names, c.catalogued);
  }
  NameCataloger all;
  // abz lies in the pocket Other, and it is found only because the search now spans the pockets.
  p.SetPocket("", FPACK::kAllPockets);
  EXPECT_TRUE(p.FillCatalog(&all, "abz", -1));
  EXPECT_EQ(all.names, "abz;");
  p.currentPocket = FPACK::kNoPocket;
  EXPECT_FALSE(p.FillCatalog(&all, "*", -1));
  p.SetPocket(nullptr);

  // CreateListOfObjects follows other rules than FillCatalog: "*" may stand for nothing, so ab is
  // in, the whole name has to match, and the deleted abd is left out.
  EXPECT_EQ(Listed(p, "ab*"), "ab;abc;abn;");
  EXPECT_EQ(Listed(p, "*b"), "ab;xab;");
  // An empty mask lists just the object with the empty name, not everything.
  EXPECT_EQ(Listed(p, ""), ";");
  ASSERT_TRUE(p.SetPocket("Other"));
  EXPECT_EQ(Listed(p, "*"), "abz;");
}

TEST(FPACKCopy, ACopyIsStoredTheDestinationsWayWithTheOwnersFields) {
  TempFolder dir;
  const std::string big(3000, 'b');
  FPACK source(true);
  ASSERT_TRUE(source.Open("s"));
  ASSERT_TRUE(PackAdd(source, "obj", big, ZVAR::DFILEBODY, "zlib_best"));
  ONEOBJECTDESCRIPTOR* d = source.GetObjectRecByName("obj");
  // These fields are set straight on the source's record; the copy has to bring them along with
  // the body.
  d->attribute = 5;
  d->address = 0x4000;
  d->declaredSize = 77;
  d->readOnly = 1;
  {
    FPACK destination;
    ASSERT_TRUE(destination.Open(dir / "d.pak"));
    // A bigger unpacked slot of the same name takes the copy in place.
    ASSERT_TRUE(PackAdd(destination, "obj", std::string(4000, '-'), ZVAR::DFILEBODY));
    ASSERT_TRUE(source.CopyObjectTo(destination, "obj", false));
    const ONEOBJECTDESCRIPTOR* copy = destination.GetObjectRecByName("obj");
    // The 3000 bytes fit unpacked into the slot of 4000, so the slot keeps its stored size and its
    // lack of a packer, although the source object is packed. Only unpackedSize tells how much of
    // the slot is the body.
    EXPECT_EQ(copy->storedSize, 4000);
    EXPECT_EQ(copy->unpackedSize, 3000);
    EXPECT_EQ(copy->PackerName(), "");
    EXPECT_EQ(copy->attribute, 5);
    EXPECT_EQ(copy->address, 0x4000);
    EXPECT_EQ(copy->declaredSize, 77);
    EXPECT_EQ(copy->readOnly, 1);
    // Into a fresh name the copy is packed as the original was.
    source.GetObjectRecByName("obj")->readOnly = 0;
    ASSERT_TRUE(source.RenameObject("obj", "second"));
    ASSERT_TRUE(source.CopyObjectTo(destination, "second", false));
    EXPECT_EQ(destination.GetObjectRecByName("second")->PackerName(), "zlib_best");
  }
  FPACK destination;
  // Opening the file anew makes the checks below read what reached the disk, not the catalogue of
  // the first instance.
  ASSERT_TRUE(destination.Open(dir / "d.pak"));
  for (const char* name : {"obj", "second"}) {
    SCOPED_TRACE(name);
    std::string body(3000, '\0');
    bool sumOk = false;
    ASSERT_TRUE(destination.GetObjectA(name, body.data(), 3000, &sumOk));
    EXPECT_TRUE(sumOk);
    EXPECT_EQ(body, big);
    EXPECT_EQ(destination.GetObjectRecByName(name)->address, 0x4000);
  }
  EXPECT_TRUE(destination.RemoveDeleted());
}

TEST(FPACKCopy, CopiesRefusedAndReported) {
  FPACK source(true);
  RecordingReporter reporter;
  source.errorReporter = &reporter;
  ASSERT_TRUE(source.Open("s"));
  ASSERT_TRUE(PackAdd(source, "a", "text", ZVAR::STRING));
  FPACK destination(true);
  ASSERT_TRUE(destination.Open("d"));
  ASSERT_TRUE(PackAdd(destination, "a", "1234", ZVAR::INT32));

  // A copy needs one definite source pocket, so neither "none" nor "all" will do. These refusals
  // and the absent name return false without a report.
  source.currentPocket = FPACK::kNoPocket;
  EXPECT_FALSE(source.CopyObjectTo(destination, "a", false));
  source.currentPocket = FPACK::kAllPockets;
  EXPECT_FALSE(source.CopyObjectTo(destination, "a", false));
  source.SetPocket(nullptr);
  EXPECT_FALSE(source.CopyObjectTo(destination, "absent", false));
  EXPECT_TRUE(reporter.texts.empty());
  // Another type under the name in the destination.
  EXPECT_FALSE(source.CopyObjectTo(destination, "a", false));
  // STRING against INT32 is the one refusal that is reported, and the report arrives at the
  // source's reporter. The destination keeps its old body.
  ASSERT_EQ(reporter.texts.size(), 1u);
  EXPECT_EQ(reporter.texts[0], FpackText::kCopyCancelled);
  EXPECT_EQ(PackBody(destination, "a"), "1234");
}

TEST(FPACKCopy, NamedObjectsInTheirOrder) {
  FPACK source(true);
  ASSERT_TRUE(source.Open("s"));
  for (const char* name : {"a", "b", "c", "gone"}) ASSERT_TRUE(PackAdd(source, name, name));
  ASSERT_TRUE(source.DeleteObject("gone"));
  ASSERT_TRUE(source.SetPocket("P", -1, true, true));
  ASSERT_TRUE(PackAdd(source, "p", "in P"));
  source.SetPocket(nullptr);

  FPACK named(true);
  ASSERT_TRUE(named.Open("n"));
  // The order of the list decides, so b comes before a. The missing, empty and deleted names are
  // passed over and do not make the result false.
  EXPECT_TRUE(source.CopyObjectsTo(named, zvar("b,missing,,gone,a")));
  EXPECT_EQ(Catalogue(named), "/b;/a;");

  // All of the current pocket, into the destination's current pocket.
  FPACK all(true);
  ASSERT_TRUE(all.Open("a"));
  ASSERT_TRUE(all.SetPocket("Target", -1, true, true));
  EXPECT_TRUE(source.CopyObjectsTo(all, zvar("")));
  // Creating Target stored the pocket list first, hence its place at the front. The source's own
  // pocket list and the object in its pocket P are not copied.
  EXPECT_EQ(Catalogue(all), "/__pocketsInfo;Target/a;Target/b;Target/c;");
  EXPECT_EQ(all.pockets.count, 1);
}

TEST(FPACKCopy, ACatalogueCopiedIntoAFreshPackageReopensTheSame) {
  TempFolder dir;
  FPACK source(true);
  ASSERT_TRUE(source.Open("s"));
  ASSERT_TRUE(PackAdd(source, "main", "main body", ZVAR::STRING));
  ASSERT_TRUE(PackAdd(source, "gone", "x"));
  ASSERT_TRUE(source.DeleteObject("gone"));
  ASSERT_TRUE(source.SetPocket("Sheet1", -1, true, true));
  ASSERT_TRUE(PackAdd(source, "cells", std::string(2000, 'c'), -1, "zlib_best"));
  ASSERT_TRUE(source.SetPocket("Sheet2", -1, true, true));
  // The same name in two pockets means two separate objects, so the copy has to keep the pockets
  // apart.
  ASSERT_TRUE(PackAdd(source, "cells", "two"));
  source.GetObjectRecByName("cells")->attribute = 3;
  source.SetPocket(nullptr);
  {
    FPACK fresh;
    ASSERT_TRUE(fresh.Open(dir / "fresh.pak"));
    EXPECT_TRUE(fresh &= source);
    // The copying goes through the pockets of the source and must put its current pocket back to
    // the main one.
    EXPECT_EQ(source.currentPocket, 0);
  }
  FPACK fresh;
  ASSERT_TRUE(fresh.Open(dir / "fresh.pak"));
  // The pocket list grew with the second pocket, so it was stored anew at the end.
  EXPECT_EQ(Catalogue(fresh), "/main;Sheet1/cells;/__pocketsInfo;Sheet2/cells;");
  EXPECT_EQ(fresh.GetPocketsString(), source.GetPocketsString());
  EXPECT_EQ(PackBody(fresh, "main"), "main body");
  ASSERT_TRUE(fresh.SetPocket("Sheet1"));
  EXPECT_EQ(PackBody(fresh, "cells"), std::string(2000, 'c'));
  ASSERT_TRUE(fresh.SetPocket("Sheet2"));
  EXPECT_EQ(PackBody(fresh, "cells"), "two");
  EXPECT_EQ(fresh.GetObjectRecByName("cells")->attribute, 3);

  // A copy that fails is reported; the others are still made.
  FPACK blocked(true);
  ASSERT_TRUE(blocked.Open("b"));
  ASSERT_TRUE(PackAdd(blocked, "main", "read-only"));
  // main comes first in the source's catalogue, so finding cells in Sheet2 afterwards proves that
  // the copying went on past the failure.
  blocked.GetObjectRecByName("main")->readOnly = 1;
  EXPECT_FALSE(blocked &= source);
  EXPECT_EQ(PackBody(blocked, "main"), "read-only");
  ASSERT_TRUE(blocked.SetPocket("Sheet2"));
  EXPECT_EQ(PackBody(blocked, "cells"), "two");
}

TEST(FPACKCopy, SavingAndCopyingTheFile) {
  TempFolder dir;
  RecordingReporter reporter;
  FPACK memory(true);
  memory.errorReporter = &reporter;
  ASSERT_TRUE(memory.Open("m"));
  ASSERT_TRUE(PackAdd(memory, "a", "alpha"));
  // The old file is longer than the package, so a save that did not cut it off would leave a tail
  // of '#'.
  dir.Write("target.pak", std::string(5000, '#'));
  ASSERT_TRUE(memory.SaveToDisk(dir / "target.pak"));
  EXPECT_EQ(dir.Read("target.pak"), Contents(memory.memoryFile));
  {
    FPACK back;
    ASSERT_TRUE(back.Open(dir / "target.pak"));
    EXPECT_EQ(PackBody(back, "a"), "alpha");
  }
  EXPECT_FALSE(memory.SaveToDisk(dir / "no/such/folder.pak"));
  ASSERT_EQ(reporter.texts.size(), 1u);
  EXPECT_EQ(reporter.texts[0], FpackText::kSaveAssign);

  FPACK disk;
  disk.errorReporter = &reporter;
  ASSERT_TRUE(disk.Open(dir / "own.pak"));
  ASSERT_TRUE(PackAdd(disk, "b", "beta"));
  ASSERT_TRUE(disk.DeleteObject("b"));  // waiting in memory: the copy has it
  dir.Write("copy.pak", std::string(5000, '#'));
  ASSERT_TRUE(disk.CreateCopy(dir / "copy.pak"));
  EXPECT_EQ(dir.Read("copy.pak"), dir.Read("own.pak"));
  // The sum is 463 bytes, and its 4 is the length of "beta": the body still takes up room after
  // the deletion, while nothing is left of the 5000 bytes that stood there.
  EXPECT_EQ(dir.Read("copy.pak").size(), 338u + 4 + 121);
  // Onto itself nothing is lost.
  EXPECT_TRUE(disk.CreateCopy(dir / "own.pak"));
  EXPECT_EQ(dir.Read("own.pak"), dir.Read("copy.pak"));
  // The package now names a file that does not exist. CreateCopy has to report that it cannot read
  // its own file, and must not create it by trying.
  disk.SetName(dir / "renamed.pak");
  reporter.texts.clear();
  EXPECT_FALSE(disk.CreateCopy(dir / "other.pak"));
  ASSERT_EQ(reporter.texts.size(), 1u);
  EXPECT_EQ(reporter.texts[0], FpackText::kCopyOwn);
  EXPECT_FALSE(FileExists(dir / "renamed.pak"));
}

TEST(FPACKCopy, AfterSaveAsChangesLandInTheNewFile) {
  TempFolder dir;
  FPACK p;
  ASSERT_TRUE(p.Open(dir / "old.pak"));
  ASSERT_TRUE(PackAdd(p, "a", "one"));
  ASSERT_TRUE(p.SaveAs(dir / "new.pak"));
  EXPECT_EQ(p.name.str(), dir / "new.pak");
  // Taken after SaveAs, so any difference later would come from a change that went to the wrong
  // file.
  const std::string old = dir.Read("old.pak");
  ASSERT_TRUE(PackAdd(p, "b", "two"));
  // a was stored before SaveAs and b after it; both the update and the addition have to land in
  // the new file.
  ASSERT_TRUE(p.UpdateObject("a", "ONE", 3, -1, ""));
  EXPECT_EQ(dir.Read("old.pak"), old);
  {
    FPACK back;
    // p is still open at this point, so its changes must be in the file without waiting for it to
    // close.
    ASSERT_TRUE(back.Open(dir / "new.pak"));
    EXPECT_EQ(PackBody(back, "a"), "ONE");
    EXPECT_EQ(PackBody(back, "b"), "two");
  }

  // A package held in memory goes on working on the file it was saved as.
  FPACK memory(true);
  ASSERT_TRUE(memory.Open("m"));
  ASSERT_TRUE(PackAdd(memory, "m", "in memory"));
  ASSERT_TRUE(memory.SaveAs(dir / "saved.pak"));
  // SaveAs turns the package into one on disk, so the next addition goes to saved.pak and no
  // longer to memory.
  EXPECT_FALSE(memory.IsInMemory());
  ASSERT_TRUE(PackAdd(memory, "later", "on disk"));
  FPACK back;
  ASSERT_TRUE(back.Open(dir / "saved.pak"));
  EXPECT_EQ(PackBody(back, "m"), "in memory");
  EXPECT_EQ(PackBody(back, "later"), "on disk");
}
