/*
 * Covers the cleanup of temporary files that a save left beside its target. The tests take the
 * name form first, then the question whether the owning process has ended, and then the removal,
 * which has to respect both. Names are built from real process ids, because a file whose process
 * still runs may be in use and must stay.
 */
#include "QolnLib/services/Leftovers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/QolnLib/services/LeftoverSupport.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace {

// Sorted, because directory_iterator promises no order and the results are compared as lists.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(TemporaryOwner, OnlyTheNamesASaveWritesBesideItsFile) {
  struct Case {
    const char* name;
    pid_t owner;  // 0: not a temporary of ours
    const char* base;
  };
  // A name is a base, ".tmp", a process number and perhaps "_" with a counter, with nothing after
  // it. The last ".tmp" counts: a.tmp5.tmp77_1 belongs to 77 and has the base a.tmp5. Leading
  // zeros are refused, and 0 may be a counter but not an owner. The owner goes up to 4194304,
  // which rules out photo.tmp20240101. An empty base, "." and ".." are refused as well.
  const Case cases[] = {
      {"index.html.tmp123_0", 123, "index.html"},
      {"index.html.tmp123_17", 123, "index.html"},
      {"logtails.dat.tmp123", 123, "logtails.dat"},
      {"a.tmp5.tmp77_1", 77, "a.tmp5"},
      {"x.tmp4194304", 4194304, "x"},
      {"Stats page.HTML.tmp9_0", 9, "Stats page.HTML"},
      {"index.html", 0, nullptr},
      {"index.html.tmp", 0, nullptr},
      {"index.html.tmp_1", 0, nullptr},
      {"index.html.tmp12_", 0, nullptr},
      {"index.html.tmp12_x", 0, nullptr},
      {"index.html.tmp12x", 0, nullptr},
      {"index.html.tmp12_3_4", 0, nullptr},
      {"index.html.tmp012", 0, nullptr},
      {"index.html.tmp12_01", 0, nullptr},
      {"index.html.tmp0", 0, nullptr},
      {"index.html.tmp-5", 0, nullptr},
      {"index.html.tmp 12", 0, nullptr},
      {"index.html.TMP12", 0, nullptr},
      {"index.html.tmp12.bak", 0, nullptr},
      {"index.html.tmp4194305", 0, nullptr},
      {"photo.tmp20240101", 0, nullptr},
      {"a.tmp99999999999999999999999", 0, nullptr},
      {"a.tmp12_99999999999999999999", 0, nullptr},
      {"report.tmp.html", 0, nullptr},
      {"notes.tmp", 0, nullptr},
      {".tmp123", 0, nullptr},
      {"..tmp123", 0, nullptr},
      {"...tmp123", 0, nullptr},
      {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker shows that a refused name leaves the caller's base unchanged.
    std::string_view base = "untouched";
    EXPECT_EQ(TemporaryOwner(c.name, &base), c.owner);
    EXPECT_EQ(base, c.base ? c.base : "untouched");
  }
  // The base argument may be left out.
  EXPECT_EQ(TemporaryOwner("a.tmp8_2"), 8);
}

TEST(ProcessIsGone, OnlyForAnEndedProcess) {
  EXPECT_FALSE(ProcessIsGone(getpid()));
  EXPECT_FALSE(ProcessIsGone(getppid()));
  EXPECT_FALSE(ProcessIsGone(1));  // runs under another user in an unprivileged test
  EXPECT_FALSE(ProcessIsGone(0));
  EXPECT_FALSE(ProcessIsGone(-1));
  EXPECT_TRUE(ProcessIsGone(EndedProcessId()));
}

// Among the user's own files, only the temporaries of ended processes go:
// not those of a live run, nor near misses, nor folders or links so named.
TEST(RemoveLeftoverTemporaries, TakesOnlyLeftoversOfEndedProcesses) {
  TempFolder dir;
  // One ended process and two running ones, the parent and the test itself, so that the same name
  // form is tried with both outcomes.
  const std::string dead = std::to_string(EndedProcessId());
  const std::string live = std::to_string(getppid());
  const std::string mine = std::to_string(getpid());
  const std::vector<std::string> gone = {"index.html.tmp" + dead + "_0", "stats.html.tmp" + dead + "_12",
                                         "logtails.dat.tmp" + dead, "a.tmp5.tmp" + dead + "_1"};
  // Each temporary look-alike fails on one point, such as a running owner, "_x" in place of a
  // counter, a zero before the number, a tail after it or a missing base.
  const std::vector<std::string> kept = {
      "index.html",
      "index.html.tmp" + live + "_0",
      "index.html.tmp" + mine + "_1",
      "notes.tmp",
      "draft.tmp.html",
      "backup.tmp" + dead + "_x",
      "index.html.tmp0" + dead,
      "index.html.tmp" + dead + ".bak",
      "photo.tmp20240101",
      ".tmp" + dead,
      "my " + dead + ".tmp",
  };
  for (const std::string& name : gone) dir.Write(name, "half a page");
  for (const std::string& name : kept) dir.Write(name, "the user's");
  // These two names would qualify, so only being a folder or a link keeps them. The link points at
  // index.html, whose content is read at the end to show that the target was not touched.
  std::filesystem::create_directory(dir / ("old.tmp" + dead + "_0"));
  std::filesystem::create_symlink(dir / "index.html", dir / ("link.tmp" + dead + "_0"));

  // The result lists failures, so empty means that nothing went wrong, not that nothing was
  // removed.
  EXPECT_TRUE(RemoveLeftoverTemporaries(dir.path()).empty());

  std::vector<std::string> expected = kept;
  expected.push_back("old.tmp" + dead + "_0");
  expected.push_back("link.tmp" + dead + "_0");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(dir.path()), expected);
  EXPECT_EQ(dir.Read("index.html"), "the user's");
}

TEST(RemoveLeftoverTemporaries, OnlyThoseOfTheNamedFileWhenOneIsNamed) {
  TempFolder dir;
  const std::string dead = std::to_string(EndedProcessId());
  // The base has to match as a whole: a.cfg.bak begins with a.cfg and xa.cfg ends with it, yet
  // both stay.
  for (const char* base : {"a.cfg", "b.cfg", "a.cfg.bak", "xa.cfg"}) dir.Write(base + (".tmp" + dead + "_0"), "x");
  EXPECT_TRUE(RemoveLeftoverTemporaries(dir.path(), "a.cfg").empty());
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"a.cfg.bak.tmp" + dead + "_0", "b.cfg.tmp" + dead + "_0",
                                                          "xa.cfg.tmp" + dead + "_0"}));
  // A missing folder counts as having no leftovers, not as a failure.
  EXPECT_TRUE(RemoveLeftoverTemporaries(dir / "missing").empty());
}

TEST(RemoveLeftoverTemporaries, WhatCannotBeRemovedIsNamedWithTheReason) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "web");
  const std::string dead = std::to_string(EndedProcessId());
  // Written b before a, while the failures are expected as a, then b: their order must not depend
  // on creation.
  dir.Write("web/b.html.tmp" + dead + "_0", "x");
  dir.Write("web/a.html.tmp" + dead + "_0", "x");
  dir.Write("web/a.html", "page");
  testsupport::HandToUnprivileged(dir.path());
  {
    // Deleting a file takes write permission on its folder, so both removals fail with EACCES. The
    // block ends the scope, and with it the folder gets its old mode back.
    ReadOnlyFolder readOnly(dir / "web");
    testsupport::RunUnprivileged([&] {
      // For a user whom the mode does not bind, the removals would succeed, so this precondition
      // is checked first.
      ASSERT_TRUE(readOnly.Holds());
      const std::vector<LeftoverFailure> failures = RemoveLeftoverTemporaries(dir / "web");
      ASSERT_EQ(failures.size(), 2u);
      EXPECT_EQ(failures[0].path, dir / ("web/a.html.tmp" + dead + "_0"));
      EXPECT_EQ(failures[0].reason, std::strerror(EACCES));
      EXPECT_EQ(failures[1].path, dir / ("web/b.html.tmp" + dead + "_0"));
    });
  }
  // Both temporaries and the page are still there.
  EXPECT_EQ(NamesIn(dir / "web").size(), 3u);
}
