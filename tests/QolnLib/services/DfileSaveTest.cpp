// Whole-file saves replace the file's contents and report real failures.
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/PathParts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace {

// One way of saving a text as a whole file. Each WholeFileSave case runs once for every entry of
// kSavers, so a new way of saving gets all the rules by adding an entry.
struct Saver {
  const char* name;
  // Saves the text under the name; the bytes it puts on disk are expected.
  std::function<bool(const AnsiString& file, const std::string& text)> save;
  // The exact bytes the save should leave, since SaveStringTo puts a zero after the text and the
  // others do not.
  std::function<std::string(const std::string& text)> expected;
};

std::string Same(const std::string& text) { return text; }

const Saver kSavers[] = {
    {"TMEM::SaveTo",
     [](const AnsiString& file, const std::string& text) {
       // Sized to the text alone, so no terminator reaches the disk.
       TMEM mem(int64_t(text.size()));
       text.copy(mem.data, text.size());
       return mem.SaveTo(file);
     },
     Same},
    {"zvar::SaveToFile",
     [](const AnsiString& file, const std::string& text) {
       // The element count includes the terminator: "short" has 6 elements, and count - 1 saves
       // its 5 letters.
       zvar z(text.c_str());
       return z.SaveToFile(file, 0, z.count - 1);
     },
     Same},
    {"mFile::SaveToDisk",
     [](const AnsiString& file, const std::string& text) {
       mFile mem;
       mem.WriteS(text);
       // Setting the name directly keeps the bytes already written; it only tells SaveToDisk where
       // to put them.
       mem.fileName = file;
       return mem.SaveToDisk();
     },
     Same},
    {"SaveStringTo", [](const AnsiString& file, const std::string& text) { return SaveStringTo(file, text); },
     [](const std::string& text) { return text + std::string(1, '\0'); }},
};

class WholeFileSave : public ::testing::TestWithParam<Saver> {};

}  // namespace

TEST_P(WholeFileSave, ShorterOverLongerLeavesNoTail) {
  TempFolder dir;
  dir.Write("f.txt", std::string(5000, 'L'));
  // A save that wrote over the start without cutting the file would leave thousands of old 'L'
  // bytes behind the text.
  ASSERT_TRUE(GetParam().save(dir / "f.txt", "short"));
  EXPECT_EQ(dir.Read("f.txt"), GetParam().expected("short"));
}

TEST_P(WholeFileSave, CreatesAMissingFile) {
  TempFolder dir;
  ASSERT_TRUE(GetParam().save(dir / "new.txt", "text"));
  EXPECT_EQ(dir.Read("new.txt"), GetParam().expected("text"));
}

TEST_P(WholeFileSave, FailsIntoAMissingFolder) {
  TempFolder dir;
  EXPECT_FALSE(GetParam().save(dir / "no/such/f.txt", "text"));
  // The failed save must not have made the parent folder either.
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST_P(WholeFileSave, FailsOverAFolder) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "sub");
  EXPECT_FALSE(GetParam().save(dir / "sub", "text"));
}

TEST_P(WholeFileSave, FailsOnAFullDisk) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // This device can be opened, but writes to it fail for lack of space. A save that checked only
  // the buffered write, and not the flush or close, would report success here.
  EXPECT_FALSE(GetParam().save("/dev/full", "text"));
}

TEST_P(WholeFileSave, FailsInAnUnwritableFolder) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "ro");
  // Without the write right no new entry can be made in the folder, though it can be listed and
  // entered.
  std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  testsupport::HandToUnprivileged(dir.path());
  testsupport::RunUnprivileged([&] { EXPECT_FALSE(GetParam().save(dir / "ro/f.txt", "text")); });
  std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
  EXPECT_FALSE(std::filesystem::exists(dir / "ro/f.txt"));
}

INSTANTIATE_TEST_SUITE_P(Savers, WholeFileSave, ::testing::ValuesIn(kSavers),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names in gtest take letters, digits and underscores only, so
                           // TMEM::SaveTo becomes TMEMSaveTo.
                           std::erase_if(n, [](char c) { return c == ':'; });
                           return n;
                         });

// Positions run over the elements with the terminator, 3 for "ab". A negative or too large count
// means up to the end. With from -1 and count 2 the range covers -1 and 0, of which only 'a'
// exists. A from of 3 is the end and succeeds with nothing written; 4 is refused.
TEST(zvarWriteTo, FromAndCountRules) {
  struct Case {
    const char* text;
    int from, count;
    bool result;
    std::string written;
  };
  const Case cases[] = {
      {"ab", 0, -1, true, std::string("ab\0", 3)},  // the element count includes the terminator
      {"ab", -1, 2, true, "a"},                       // a negative from shortens the count
      {"ab", 0, 2, true, "ab"},
      {"ab", 1, 100, true, std::string("b\0", 2)},
      {"ab", 1, -5, true, std::string("b\0", 2)},
      {"ab", 0, 0, true, ""},
      {"ab", 3, 1, true, ""},
      {"ab", 4, 1, false, ""},  // beyond the text
  };
  for (const Case& c : cases) {
    mFile mem;
    zvar z(c.text);
    EXPECT_EQ(z.WriteTo(&mem, c.from, c.count), c.result) << c.from << "," << c.count;
    std::string back(size_t(mem.GetSize()), '\0');
    // WriteTo leaves the position behind the written bytes, so reading starts with a rewind.
    mem.Rewind();
    mem.Read(back.data(), unsigned(back.size()), 1);
    EXPECT_EQ(back, c.written) << c.from << "," << c.count;
  }
  mFile mem;
  EXPECT_TRUE(zvar().WriteTo(&mem, 0, -1));  // no buffer: nothing to write
  EXPECT_EQ(mem.GetSize(), 0);
  EXPECT_FALSE(zvar("x").WriteTo(nullptr, 0, -1));
}

TEST(zvarSaveToFile, WritesThePartAsTheWholeFile) {
  TempFolder dir;
  dir.Write("z.txt", "0123456789");
  zvar z("hello world");
  // Six elements are passed over and five written, without the terminator; nothing of the ten old
  // digits may remain.
  ASSERT_TRUE(z.SaveToFile(dir / "z.txt", 6, 5));
  EXPECT_EQ(dir.Read("z.txt"), "world");
  // A count of 0 still replaces the contents, leaving the file empty.
  ASSERT_TRUE(z.SaveToFile(dir / "z.txt", 0, 0));
  EXPECT_EQ(dir.Read("z.txt"), "");
}
