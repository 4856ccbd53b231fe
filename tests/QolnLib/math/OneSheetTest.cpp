/*
 * Follows a sheet's text from Set through SaveSheet to a file and back through LoadSheet and
 * GetSrc. The names used here that hold MATH_SRC, in whatever letter case, keep the text readable
 * on disk, while the others go through the scramble that EnCryptSrc applies and reverses. Failed
 * loads and saves are checked for what they leave both in the sheet and on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QolnLib/math/OneSheet.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// The mix of "\r\n" and "\n" would show up any newline conversion, since the file is compared byte
// for byte.
const char* const kScript = "a=1;\r\nb='x;y';\n// note\n";

TEST(OneSheet, PlainNamesRoundTripAsTheyAre) {
  TempFolder dir;
  for (const char* name : {"s.MATH_SRC", "s.math_src", "t.Math_Src.txt"}) {
    SCOPED_TRACE(name);
    OneSheet sheet;
    sheet.Set(kScript);
    EXPECT_EQ(sheet.SaveSheet(AnsiString(dir / name)), 1);
    EXPECT_EQ(dir.Read(name), kScript);
    OneSheet loaded;
    EXPECT_EQ(loaded.LoadSheet(AnsiString(dir / name)), 1);
    EXPECT_STREQ(loaded.GetSrc(), kScript);
    EXPECT_EQ(loaded.name, AnsiString(dir / name));
  }
}

TEST(OneSheet, OtherNamesAreScrambled) {
  TempFolder dir;
  OneSheet sheet;
  sheet.Set("x", kScript);
  ASSERT_EQ(sheet.SaveSheet(AnsiString(dir / "s.src")), 1);
  EXPECT_EQ(sheet.name, "x");
  EXPECT_STREQ(sheet.GetSrc(), kScript);  // the sheet's own text is untouched
  const std::string stored = dir.Read("s.src");
  // Scrambling keeps the length, and this must hold before the first eight bytes are compared
  // below.
  ASSERT_EQ(stored.size(), std::string(kScript).size());
  EXPECT_NE(stored, kScript);
  // The stored form is frozen: files written today read back tomorrow.
  EXPECT_EQ(stored.substr(0, 8), std::string("\xBE\x54\xD4\x77\x8E\x78\x8B\x9A", 8));

  OneSheet loaded;
  EXPECT_EQ(loaded.LoadSheet(AnsiString(dir / "s.src")), 1);
  EXPECT_STREQ(loaded.GetSrc(), kScript);
  // The same bytes under a plain name are read as they are.
  dir.Write("same.MATH_SRC", stored);
  EXPECT_EQ(loaded.LoadSheet(AnsiString(dir / "same.MATH_SRC")), 1);
  // Scrambled bytes may include a zero, where GetSrc's C string ends, so the comparison stops at
  // the first one; without a zero, substr takes everything.
  EXPECT_EQ(std::string(loaded.GetSrc()), stored.substr(0, stored.find('\0')));
}

TEST(OneSheet, ScrambleRestoresEveryByte) {
  // Three runs of 0 to 255 put each byte value at three different positions.
  std::string all;
  for (int i = 0; i < 3 * 256; ++i) all += char(i % 256);
  for (int length : {0, 1, 6, 7, 8, 255, int(all.size())}) {
    std::string bytes = all.substr(0, size_t(length));
    int n = length;
    // Direction 1 scrambles in place and -1 below restores; the length variable must come back
    // unchanged.
    EnCryptSrc(bytes.data(), n, 1);
    EXPECT_EQ(n, length);
    // An empty text cannot differ from itself, so length 0 only has to pass through unharmed.
    if (length > 0) {
      EXPECT_NE(bytes, all.substr(0, size_t(length)));
    }
    EnCryptSrc(bytes.data(), n, -1);
    EXPECT_EQ(bytes, all.substr(0, size_t(length)));
  }
}

TEST(OneSheet, MissingOrEmptyFiles) {
  TempFolder dir;
  OneSheet sheet;
  sheet.Set("old", "x=1;");
  // A failed load also drops the text and name that the sheet held before.
  EXPECT_EQ(sheet.LoadSheet(AnsiString(dir / "missing.MATH_SRC")), 0);
  EXPECT_EQ(sheet.GetSrc(), nullptr);
  EXPECT_TRUE(sheet.name.IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.MATH_SRC"));

  // An empty text writes an empty file and fails; an empty file fails to load.
  sheet.Set("");
  EXPECT_EQ(sheet.SaveSheet(AnsiString(dir / "empty.src")), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "empty.src"));
  EXPECT_EQ(std::filesystem::file_size(dir / "empty.src"), 0u);
  EXPECT_EQ(sheet.LoadSheet(AnsiString(dir / "empty.src")), 0);
  EXPECT_TRUE(sheet.name.IsEmpty());

  // Without a source nothing is written; a folder cannot be written.
  OneSheet none;
  // A sheet never given a text differs from one given "": the latter still creates its file.
  EXPECT_EQ(none.SaveSheet(AnsiString(dir / "none.src")), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.src"));
  sheet.Set("x=1;");
  EXPECT_EQ(sheet.SaveSheet(AnsiString(dir.path())), 0);
}

TEST(OneSheet, ClearKeepsTheName) {
  OneSheet sheet;
  EXPECT_EQ(sheet.Set("name.src", "a=1;"), 1);
  sheet.Clear();
  EXPECT_EQ(sheet.GetSrc(), nullptr);
  EXPECT_EQ(sheet.name, "name.src");
}

}  // namespace
