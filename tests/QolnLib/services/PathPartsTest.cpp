/*
 * Fixes the results of splitting paths into parts, of loading and saving whole files as texts, and
 * of the UTF-16 path helpers. The narrow and wide path functions follow different rules:
 * GetFilePathPart drops the separator after the folder, while ExtractFilePathW keeps it. The file
 * tests work in a temporary folder and read the raw bytes back, because a saved text is one byte
 * longer in the file than in memory.
 */
#include "QolnLib/services/PathParts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/rtl/TempFolder.h"

// Part 0 is the folder, 1 the name and 2 the extension. The name ends at the first dot and the
// extension starts after the last, so archive.tar.gz gives archive and gz, losing tar. Without a
// dot, or with nothing after it, both are empty: README is not reported as a name.
TEST(GetFilePathPart, Table) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/var/log/x.log", "/var/log", "x", "log"},
      {"/x.log", "/", "x", "log"},
      {"x.log", "", "x", "log"},
      {"C:\\logs\\x.log", "C:\\logs", "x", "log"},
      {"C:\\dir\\sub\\file.txt", "C:\\dir\\sub", "file", "txt"},
      {"C:\\x.log", "C:", "x", "log"},
      {"\\\\server\\share\\x.log", "\\\\server\\share", "x", "log"},
      {"//server/share/x.log", "//server/share", "x", "log"},
      {"\\\\server", "\\\\", "", ""},
      {"\\dir\\file.txt", "\\dir", "file", "txt"},
      // Doubled separators inside a path are no server name.
      {"C:\\logs\\\\a.log", "C:\\logs", "a", "log"},
      {"/var//log//x.log", "/var//log", "x", "log"},
      {"/var/log/", "/var/log", "", ""},
      {"C:\\dir\\", "C:\\dir", "", ""},
      {"/", "/", "", ""},
      {"mixed\\sep/name.ext", "mixed\\sep", "name", "ext"},
      // Apostrophes and quotes are ordinary characters in names.
      {"/home/o'brien/it's.log", "/home/o'brien", "it's", "log"},
      {"/srv/'quoted dir'/a\"b.c\".txt", "/srv/'quoted dir'", "a\"b", "txt"},
      {"it's/a.log", "it's", "a", "log"},
      {"archive.tar.gz", "", "archive", "gz"},
      {"C:\\dir\\README", "C:\\dir", "", ""},
      {"C:\\my.dir\\file", "C:\\my.dir", "", ""},
      {"/a/name.", "/a", "", ""},
      {".profile", "", "", ""},
      {"/home/.profile", "/home", "", ""},
      {"/home/.profile.bak", "/home", "profile", "bak"},
      {"C:file.txt", "", "C:file", "txt"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFilePathPart(c.path, 0), c.folder) << c.path;
    EXPECT_EQ(GetFilePathPart(c.path, 1), c.name) << c.path;
    EXPECT_EQ(GetFilePathPart(c.path, 2), c.ext) << c.path;
  }
  // Part numbers outside 0 to 2 give an empty text, not an error.
  EXPECT_EQ(GetFilePathPart("/a/b.c", 3), "");
  EXPECT_EQ(GetFilePathPart("/a/b.c", -1), "");
}

TEST(WholeFileTexts, RoundTrip) {
  TempFolder dir;
  const std::string texts[] = {"abc", "", "line 1\r\nline 2\n", "UTF-8: \xD0\x9F\xD1\x80\xD0\xB8 it's", std::string(70000, 'q')};
  for (const std::string& text : texts) {
    ASSERT_TRUE(SaveStringTo(dir / "t.txt", text));
    // The file ends with a zero byte that is not part of the text: "abc" takes 4 bytes, and the
    // empty text takes 1.
    EXPECT_EQ(dir.Read("t.txt"), text + std::string(1, '\0'));
    EXPECT_EQ(LoadStringFrom(dir / "t.txt").str(), text);
  }
}

// A caller cannot tell a missing file, an empty one and a folder apart, since the result is the
// empty text for all three.
TEST(WholeFileTexts, LoadStopsAtTheFirstZeroAndMissingIsEmpty) {
  TempFolder dir;
  dir.Write("z.bin", std::string("ab\0cd", 5));
  EXPECT_EQ(LoadStringFrom(dir / "z.bin"), "ab");
  EXPECT_EQ(LoadStringFrom(dir / "none.txt"), "");
  dir.Write("empty.txt", "");
  EXPECT_EQ(LoadStringFrom(dir / "empty.txt"), "");
  EXPECT_EQ(LoadStringFrom(dir.path()), "");  // a folder
}

TEST(WholeFileTexts, SaveReplacesALongerFileAndReportsFailure) {
  TempFolder dir;
  dir.Write("s.txt", std::string(1000, 'x'));
  ASSERT_TRUE(SaveStringTo(dir / "s.txt", "abc"));
  // The 1000 old bytes must be cut off, not just overwritten at the start; 4 remain.
  EXPECT_EQ(dir.Read("s.txt"), std::string("abc\0", 4));
  EXPECT_FALSE(SaveStringTo(dir / "missing/s.txt", "abc"));
}

TEST(WidePaths, DelimitersPathsAndNames) {
  // Positions count from 1, so 0 is free to mean that no delimiter was found. In C:\a\b.txt the
  // last backslash is the fifth character.
  EXPECT_EQ(LastDelimiterW(u"\\:", u"C:\\a\\b.txt"), 5);
  EXPECT_EQ(LastDelimiterW(u"\\:", u"b.txt"), 0);
  EXPECT_EQ(LastDelimiterW(u"", u"abc"), 0);
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
  };
  // Folder and name joined give the whole path again in these rows. A colon splits only as part of
  // a leading drive, as in C:b.txt.
  const Case cases[] = {
      {u"C:\\a\\b.txt", u"C:\\a\\", u"b.txt"},
      {u"C:b.txt", u"C:", u"b.txt"},
      {u"b.txt", u"", u"b.txt"},
      {u"\\b", u"\\", u"b"},
      {u"/home/user/report.html", u"/home/user/", u"report.html"},
      {u"/tmp/a:b.txt", u"/tmp/", u"a:b.txt"},  // a colon is an ordinary character here
      {u"/home/\u00e9t\u00e9/\u65e5\u672c.txt", u"/home/\u00e9t\u00e9/", u"\u65e5\u672c.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePathW(c.path), WideString(c.folder));
    EXPECT_EQ(ExtractFileNameW(c.path), WideString(c.name));
  }
}

TEST(WidePaths, LowerCase) {
  EXPECT_EQ(Lw(u"ABC.Txt"), WideString(u"abc.txt"));
  EXPECT_EQ(Lw(u"\u0414\u041e\u041a.TXT"), WideString(u"\u0434\u043e\u043a.txt"));
  EXPECT_EQ(Lw(u""), WideString(u""));
  // Lowering works on single 16-bit units, and neither half of a surrogate pair has a lower case
  // of its own.
  const char16_t pair[] = {0xD801, 0xDC00, 0};  // a letter outside 16 bits stays as it is
  EXPECT_EQ(Lw(pair), WideString(pair));
}
