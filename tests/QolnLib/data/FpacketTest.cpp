// FPACK on disk and in memory: the bytes it writes, its catalogue operations,
// last-error codes and reporter texts, and the changes it must not lose.
#include "QolnLib/data/Fpacket.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "QolnLib/services/CRC16.h"
#include "QolnLib/services/vTypes.h"
#include "tests/QolnLib/data/PackTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace {

// A package is a 338-byte header, then the bodies, then the catalogue of 121-byte descriptors. The
// expected lengths and offsets in these tests are sums of these two numbers and the body sizes, so
// a change of either size on disk breaks them at once.
constexpr int kHead = 338;
constexpr int kEntry = 121;

// Passes data and length separately, so a body may hold zero bytes. Type -1 leaves the object
// untyped.
bool Add(FPACK& p, const std::string& name, const std::string& body, int type = -1, const char* packer = "") {
  return p.AddObject(AnsiString(name), body.data(), int64_t(body.size()), type, packer);
}

bool Update(FPACK& p, const std::string& name, const std::string& body, int type = -1, const char* packer = "") {
  return p.UpdateObject(AnsiString(name), body.data(), int64_t(body.size()), type, packer);
}

// The body read through GetObjBody; "<missing>" when that fails.
std::string Body(FPACK& p, const std::string& name) {
  // The null check keeps a null data pointer out of the std::string constructor. An object with an
  // empty body gives "", which stays distinct from "<missing>".
  TMEM m;
  if (!p.GetObjBody(AnsiString(name), &m)) return "<missing>";
  return std::string(m.data ? m.data : "", size_t(m.size));
}

std::string Repeat(char c, int n) { return std::string(size_t(n), c); }

}  // namespace

// ---- bytes on disk ----

TEST(FPACK, OpeningAMissingOrEmptyFileWritesAnEmptyPackage) {
  TempFolder dir;
  dir.Write("empty.pak", "");
  std::string expected(kHead, '\0');
  expected.replace(0, 4, "QOLN");
  // Only the signature and the catalogue offset differ from zero in an empty package. With no
  // bodies the catalogue starts right behind the header, at 338, and the object count at offset 80
  // stays 0.
  PutLE(expected, 84, 4, kHead);
  for (const char* file : {"new.pak", "empty.pak"}) {
    SCOPED_TRACE(file);
    {
      // The package lives in its own scope, so the file is compared only after the destructor has
      // run and had its chance to write.
      FPACK p;
      EXPECT_TRUE(p.Open(dir / file));
      EXPECT_EQ(p.Count(), 0);
      EXPECT_EQ(p.header.catalogOffset, kHead);
      EXPECT_EQ(p.flushAfterCatalog, 1);
    }
    EXPECT_EQ(dir.Read(file), expected);
  }
  {
    FPACK p;
    EXPECT_TRUE(p.Open(dir / "own.pak", "MYSIG"));
  }
  // Six bytes are compared to include the zero that ends the five-character signature.
  EXPECT_EQ(dir.Read("own.pak").substr(0, 6), std::string("MYSIG\0", 6));
}

TEST(FPACK, AMemoryPackageWritesTheSameBytes) {
  FPACK p(true);
  EXPECT_TRUE(p.IsInMemory());
  // Flushing after a catalogue write is switched on for a disk package and off for a memory one.
  EXPECT_EQ(p.flushAfterCatalog, 0);
  ASSERT_TRUE(p.Open("mem"));
  ASSERT_TRUE(Add(p, "a", "xyz"));
  const std::string bytes = Contents(p.memoryFile);
  // 338 + 3 + 121 = 462 bytes: the header, the body "xyz" and one descriptor.
  EXPECT_EQ(bytes.size(), size_t(kHead + 3 + kEntry));
  EXPECT_EQ(bytes.substr(0, 4), "QOLN");
  EXPECT_EQ(bytes.substr(kHead, 3), "xyz");
  EXPECT_EQ(Body(p, "a"), "xyz");
}

TEST(FPACK, AFreshMemoryPackageStoresWithoutBeingOpened) {
  // Open is left out on purpose here: the first Add has to produce a valid header itself, with a
  // count of 1 at offset 80 and the catalogue at 338 + 1 = 339.
  FPACK p(true);
  ASSERT_TRUE(Add(p, "k", "v"));
  EXPECT_EQ(Body(p, "k"), "v");
  const std::string bytes = Contents(p.memoryFile);
  EXPECT_EQ(LE(bytes, 80, 4), 1);
  EXPECT_EQ(LE(bytes, 84, 4), kHead + 1);
}

TEST(FPACK, OneObjectsDescriptorFieldByField) {
  TempFolder dir;
  const std::string path = dir / "one.pak";
  // A body whose CRC is 0x8000 or more shows the sign extension.
  std::string body = "object body";
  // Tries the body as it is, then replaces its last character with 'a', 'b' and so on until the
  // CRC has its top bit set. Without that bit the two upper bytes of the stored sum would be zero
  // and the sign extension could not be seen.
  for (char c = 'a'; CRC16(reinterpret_cast<const unsigned char*>(body.data()), body.size()) < 0x8000; ++c)
    body.back() = c;
  const uint16_t crc = CRC16(reinterpret_cast<const unsigned char*>(body.data()), body.size());
  {
    FPACK p;
    ASSERT_TRUE(p.Open(path));
    ASSERT_TRUE(Add(p, "obj", body, ZVAR::DFILEBODY));
  }
  const std::string f = dir.Read("one.pak");
  // The length also proves that the body is stored unpacked, with nothing between it and the
  // catalogue.
  ASSERT_EQ(f.size(), size_t(kHead) + body.size() + kEntry);
  EXPECT_EQ(LE(f, 80, 4), 1);
  EXPECT_EQ(LE(f, 84, 4), kHead + int(body.size()));
  EXPECT_EQ(f.substr(kHead, body.size()), body);
  const size_t e = EntryAt(f, 0);
  EXPECT_EQ(LE(f, e + 0, 4), kHead);
  // The name field is 64 bytes, filled up with zeros: 3 characters and 61 zeros here. One byte is
  // needed for the ending zero, hence the limit of 63 characters that RenameObject and AddObject
  // are held to below.
  EXPECT_EQ(f.substr(e + 4, 64), "obj" + std::string(61, '\0'));
  // The sum takes four bytes, low byte first, and is the 16-bit CRC widened with its sign. A CRC
  // of 0x9ABC, for example, is stored as BC 9A FF FF.
  EXPECT_EQ(f.substr(e + 68, 4), Bytes({crc & 0xFF, crc >> 8, 0xFF, 0xFF}));
  // The unpacked and the stored size are equal because no packer was named.
  EXPECT_EQ(LE(f, e + 72, 4), int(body.size()));
  EXPECT_EQ(LE(f, e + 76, 4), int(body.size()));
  // These 12 bytes are zero in a live object stored without a packer. Deleting the object writes
  // its mark into the same place, as checked further down.
  EXPECT_EQ(f.substr(e + 80, 12), std::string(12, '\0'));
  EXPECT_EQ(LE(f, e + 92, 2), ZVAR::DFILEBODY);
  EXPECT_EQ(f.substr(e + 94, 2), Bytes({0, 0}));
  EXPECT_EQ(LE(f, e + 96, 8), -1);
  EXPECT_EQ(LE(f, e + 104, 8), 0);
  EXPECT_EQ(LE(f, e + 112, 2), 0);
  EXPECT_EQ(f.substr(e + 114, 7), std::string(7, '\0'));

  // Deleting writes nothing at once, and the mark reaches the file when the
  // package is destroyed.
  {
    FPACK p;
    ASSERT_TRUE(p.Open(path));
    // DeleteObject changes only the descriptor in memory and leaves the catalogue pending, so the
    // file still equals the earlier copy until the package is closed or committed.
    EXPECT_TRUE(p.DeleteObject("obj"));
    EXPECT_TRUE(p.IsCatalogPending());
    EXPECT_EQ(dir.Read("one.pak"), f);
  }
  const std::string after = dir.Read("one.pak");
  EXPECT_EQ(after.size(), f.size());
  EXPECT_EQ(after.substr(e + 80, 8), std::string("DELETED\0", 8));
  // Header, body and the start of the descriptor are untouched: deleting frees no space until the
  // package is compacted.
  EXPECT_EQ(after.substr(0, e + 80), f.substr(0, e + 80));
  FPACK p;
  ASSERT_TRUE(p.Open(path));
  ASSERT_EQ(p.Count(), 1);
  EXPECT_TRUE(p.catalog[0].IsDeleted());
  // A deleted object keeps its index and is still found by name, so finding an index does not mean
  // that the body can be read. Callers have to look at IsDeleted too.
  EXPECT_EQ(p.GetNumObjectByName("obj"), 0);
  EXPECT_EQ(Body(p, "obj"), "<missing>");
}

TEST(FPACK, FileLengthAfterAddUpdateInPlaceReAddAndCompaction) {
  TempFolder dir;
  const std::string path = dir / "len.pak";
  FPACK p;
  ASSERT_TRUE(p.Open(path));
  // Reads the file afresh on each call while the package is still open, so the lengths show what
  // has already been written, not what closing would add.
  auto length = [&] { return int(dir.Read("len.pak").size()); };

  ASSERT_TRUE(Add(p, "A", Repeat('a', 100)));
  ASSERT_TRUE(Add(p, "B", Repeat('b', 50)));
  // 338 + 150 + 2 * 121 = 730 bytes.
  EXPECT_EQ(length(), kHead + 150 + 2 * kEntry);

  // In place: the slot keeps its 100 bytes, zero-padded behind the body.
  ASSERT_TRUE(Update(p, "A", Repeat('c', 40)));
  EXPECT_EQ(length(), kHead + 150 + 2 * kEntry);
  // The two sizes part here: 40 is the length of the body, 100 the room it occupies. The room is
  // what decides whether a later body fits in place.
  EXPECT_EQ(p.catalog[0].unpackedSize, 40);
  EXPECT_EQ(p.catalog[0].storedSize, 100);
  EXPECT_EQ(dir.Read("len.pak").substr(kHead, 100), Repeat('c', 40) + Repeat('\0', 60));
  bool ok = false;
  std::string back(40, '\0');
  // A buffer of 40 bytes is enough. The length asked of the caller is that of the body, not of the
  // 100-byte slot.
  ASSERT_TRUE(p.GetObjectA("A", back.data(), 40, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(back, Repeat('c', 40));

  // Too big for its slot: stored anew at the end, keeping what the owner set.
  p.catalog[0].attribute = 9;
  p.catalog[0].address = 1234;
  p.catalog[0].declaredSize = 77;
  // 120 bytes do not fit the 100-byte slot, so A is dropped and added again. The fields set by
  // hand above must be carried over to the new descriptor, or growing a body would lose them.
  ASSERT_TRUE(Update(p, "A", Repeat('d', 120)));
  // The old slot is gone from the file as well: 338 + 50 + 120 + 242 = 750. B has moved down to
  // the start of the bodies and from index 1 to index 0.
  EXPECT_EQ(length(), kHead + 50 + 120 + 2 * kEntry);
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p.catalog[0].Name(), "B");
  EXPECT_EQ(p.catalog[0].bodyOffset, kHead);
  // Looked up after the update, since A now stands at index 1. Indexes and descriptor pointers
  // taken before such an update must not be used after it.
  const ONEOBJECTDESCRIPTOR& a = p.catalog[1];
  EXPECT_EQ(a.Name(), "A");
  EXPECT_EQ(a.bodyOffset, kHead + 50);
  EXPECT_EQ(a.storedSize, 120);
  EXPECT_EQ(a.attribute, 9);
  EXPECT_EQ(a.address, 1234);
  EXPECT_EQ(a.declaredSize, 77);
  EXPECT_EQ(p.lastAccessed, 1);
  EXPECT_EQ(Body(p, "A"), Repeat('d', 120));

  // An empty body: no bytes, one more descriptor.
  const int32_t before = p.header.catalogOffset;
  ASSERT_TRUE(Add(p, "E", ""));
  EXPECT_EQ(p.catalog[2].bodyOffset, before);
  EXPECT_EQ(p.catalog[2].storedSize, 0);
  EXPECT_EQ(length(), kHead + 170 + 3 * kEntry);
  EXPECT_EQ(Body(p, "E"), "");

  ASSERT_TRUE(p.DeleteObject("B"));
  // Compaction closes the 50-byte gap left by B: A slides from 388 to 338 and the empty E from 508
  // to 458. The body is compared afterwards both through the package and in the raw file, because
  // offsets and bytes have to move together.
  ASSERT_TRUE(p.RemoveDeleted());
  EXPECT_EQ(length(), kHead + 120 + 2 * kEntry);
  EXPECT_EQ(p.catalog[0].bodyOffset, kHead);
  EXPECT_EQ(p.catalog[1].bodyOffset, kHead + 120);
  EXPECT_EQ(Body(p, "A"), Repeat('d', 120));
  EXPECT_EQ(dir.Read("len.pak").substr(kHead, 120), Repeat('d', 120));
}

TEST(FPACK, PackedBodiesAreStoredPackedAndReadBackWhole) {
  TempFolder dir;
  // 20003 bytes, nearly all alike, so that packing brings them below 200 and a body stored
  // unpacked cannot pass.
  const std::string body = Repeat('z', 20000) + "end";
  {
    FPACK p;
    ASSERT_TRUE(p.Open(dir / "z.pak"));
    ASSERT_TRUE(Add(p, "z", body, ZVAR::STRING, "zlib_best"));
    ASSERT_TRUE(Add(p, "odd", "abc", -1, "no_such"));
    ASSERT_TRUE(Add(p, "long", "abc", -1, "zlib_best_12"));
    EXPECT_EQ(p.catalog[0].PackerName(), "zlib_best");
    EXPECT_LT(p.catalog[0].storedSize, 200);
    EXPECT_EQ(p.catalog[0].unpackedSize, int(body.size()));
    // The sum is taken before packing, which lets a reader check the result of unpacking too.
    EXPECT_EQ(p.catalog[0].checkSum, FPACK::GenerateCheckSum(body.data(), int64_t(body.size())));
    // A method the packer refuses, or a name too long for the field, stores the body as it is.
    EXPECT_EQ(p.catalog[1].PackerName(), "");
    EXPECT_EQ(p.catalog[2].PackerName(), "");
    EXPECT_EQ(p.catalog[2].storedSize, 3);
  }
  // A second package reads the file, so the packer to use has to come from the stored descriptor.
  FPACK p;
  ASSERT_TRUE(p.Open(dir / "z.pak"));
  // Ten bytes more than needed: the surplus room must disturb neither the body nor the checksum
  // test.
  std::string back(body.size() + 10, '\0');
  bool ok = false;
  ASSERT_TRUE(p.GetObjectA("z", back.data(), int64_t(back.size()), &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.substr(0, body.size()), body);
  EXPECT_EQ(Body(p, "odd"), "abc");

  // A packed object updated with a smaller body is stored anew.
  ASSERT_TRUE(Update(p, "z", "small"));
  EXPECT_EQ(p.catalog[2].Name(), "z");
  EXPECT_EQ(p.catalog[2].PackerName(), "");
  EXPECT_EQ(Body(p, "z"), "small");
}

// ---- lookups, renaming, deleting ----

TEST(FPACK, SameNamesAreKeptAndLookupsFindTheFirst) {
  FPACK p(true);
  ASSERT_TRUE(Add(p, "n", "first"));
  ASSERT_TRUE(Add(p, "n", "second"));
  EXPECT_EQ(p.Count(), 2);
  EXPECT_EQ(p.GetNumObjectByName("n"), 0);
  EXPECT_EQ(Body(p, "n"), "first");
  EXPECT_EQ(p.GetObjectRecByName("n"), &p.catalog[0]);
  // Names are compared with regard to case.
  EXPECT_EQ(p.GetObjectRecByName("N"), nullptr);
  EXPECT_EQ(p.GetObjectRecByNum(1), &p.catalog[1]);
  // An index past the end and -1 both give null, while -2 is a request of its own that returns a
  // descriptor.
  EXPECT_EQ(p.GetObjectRecByNum(2), nullptr);
  EXPECT_EQ(p.GetObjectRecByNum(-1), nullptr);
  EXPECT_EQ(p.GetObjectRecByNum(-2), &p.catalog[0]);  // the last one read
}

TEST(FPACK, RenameObject) {
  TempFolder dir;
  // Declared before the package, so that it outlives the package that points to it.
  RecordingReporter r;
  {
    FPACK p;
    p.errorReporter = &r;
    ASSERT_TRUE(p.Open(dir / "r.pak"));
    ASSERT_TRUE(Add(p, "a", "1"));
    ASSERT_TRUE(Add(p, "b", "2"));
    // Adding a second object under a taken name is allowed, renaming onto one is not.
    EXPECT_FALSE(p.RenameObject("a", "b"));
    // 64 characters leave no room for the ending zero in the 64-byte field; 63 just fit. The
    // refused call must leave the old name whole.
    EXPECT_FALSE(p.RenameObject("a", Repeat('x', 64)));
    EXPECT_EQ(p.catalog[0].Name(), "a");
    EXPECT_TRUE(p.RenameObject("a", Repeat('y', 63)));
    // A rename is written at once, unlike a deletion, which stays pending.
    EXPECT_FALSE(p.IsCatalogPending());
  }
  FPACK p;
  ASSERT_TRUE(p.Open(dir / "r.pak"));
  EXPECT_EQ(Body(p, Repeat('y', 63)), "1");
  EXPECT_EQ(p.GetNumObjectByName("a"), -1);
}

TEST(FPACK, DeleteObjectsByMaskMarksTheCurrentPocketsMatchesAndWritesNothing) {
  FPACK p(true);
  for (const char* n : {"ab", "abc", "ba", "ab", ""}) ASSERT_TRUE(Add(p, n, n));
  // Objects added while this pocket is current belong to it. "ax" would match the mask "a*" and is
  // spared only because the pocket is switched back before deleting.
  ASSERT_TRUE(p.SetPocket("Other", -1, true, false));
  ASSERT_TRUE(Add(p, "ax", "other pocket"));
  p.SetPocket(nullptr);
  const std::string before = Contents(p.memoryFile);

  // With true as the second argument the matches are only marked: the file keeps its bytes and the
  // objects their indexes. With false, as below, the package is compacted as well.
  EXPECT_TRUE(p.DeleteObjects("a*", true));
  EXPECT_EQ(Contents(p.memoryFile), before);
  auto deleted = [&](int i) { return p.catalog[size_t(i)].IsDeleted(); };
  EXPECT_TRUE(deleted(0));
  EXPECT_TRUE(deleted(1));
  EXPECT_FALSE(deleted(2));
  EXPECT_TRUE(deleted(3));  // both objects called "ab"
  EXPECT_FALSE(deleted(4));
  EXPECT_FALSE(deleted(5));

  // No match is reported as false, so this result does not stand for a failed write.
  EXPECT_FALSE(p.DeleteObjects("zz*", true));
  EXPECT_TRUE(p.DeleteObjects("", false));  // only the empty name, then compaction
  // Compaction also removes what the first call had only marked, so of six objects "ba" and "ax"
  // are left.
  EXPECT_EQ(p.Count(), 2);
  EXPECT_EQ(p.catalog[0].Name(), "ba");
  EXPECT_EQ(p.catalog[1].Name(), "ax");
  // 338 + 2 + 12 + 242 = 594 bytes, with 2 for "ba" and 12 for "other pocket".
  EXPECT_EQ(Contents(p.memoryFile).size(), size_t(kHead + 2 + 12 + 2 * kEntry));
}

TEST(FPACK, RemoveDeletedWithNothingDeletedTouchesNothing) {
  FPACK p(true);
  FailingFile watched;
  p.activeFile = &watched;
  ASSERT_TRUE(p.Open("w"));
  ASSERT_TRUE(Add(p, "a", "1"));
  // The count is taken after the set-up, so any further write by the next two calls shows up.
  // Rewriting an unchanged catalogue would be invisible in the bytes but not in this count.
  const int writes = watched.writes;
  EXPECT_TRUE(p.RemoveDeleted());
  EXPECT_TRUE(p.CommitCatalog());
  EXPECT_EQ(watched.writes, writes);
}

TEST(FPACK, ReadOnlyObjectsAreNeitherUpdatedNorDeleted) {
  FPACK p(true);
  ASSERT_TRUE(Add(p, "ro", "fixed"));
  // Set directly in the descriptor, which is enough for the checks in memory.
  p.catalog[0].readOnly = 1;
  EXPECT_FALSE(Update(p, "ro", "new"));
  EXPECT_EQ(p.lastError, 3);
  EXPECT_FALSE(p.DeleteObject("ro"));
  // Deleting by mask passes over the read-only object and still answers true, whereas deleting it
  // by name answers false. Only the descriptor tells whether it is gone.
  EXPECT_TRUE(p.DeleteObjects("*", false));
  EXPECT_FALSE(p.catalog[0].IsDeleted());
  EXPECT_EQ(Body(p, "ro"), "fixed");
}

// ---- last errors and reporter texts ----

TEST(FPACK, LastErrorCodes) {
  // One call run on a fresh package, with the result and the last-error code it must leave.
  struct Case {
    const char* what;
    std::function<bool(FPACK&, FailingFile&)> run;
    bool result;
    int code;
  };
  // The package handed to a row holds one INT32 object, "int", with the body "1234". Code 0 is
  // success, 1 a missing object, 3 read-only, 4 another type, 5 a name too long, 6 a wrong length
  // or a failed write, 7 a failed seek. An update with type -1 skips the type check, which is why
  // the plain update of "int" succeeds.
  const Case cases[] = {
      {"add", [](FPACK& p, FailingFile&) { return Add(p, "new", "x"); }, true, 0},
      {"read", [](FPACK& p, FailingFile&) { char b[8]; return p.GetObjectA("int", b, 8); }, true, 0},
      {"update", [](FPACK& p, FailingFile&) { return Update(p, "int", "1234"); }, true, 0},
      {"read missing", [](FPACK& p, FailingFile&) { char b[8]; return p.GetObjectA("none", b, 8); }, false, 1},
      {"body of missing", [](FPACK& p, FailingFile&) { TMEM m; return p.GetObjBody("none", &m); }, false, 1},
      {"update read-only",
       [](FPACK& p, FailingFile&) {
         p.catalog[0].readOnly = 1;
         return Update(p, "int", "9");
       },
       false, 3},
      {"update other type", [](FPACK& p, FailingFile&) { return Update(p, "int", "9", ZVAR::STRING); }, false, 4},
      {"name of 64", [](FPACK& p, FailingFile&) { return Add(p, Repeat('n', 64), "x"); }, false, 5},
      {"length 0", [](FPACK& p, FailingFile&) { char b[8]; return p.GetObjectA("int", b, 0); }, false, 6},
      {"length short", [](FPACK& p, FailingFile&) { char b[8]; return p.GetObjectA("int", b, 3); }, false, 6},
      {"length -1", [](FPACK& p, FailingFile&) { char b[8]; return p.GetObjectA("int", b, -1); }, false, 6},
      {"body not written",
       [](FPACK& p, FailingFile& f) {
         // No byte may be written from here on, so the body itself already fails.
         f.budget = 0;
         return Add(p, "new", "x");
       },
       false, 6},
      {"negative size", [](FPACK& p, FailingFile&) { return p.AddObject("n", "x", -1, -1, ""); }, false, 6},
      {"seek fails",
       [](FPACK& p, FailingFile& f) {
         char b[8];
         // Set inside the row, after the set-up, which needs working seeks.
         f.failSeeks = true;
         return p.GetObjectA("int", b, 8);
       },
       false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FPACK p(true);
    FailingFile file;
    p.activeFile = &file;
    ASSERT_TRUE(p.Open("codes"));
    ASSERT_TRUE(Add(p, "int", "1234", ZVAR::INT32));
    // 99 is none of the expected codes, so a call that forgets to set lastError, even to 0 on
    // success, is caught.
    p.lastError = 99;
    EXPECT_EQ(c.run(p, file), c.result);
    EXPECT_EQ(p.lastError, c.code);
  }
}

TEST(FPACK, ReporterTextsByteForByte) {
  struct Case {
    const char* what;
    std::function<void(FPACK&, FailingFile&)> run;
    // Kept in the order of reporting, since one failing call may report more than once.
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"create in a missing folder",
       [](FPACK& p, FailingFile&) {
         // Goes back to the disk file, because only a real path can fail for want of its folder.
         p.activeFile = &p.diskFile;
         p.CreateNew("/nonexistent-folder/x.pak");
       },
       {"[CreateNew]:Невозможно создать новый (xfile->Assign)"}},
      {"header not written",
       [](FPACK& p, FailingFile& f) {
         f.budget = 0;
         p.CreateNew("x");
       },
       {"[CreateNew]:Невозможно создать новый (UpdateHeader)"}},
      {"too many objects",
       [](FPACK& p, FailingFile&) {
         Add(p, "a", "1");
         Add(p, "b", "2");
         // The third argument limits the number of objects, and two are stored against a limit of
         // one. The reason is reported first, then the failed catalogue read that follows from it.
         p.Open("", nullptr, 1, true);
       },
       {"[Open]:Непозволительное количество объектов", "[Open]:Ошибка чтения каталога файл-пакета (ReadCatalog)"}},
      {"other signature", [](FPACK& p, FailingFile&) { p.Open("", "SIG", 10, true); },
       {"[Open]:Ошибка чтения каталога файл-пакета (ReadCatalog)"}},
      {"long name", [](FPACK& p, FailingFile&) { Add(p, Repeat('n', 64), "x"); },
       {"[SetName]:Слишком длинное имя объекта"}},
      {"body not written",
       [](FPACK& p, FailingFile& f) {
         // Fewer bytes than the 100 of the body, so the write fails partway.
         f.budget = 10;
         Add(p, "big", Repeat('b', 100));
       },
       {"[AddObject]:Невозможно сохранить упакованное тело объекта"}},
      {"rename missing", [](FPACK& p, FailingFile&) { p.RenameObject("none", "x"); },
       {"[RenameObject]:Объекта с таким именем не существует"}},
      {"rename onto existing",
       [](FPACK& p, FailingFile&) {
         Add(p, "a", "1");
         Add(p, "b", "2");
         p.RenameObject("a", "b");
       },
       {"[RenameObject]:Объект с таким именем уже существует"}},
      {"delete read-only",
       [](FPACK& p, FailingFile&) {
         Add(p, "a", "1");
         p.catalog[0].readOnly = 1;
         p.DeleteObject("a");
       },
       {"[DeleteObject]:Невозможно удалить readonly объект"}},
      {"no packer",
       [](FPACK& p, FailingFile&) {
         Add(p, "a", Repeat('a', 100), -1, "zlib_fast");
         // The body was packed when added, so reading it needs the packer that is taken away here.
         // An unpacked body would not reach this message.
         p.packer = nullptr;
         char b[100];
         p.GetObjectA("a", b, 100);
       },
       {"[GetObject] packer not setted!"}},
      {"update read-only",
       [](FPACK& p, FailingFile&) {
         Add(p, "a", "1");
         p.catalog[0].readOnly = 1;
         Update(p, "a", "2");
       },
       {"[UpdateObject]:Невозможно обновить readonly объект"}},
      {"update type",
       [](FPACK& p, FailingFile&) {
         // The types differ only in sign. The type itself is compared, not the size of the body.
         Add(p, "a", "1", ZVAR::INT8);
         Update(p, "a", "2", ZVAR::UINT8);
       },
       {"[UpdateObject]:Несовпадение типа"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FPACK p(true);
    FailingFile file;
    p.activeFile = &file;
    ASSERT_TRUE(p.Open("texts"));
    // Attached only after Open, so the recorded texts come from the tested call alone and not from
    // the set-up.
    RecordingReporter r;
    p.errorReporter = &r;
    c.run(p, file);
    EXPECT_EQ(r.texts, c.texts);
    EXPECT_TRUE(r.numbersAllZero);
  }
}

TEST(FPACK, CatalogueWriteFailureOfCreateNew) {
  // Fails just the seek to offset 338, where the catalogue of an empty package starts. The header
  // still gets written, which sets this failure apart from the UpdateHeader one in the table
  // above.
  struct SeekToCatalogFails : FailingFile {
    int Seek(int64_t offset, int origin) override { return offset == 338 ? 1 : FailingFile::Seek(offset, origin); }
  } file;
  FPACK p(true);
  p.activeFile = &file;
  RecordingReporter r;
  p.errorReporter = &r;
  EXPECT_FALSE(p.CreateNew("x"));
  EXPECT_EQ(p.lastError, 6);
  EXPECT_EQ(r.texts, std::vector<std::string>{"[CreateNew]:Невозможно создать новый (WriteCatalog)"});
}

// ---- what must not be lost ----

TEST(FPACK, AFailedBodyWriteLeavesHeaderAndCatalogueAsTheyWere) {
  FPACK p(true);
  FailingFile file;
  p.activeFile = &file;
  ASSERT_TRUE(p.Open("f"));
  ASSERT_TRUE(Add(p, "keep", Repeat('k', 30)));
  const std::string before = Contents(file);
  // Room for 50 of 500 bytes. The new body belongs at 338 + 30 = 368, exactly where the catalogue
  // stands, so a failed write there could destroy the only list of objects. Afterwards the file
  // has to match its earlier contents byte for byte.
  file.budget = 50;
  EXPECT_FALSE(Add(p, "big", Repeat('b', 500)));
  EXPECT_EQ(p.lastError, 6);
  EXPECT_EQ(p.Count(), 1);
  EXPECT_EQ(Contents(file), before);

  // Growing an object that cannot be stored anew keeps the old body.
  file.budget = 50;
  // 500 bytes do not fit the 30-byte slot, so this takes the way of storing anew. If the old
  // object were dropped before the new body is safely written, both would be lost.
  EXPECT_FALSE(Update(p, "keep", Repeat('n', 500)));
  // Lifts the limit again.
  file.budget = -1;
  EXPECT_EQ(p.Count(), 1);
  EXPECT_FALSE(p.catalog[0].IsDeleted());
  EXPECT_EQ(Body(p, "keep"), Repeat('k', 30));
  EXPECT_EQ(Contents(file), before);
}

TEST(FPACK, ChecksumsAreOverTheUnpackedBody) {
  FPACK p(true);
  ASSERT_TRUE(Add(p, "a", Repeat('a', 100)));
  // Stored in place: 5 bytes of body and 95 zeros in the 100-byte slot. The sum must cover the 5
  // bytes only.
  ASSERT_TRUE(Update(p, "a", "short"));
  const std::string expected = "short";
  EXPECT_EQ(p.catalog[0].checkSum, FPACK::GenerateCheckSum(expected.data(), 5));
  bool ok = false;
  char exact[5];
  ASSERT_TRUE(p.GetObjectA("a", exact, 5, &ok));
  EXPECT_TRUE(ok);
  char roomy[200];
  // Reset before reading, so that a true left from the previous read cannot pass the test.
  ok = false;
  // The sum is checked over the length of the body, not over the 200 bytes of the buffer.
  ASSERT_TRUE(p.GetObjectA("a", roomy, 200, &ok));
  EXPECT_TRUE(ok);

  // A sum taken the old way, over the whole slot, still reads as good.
  const std::string slot = expected + std::string(95, '\0');
  p.catalog[0].checkSum = int32_t(FPACK::GenerateCheckSum(slot.data(), 100));
  ok = false;
  ASSERT_TRUE(p.GetObjectA("a", exact, 5, &ok));
  EXPECT_TRUE(ok);
  // One flipped bit matches neither form of the sum. The read still returns true and delivers the
  // body; only the flag reports the damage, so callers who care must pass it.
  p.catalog[0].checkSum ^= 1;
  ASSERT_TRUE(p.GetObjectA("a", exact, 5, &ok));
  EXPECT_FALSE(ok);
}

TEST(FPACK, DescriptorChangesMadeInMemoryReachTheFileOnClosing) {
  TempFolder dir;
  const std::string path = dir / "m.pak";
  {
    FPACK p;
    ASSERT_TRUE(p.Open(path));
    ASSERT_TRUE(Add(p, "a", "1"));
    ASSERT_TRUE(Add(p, "b", "2"));
  }
  const std::string saved = dir.Read("m.pak");
  {
    FPACK p;
    ASSERT_TRUE(p.Open(path));
    p.GetObjectRecByName("b")->attribute = 5;
    // The package cannot notice a field changed through the pointer. Without this call the new
    // attribute would not count as a change to be written on closing.
    p.MarkCatalogChanged();
    ASSERT_TRUE(p.DeleteObject("a"));
    // Opening another package closes this one.
    ASSERT_TRUE(p.Open(dir / "other.pak"));
    EXPECT_NE(dir.Read("m.pak"), saved);
    ASSERT_TRUE(p.Open(path));
    // The deleted object is still there after reopening, because closing writes the catalogue but
    // does not compact.
    EXPECT_TRUE(p.catalog[0].IsDeleted());
    EXPECT_EQ(p.catalog[1].attribute, 5);
    // Switching to the memory file closes it as well.
    ASSERT_TRUE(p.DeleteObject("b"));
    p.UseMemoryFile(true);
  }
  FPACK p;
  ASSERT_TRUE(p.Open(path));
  EXPECT_TRUE(p.catalog[1].IsDeleted());
}

TEST(FPACK, ReadingIntoABufferOrAFile) {
  FPACK p(true);
  ASSERT_TRUE(Add(p, "a", "payload", -1, "zlib_pak1"));
  ASSERT_TRUE(Add(p, "empty", ""));
  TMEM m;
  ASSERT_TRUE(p.GetObjBody("a", &m));
  EXPECT_EQ(std::string(m.data, size_t(m.size)), "payload");
  // The same TMEM is used again: the size must drop from 7 to 0 and not keep the earlier body.
  ASSERT_TRUE(p.GetObjBody("empty", &m));
  EXPECT_EQ(m.size, 0);
  // The cast picks the overload; a bare nullptr would fit the file version as well.
  EXPECT_FALSE(p.GetObjBody("a", static_cast<TMEM*>(nullptr)));

  mFile out;
  // One byte is written first to show that the body goes in at the current position and does not
  // replace what the file already holds.
  out.Write("<", 1, 1);
  EXPECT_TRUE(p.GetObjBody("a", &out));
  EXPECT_TRUE(p.GetObjBody("empty", &out));
  EXPECT_EQ(Contents(out), "<payload");
  EXPECT_FALSE(p.GetObjBody("none", &out));
}

TEST(FPACK, ModificationsAreTrackedWhenAsked) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("t"));
  ASSERT_TRUE(Add(p, "a", "1"));
  // Tracking is off at first, so adding an object leaves the flag alone.
  EXPECT_EQ(p.modified, 0);
  p.trackModifications = 1;
  ASSERT_TRUE(p.Open("", nullptr, 10, true));
  EXPECT_EQ(p.modified, 0);
  // An update in place compares the bodies, and storing the same byte again does not count as a
  // modification.
  ASSERT_TRUE(Update(p, "a", "1"));  // same body in place: nothing changed
  EXPECT_EQ(p.modified, 0);
  ASSERT_TRUE(Update(p, "a", "2"));
  EXPECT_EQ(p.modified, 1);
  // Cleared by hand, so that the next check sees the deletion and not the update before it.
  p.modified = 0;
  ASSERT_TRUE(p.DeleteObject("a"));
  EXPECT_EQ(p.modified, 1);
}

TEST(FPACK, SignaturesOnOpening) {
  FPACK p(true);
  ASSERT_TRUE(p.CreateNew("s", "SIG"));
  EXPECT_TRUE(p.Open("", "SIG", 10, true));
  // A null signature accepts whatever the header holds, while a given one has to match as a whole:
  // "SIGN" and "SI" are both refused against "SIG".
  EXPECT_TRUE(p.Open("", nullptr, 10, true));
  EXPECT_FALSE(p.Open("", "SIGN", 10, true));
  // A refused opening leaves no objects behind from the package that was open before.
  EXPECT_EQ(p.Count(), 0);
  EXPECT_FALSE(p.Open("", "SI", 10, true));
  ASSERT_TRUE(p.CreateNew("s", Repeat('s', 80).c_str()));
  EXPECT_EQ(p.header.Signature(), "");
  EXPECT_TRUE(p.Open("", "", 10, true));
}

TEST(FPACK, AFileThatCannotBeWrittenIsStillRead) {
  TempFolder dir;
  const std::string path = dir / "ro.pak";
  {
    FPACK p;
    ASSERT_TRUE(p.Open(path));
    ASSERT_TRUE(Add(p, "a", "read me"));
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::string saved = dir.Read("ro.pak");
  // The other user needs access to the folder, or opening would fail for a reason this test is not
  // about.
  testsupport::HandToUnprivileged(dir.path());
  // The mode binds an ordinary user only.
  testsupport::RunUnprivileged([&] {
    FPACK p;
    ASSERT_TRUE(p.Open(path));
    EXPECT_EQ(Body(p, "a"), "read me");
    EXPECT_FALSE(Add(p, "b", "x"));
    EXPECT_EQ(p.lastError, 6);
    // Marking happens in memory and succeeds; the refusal comes only when the catalogue is
    // committed. A true from DeleteObject is therefore no promise that the file has changed.
    EXPECT_TRUE(p.DeleteObject("a"));
    EXPECT_FALSE(p.CommitCatalog());
  });
  // Compared after the package has been destroyed too, so its closing attempt must not have
  // altered the file either.
  EXPECT_EQ(dir.Read("ro.pak"), saved);
}
