// Packed-file records made from files and read back, one object read by a
// "file|pocket|object" text, the trash, and the disk information.
#include "QolnLib/data/FpacketLoaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "QolnLib/data/DiskInfoHolder.h"
#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/data/TUniCopier.h"
#include "QolnLib/services/ConvertFromDfm.h"
#include "QolnLib/services/vTypes.h"
#include "platform/rtl/FileSystem.h"
#include "platform/ui/UiService.h"
#include "tests/QolnLib/data/PackTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Sets an environment variable for one scope.
class EnvGuard {
public:
  // A null value unsets the variable. The old value is copied because setenv may invalidate what
  // getenv returned, while the name is kept as a pointer and must outlive the guard, as a literal
  // does.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  std::string old_;
  // Tells a variable that was set to an empty text from one that was not set, so the destructor
  // restores the right one of the two.
  bool had_ = false;
};

// The current folder put back at the end of a test.
class CwdGuard {
public:
  CwdGuard() : cwd_(GetCurrentDir()) {}
  ~CwdGuard() { SetCurrentDir(cwd_); }

private:
  AnsiString cwd_;
};

// An empty TMEM may have a null data pointer, which std::string must not be given.
std::string AsString(const TMEM& m) { return std::string(m.data ? m.data : "", size_t(m.size)); }

// The file packed, stored and unpacked again, without the zero after it;
// "<failed>" when any step fails.
std::string RoundTrip(const std::string& path) {
  // The record is stored without a packer, since it already holds packed data and the name of its
  // method. DecompressFrom puts one zero after the data; that zero is required here and taken off,
  // so zeros belonging to the content itself stay visible to the caller.
  TMEM record;
  if (!LoadAndCompress(AnsiString(path), record, "zlib_fast")) return "<failed>";
  FPACK p(true);
  p.Open("m");
  p.AddObject("f", record.data, record.size, ZVAR::DFILEBODYCOMPRESSED, "");
  TMEM back;
  if (!DecompressFrom(&p, "f", back) || back.size < 1 || back.data[back.size - 1] != 0) return "<failed>";
  return std::string(back.data, size_t(back.size - 1));
}

}  // namespace

TEST(PackedFiles, ARecordHoldsLengthsNameAndData) {
  TempFolder dir;
  std::string data;
  // Since 7 and 256 share no factor, 1000 steps produce every byte value, zero included, so a
  // loader that treated the data as text would fail here.
  for (int i = 0; i < 1000; ++i) data += char(i * 7);
  dir.Write("data.bin", data);
  TMEM record;
  ASSERT_TRUE(LoadAndCompress(dir / "data.bin", record, "zlib_best"));
  const std::string bytes = AsString(record);
  // A record starts with an 18-byte head: unpacked length at 0, packed length at 4, and the method
  // name in ten bytes at 8. The check comes first because the reads below need those bytes.
  ASSERT_GE(bytes.size(), 18u);
  EXPECT_EQ(LE(bytes, 0, 4), 1000);
  const int64_t packed = LE(bytes, 4, 4);
  // The explicit length of 10 keeps the closing zero in the comparison: nine letters and a zero
  // fill the name field exactly.
  EXPECT_EQ(bytes.substr(8, 10), std::string("zlib_best\0", 10));
  EXPECT_EQ(int64_t(bytes.size()), 18 + packed);

  FPACK p(true);
  ASSERT_TRUE(p.Open("m"));
  ASSERT_TRUE(PackAdd(p, "file", bytes, ZVAR::DFILEBODYCOMPRESSED));
  TMEM back;
  ASSERT_TRUE(DecompressFrom(&p, "file", back));
  // The zero after the data is not counted in the record's length field, which says 1000, but it
  // is part of the result, which has 1001 bytes.
  EXPECT_EQ(AsString(back), data + '\0');

  // A missing file, an empty file, an unknown method and an empty method name are failures, not
  // empty records.
  EXPECT_FALSE(LoadAndCompress(dir / "missing.bin", record, "zlib_best"));
  dir.Write("empty.bin", "");
  EXPECT_FALSE(LoadAndCompress(dir / "empty.bin", record, "zlib_best"));
  EXPECT_FALSE(LoadAndCompress(dir / "data.bin", record, "zlib_other"));
  EXPECT_FALSE(LoadAndCompress(dir / "data.bin", record, ""));
}

TEST(PackedFiles, DamagedRecordsAreRefused) {
  TempFolder dir;
  dir.Write("data.bin", std::string(1000, 'd'));
  TMEM record;
  ASSERT_TRUE(LoadAndCompress(dir / "data.bin", record, "zlib_pak1"));
  const std::string good = AsString(record);
  // Each damaged body starts from a fresh copy of the good record, so a case differs from it in
  // one field.
  const auto with = [&](size_t at, int width, int64_t value) {
    std::string bytes = good;
    PutLE(bytes, at, width, value);
    return bytes;
  };
  std::string corrupt = good;
  // Byte 20 is the third byte of the packed data, which starts after the 18-byte head.
  corrupt[20] = char(corrupt[20] ^ 0x55);
  struct Case {
    const char* label;
    std::string body;
  };
  // The lengths have to match exactly: the data unpacks to 1000 bytes, so both 999 and 1001 are
  // refused. A packed length equal to the whole record is 18 too large, as it counts the head as
  // well.
  const Case cases[] = {
      {"shorter than a head", good.substr(0, 17)},
      {"data cut short", good.substr(0, good.size() - 1)},
      {"negative length", with(0, 4, -5)},
      {"zero length", with(0, 4, 0)},
      {"more than it unpacks to", with(0, 4, 1001)},
      {"less than it unpacks to", with(0, 4, 999)},
      {"beyond what data can unpack to", with(0, 4, 0x7FFFFFF0)},
      {"packed length past the body", with(4, 4, int64_t(good.size()))},
      {"unknown method", good.substr(0, 8) + std::string("zlib_bad\0\0", 10) + good.substr(18)},
      {"corrupt data", corrupt},
  };
  FPACK p(true);
  ASSERT_TRUE(p.Open("m"));
  // The undamaged record is read first, so that the failures below can be put down to the damage.
  ASSERT_TRUE(PackAdd(p, "good", good));
  TMEM back;
  EXPECT_TRUE(DecompressFrom(&p, "good", back));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The first pass has no object "bad" yet: UpdateObject adds it then and replaces its body in
    // later passes.
    ASSERT_TRUE(p.UpdateObject("bad", c.body.data(), int64_t(c.body.size()), -1, ""));
    EXPECT_FALSE(DecompressFrom(&p, "bad", back));
  }
  EXPECT_FALSE(DecompressFrom(&p, "absent", back));
  EXPECT_FALSE(DecompressFrom(nullptr, "good", back));
}

TEST(PackedFiles, SourcesAreCleanedByTheirExtension) {
  TempFolder dir;
  // The blank inside the quotes has to survive, while comments and blanks outside them go, even
  // between words: "int a" becomes "inta".
  const std::string code = "int a = 1; // note\nchar* s = \"a b\"; /* x */";
  // Text outside the two marker comments is dropped. With the first marker alone the rest of the
  // file is kept, and with the second alone what stands before it.
  const std::string generated = "junk(); // Begin GC source code\nint x = 1;\n// End GC source code\ntrailer";
  const std::string form = "object Form1: TForm1\n  Caption = 'Hi'\nend\n";
  std::filesystem::create_directory(dir / "x.history");
  struct Case {
    const char* file;
    std::string content;
    std::string packed;
  };
  // Cleaned sources end in a zero of their own, besides the one RoundTrip takes off: "a = 1;"
  // comes back as "a=1;" and a zero. The last three paths contain ".h" without having that
  // extension, so a plain search for it in the path would wrongly clean them.
  const Case cases[] = {
      {"a.h", code, "inta=1;char*s=\"a b\";" + std::string(1, '\0')},
      {"B.H", code, "inta=1;char*s=\"a b\";" + std::string(1, '\0')},
      {"g.cpp", generated, "intx=1;" + std::string(1, '\0')},
      {"plain.Cpp", "a = 1;", "a=1;" + std::string(1, '\0')},
      {"begin.cpp", "x = 0; // Begin GC source code\ny = 1;", "y=1;" + std::string(1, '\0')},
      {"end.cpp", "y = 1;\n// End GC source code\nz = 2;", "y=1;" + std::string(1, '\0')},
      {"f.dfm", form, ConvertFromDfm(form, false).str() + std::string(1, '\0')},
      {"x.history/notes", code, code},
      {"page.html", code, code},
      {"b.hpp", code, code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.Write(c.file, c.content);
    EXPECT_EQ(RoundTrip(dir / c.file), c.packed);
  }
}

TEST(PackedFiles, OneObjectOfOnePocket) {
  TempFolder dir;
  const std::string file = dir / "a.pak";
  {
    // The block closes the package before LoadOnePacketObject opens the same file by its name.
    FPACK p;
    ASSERT_TRUE(p.Open(file));
    ASSERT_TRUE(PackAdd(p, "obj", "main"));
    // From here on "obj" exists twice, once in the main pocket and once in "Pk", so a wrong choice
    // of pocket shows in the body.
    ASSERT_TRUE(p.SetPocket("Pk", -1, true, true));
    ASSERT_TRUE(PackAdd(p, "obj", "in pocket"));
    ASSERT_TRUE(PackAdd(p, "only", "here"));
  }
  struct Case {
    std::string specification;
    const char* body;
  };
  // An empty middle field means the main pocket. An unknown pocket fails instead of falling back
  // to the main one, and an object is not looked for in other pockets. The file name may stand in
  // quotes.
  const Case cases[] = {
      {file + "||obj", "main"},
      {file + "|Pk|obj", "in pocket"},
      {"\"" + file + "\"|Pk|only", "here"},
      {file + "|Nope|obj", nullptr},
      {file + "||only", nullptr},
      {file + "||absent", nullptr},
      {file + "|Pk", nullptr},
      {dir / "missing.pak" + "||obj", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.specification);
    TMEM body;
    EXPECT_EQ(LoadOnePacketObject(AnsiString(c.specification), body), c.body != nullptr);
    if (c.body) {
      EXPECT_EQ(AsString(body), c.body);
    }
  }
  // FPACK::Open makes a missing file, as the block above relies on; reading one object must not
  // leave an empty package behind.
  EXPECT_FALSE(FileExists(dir / "missing.pak"));
}

TEST(TUniCopier, FilesGoToTheTrashWithTheirOrigin) {
  TempFolder dir;
  // Puts the trash inside the test's own folder. The temporary string may end with this statement,
  // since setenv copies the value.
  EnvGuard data("XDG_DATA_HOME", (dir / "data").c_str());
  std::filesystem::create_directories(dir / "one");
  std::filesystem::create_directories(dir / "two");
  dir.Write("one/f.txt", "first");
  dir.Write("two/f.txt", "second");
  dir.Write("two/a b%.txt", "odd");
  TUniCopier copier;
  copier.AddFile(dir / "one/f.txt");
  copier.AddFile(dir / "two/f.txt");
  copier.AddFile(dir / "two/a b%.txt");
  ASSERT_TRUE(copier.MoveAllToBasket());

  const std::string trash = dir / "data/Trash";
  EXPECT_FALSE(FileExists(dir / "one/f.txt"));
  EXPECT_FALSE(FileExists(dir / "two/f.txt"));
  EXPECT_EQ(dir.Read("data/Trash/files/f.txt"), "first");
  // Both files are called f.txt, so the second gets ".2" after its full name and the first is not
  // overwritten.
  EXPECT_EQ(dir.Read("data/Trash/files/f.txt.2"), "second");
  EXPECT_EQ(dir.Read("data/Trash/files/a b%.txt"), "odd");
  // regex_match has to cover the whole text, so an extra line or a missing last line break fails
  // as well.
  const std::regex info("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch m;
  const std::string first = dir.Read("data/Trash/info/f.txt.trashinfo");
  ASSERT_TRUE(std::regex_match(first, m, info)) << first;
  EXPECT_EQ(m[1].str(), dir / "one/f.txt");
  const std::string odd = dir.Read("data/Trash/info/a b%.txt.trashinfo");
  ASSERT_TRUE(std::regex_match(odd, m, info)) << odd;
  // The stored path is percent-encoded: the blank becomes %20 and the percent sign %25, while
  // slashes stay. The name under files is not encoded.
  EXPECT_EQ(m[1].str(), dir.path() + "/two/a%20b%25.txt");
  // The mask leaves the nine permission bits, and these must equal 0700: nobody but the owner may
  // look into the trash.
  EXPECT_EQ(std::filesystem::status(trash).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(TUniCopier, WhatCannotBeTrashedStaysWhereItIs) {
  TempFolder dir;
  dir.Write("keep.txt", "keep");
  dir.Write("go.txt", "go");
  {
    EnvGuard data("XDG_DATA_HOME", (dir / "data").c_str());
    TUniCopier copier;
    // The missing file comes first on purpose: its failure makes the whole result false, yet the
    // next file must still be moved.
    copier.AddFile(dir / "absent.txt");
    copier.AddFile(dir / "go.txt");
    EXPECT_FALSE(copier.MoveAllToBasket());
    EXPECT_EQ(dir.Read("data/Trash/files/go.txt"), "go");
    EXPECT_FALSE(FileExists(dir / "data/Trash/info/absent.txt.trashinfo"));
    TUniCopier none;
    // With nothing to move there is nothing that can fail, so an empty list counts as success.
    EXPECT_TRUE(none.MoveAllToBasket());
  }
  // A trash that cannot be made: the file is not deleted instead.
  dir.Write("blocker", "a file where the data folder should be");
  EnvGuard data("XDG_DATA_HOME", (dir / "blocker").c_str());
  TUniCopier copier;
  copier.AddFile(dir / "keep.txt");
  EXPECT_FALSE(copier.MoveAllToBasket());
  EXPECT_EQ(dir.Read("keep.txt"), "keep");
}

TEST(DiskInfoHolder, TemporaryFolderFreeSpaceAndFolders) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  CwdGuard cwd;
  TempFolder dir;
  DiskInfoHolder info;
  {
    // The inner block restores TMPDIR before the next guard saves it; without the variable the
    // answer is /tmp.
    EnvGuard tmp("TMPDIR", nullptr);
    EXPECT_EQ(info.GetTempDir().str(), "/tmp");
  }
  EnvGuard tmp("TMPDIR", dir.path().c_str());
  EXPECT_EQ(info.GetTempDir().str(), dir.path());

  info.freeSpace = 2000000;
  EXPECT_TRUE(info.CheckFreeSpace());
  EXPECT_TRUE(ui.Boxes().empty());
  // The limit is 2000000 bytes, itself still enough. One byte less is reported in units of 1024
  // rounded down: 1999999 / 1024 gives 1953.
  info.freeSpace = 1999999;
  EXPECT_FALSE(info.CheckFreeSpace());
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text.str(), std::string(FpackText::kDiskLow) + "1953 KB\r" + FpackText::kDiskLowTail);
  EXPECT_EQ(ui.Boxes()[0].Caption.str(), FpackText::kDiskCaption);
  EXPECT_EQ(ui.Boxes()[0].Flags, MB_OK);

  std::filesystem::create_directory(dir / "sub");
  ASSERT_TRUE(SetCurrentDir(dir.path()));
  info.FillProgramWorkDir();
  EXPECT_EQ(info.workFolder.str(), dir.path());
  EXPECT_EQ(info.tempFolder.str(), dir.path());
  EXPECT_GT(info.freeSpace, 0u);

  // Moving away first shows that "sub" is resolved against workFolder; relative to "/" it would
  // not be found.
  ASSERT_TRUE(SetCurrentDir("/"));
  EXPECT_TRUE(info.SetCurDir("sub"));
  EXPECT_EQ(GetCurrentDir().str(), dir / "sub");
  const size_t before = ui.Boxes().size();
  EXPECT_FALSE(info.SetCurDir("missing"));
  ASSERT_EQ(ui.Boxes().size(), before + 1);
  EXPECT_EQ(ui.Boxes().back().Text.str(), std::string(FpackText::kDiskFolder) + "missing");
  EXPECT_EQ(ui.Boxes().back().Flags, MB_OKCANCEL | MB_ICONQUESTION);
  // When the work folder itself is gone, the message names that folder and not the "sub" that was
  // asked for.
  info.workFolder = dir / "gone";
  EXPECT_FALSE(info.SetCurDir("sub"));
  EXPECT_EQ(ui.Boxes().back().Text.str(), std::string(FpackText::kDiskFolder) + (dir / "gone"));
}
