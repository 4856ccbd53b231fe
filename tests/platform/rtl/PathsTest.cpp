/*
 * Checks path handling that works on the text alone, with slash and backslash both taken as
 * separators and drive letters understood. The tables cover splitting, absolute forms and masks;
 * single checks cover extensions, trailing separators, joining and collapsing. Roots and empty
 * paths are the cases to watch, since losing or adding one separator there names another folder.
 */
#include "platform/rtl/Paths.h"

#include <gtest/gtest.h>

TEST(Paths, SplittingAcceptsBothSeparatorsAndKeepsTheRoot) {
  struct Case {
    const char* path;
    const char* filePath;
    const char* fileDir;
    const char* name;
    const char* ext;
  };
  // The folder loses its last separator except at a root: "C:\\" stays whole, as "C:" alone means
  // the current folder of that drive. A leading dot starts no extension, so ".bashrc" has none but
  // ".config.txt" has ".txt".
  const Case cases[] = {
      {"/var/log/x.log", "/var/log/", "/var/log", "x.log", ".log"},
      {"C:\\logs\\a.txt", "C:\\logs\\", "C:\\logs", "a.txt", ".txt"},
      {"C:\\a.txt", "C:\\", "C:\\", "a.txt", ".txt"},
      {"dir\\sub/file.tar.gz", "dir\\sub/", "dir\\sub", "file.tar.gz", ".gz"},
      {"/x", "/", "/", "x", ""},
      {"/", "/", "/", "", ""},
      {"name", "", "", "name", ""},
      {"", "", "", "", ""},
      {"/home/o'neil/a.b/c", "/home/o'neil/a.b/", "/home/o'neil/a.b", "c", ""},
      {"/home/u/.bashrc", "/home/u/", "/home/u", ".bashrc", ""},
      {"/home/u/.config.txt", "/home/u/", "/home/u", ".config.txt", ".txt"},
      {"logs/", "logs/", "logs", "", ""},
      {"\\\\server\\share\\f.log", "\\\\server\\share\\", "\\\\server\\share", "f.log", ".log"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path;
    EXPECT_EQ(ExtractFileDir(c.path), c.fileDir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
}

TEST(Paths, AbsoluteForms) {
  struct Case {
    const char* path;
    bool absolute;
    bool windowsOnly;
  };
  // A drive letter counts when a separator or nothing follows it, so "a:b" is a relative name. A
  // single leading backslash is absolute without being Windows-only.
  const Case cases[] = {
      {"/var/log", true, false}, {"\\dir\\file", true, false}, {"C:\\x", true, true}, {"c:/x", true, true},
      {"D:", true, true},        {"\\\\server\\s", true, true}, {"logs/x", false, false}, {"a:b", false, false},
      {"", false, false},        {"./x", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(IsWindowsOnlyPath(c.path), c.windowsOnly) << c.path;
  }
}

TEST(Paths, ChangingExtensionsAndTrailingDelimiters) {
  EXPECT_EQ(ChangeFileExt("/a/b.txt", ".bak"), "/a/b.bak");
  // The dot belongs to the folder, so the extension is added.
  EXPECT_EQ(ChangeFileExt("/a.d/b", ".set"), "/a.d/b.set");
  EXPECT_EQ(ChangeFileExt("x.tar.gz", ""), "x.tar");
  EXPECT_EQ(ChangeFileExt("/h/.profile", ".bak"), "/h/.profile.bak");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("c:\\a\\"), "c:\\a\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");  // the current folder, never the root
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a\\"), "a");
  // A root keeps its separator, because an empty path would mean the current folder.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(JoinPath("/var/log", "x.log"), "/var/log/x.log");
  EXPECT_EQ(JoinPath("/var/log/", "x.log"), "/var/log/x.log");
  EXPECT_EQ(JoinPath("", "x.log"), "x.log");
}

TEST(Paths, Collapse) {
  EXPECT_EQ(CollapsePath("/a/./b/../c"), "/a/c");
  EXPECT_EQ(CollapsePath("\\a\\\\b\\"), "/a/b/");
  // Nothing lies above the root, so the ".." is dropped; in a relative path, as in the next check,
  // a leading one has to stay.
  EXPECT_EQ(CollapsePath("/../x"), "/x");
  EXPECT_EQ(CollapsePath("../x/./y"), "../x/y");
  EXPECT_EQ(CollapsePath("a/.."), ".");
  EXPECT_EQ(CollapsePath("/"), "/");
  EXPECT_EQ(NormalizeSeparators("a\\b/c"), "a/b/c");
}

TEST(Paths, Masks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // A mask must cover the whole name, ignoring case. '?' takes one UTF-8 character, so the two
  // bytes of "\xC3\xA9" count once. In "abcabd" the star must try again after "ab" fails at the
  // "c".
  const Case cases[] = {
      {"access.log", "*.log", true},     {"ACCESS.LOG", "*.log", true},  {"access.log.gz", "*.log", false},
      {"access.log.gz", "*.log*", true}, {"noext", "*.*", true},         {"a.log", "?.log", true},
      {"ab.log", "?.log", false},        {"\xC3\xA9.log", "?.log", true}, {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},
      {"", "*", true},                   {"x", "", false},               {"abcabd", "*abd", true},
      {"ex2009.log", "ex*.log", true},   {"x.txt", "*.log", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
  EXPECT_TRUE(HasWildcards("a*"));
  EXPECT_FALSE(HasWildcards("a.txt"));
}
