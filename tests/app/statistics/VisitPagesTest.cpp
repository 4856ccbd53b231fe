// The pages of a visit: the path, entry and exit that pages added one by one
// give, texts set apart from the path, copies, and growth past the room kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/statistics/VisitPages.h"

namespace {

void ExpectPages(const VisitPages& p, const std::string& entry, const std::string& exit, const std::string& path) {
  EXPECT_EQ(p.Entry(), entry);
  EXPECT_EQ(p.Exit(), exit);
  EXPECT_EQ(p.Path(), path);
}

}  // namespace

TEST(VisitPages, PagesAddedOneByOneGiveEntryExitAndPath) {
  struct Case {
    const char* name;
    std::vector<std::string> pages;  // the first one starts the visit
    const char* entry;
    const char* exit;
    const char* path;
  } cases[] = {
      {"one page", {"/a.html"}, "/a.html", "/a.html", "/a.html"},
      {"three pages", {"/a", "/bb", "/a"}, "/a", "/a", "/a*/bb*/a"},
      {"an empty page joins with a star", {"/a", ""}, "/a", "", "/a*"},
      {"an empty first page is no path", {"", "/b"}, "/b", "/b", "/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitPages p;
    p.Start(c.pages[0]);
    for (size_t i = 1; i < c.pages.size(); ++i) p.Add(c.pages[i]);
    ExpectPages(p, c.entry, c.exit, c.path);
    p.ShrinkToFit();
    ExpectPages(p, c.entry, c.exit, c.path);
  }
}

TEST(VisitPages, AVisitWithoutPagesHasNoneUntilOneIsAdded) {
  VisitPages p;
  ExpectPages(p, "", "", "");
  p.Add("/first");
  ExpectPages(p, "/first", "/first", "/first");
  p.Clear();
  ExpectPages(p, "", "", "");
}

TEST(VisitPages, TextsSetApartFromThePathKeepThemselvesAsPagesAreAdded) {
  VisitPages p;
  p.Set("/entry", "/exit", "/x*/y");
  ExpectPages(p, "/entry", "/exit", "/x*/y");
  p.Add("/z");
  ExpectPages(p, "/entry", "/z", "/x*/y*/z");
  p.Set("", "/b", "/a*/b");
  p.Add("/c");
  ExpectPages(p, "/c", "/c", "/a*/b*/c");
  p.Set("", "", "");
  ExpectPages(p, "", "", "");
}

TEST(VisitPages, CopiesAreDeepAndALongPathGrowsWhole) {
  VisitPages p;
  p.Start("/p0");
  std::string path = "/p0";
  for (int i = 1; i < 500; ++i) {
    const std::string page = "/p" + std::to_string(i);
    p.Add(page);
    path += "*" + page;
  }
  ExpectPages(p, "/p0", "/p499", path);
  VisitPages copy(p);
  p.Start("/other");
  ExpectPages(copy, "/p0", "/p499", path);
  const VisitPages& same = copy;
  copy = same;  // a copy onto itself changes nothing
  ExpectPages(copy, "/p0", "/p499", path);
  p = copy;
  ExpectPages(p, "/p0", "/p499", path);
}
