// The pages of a visit: the path, entry and exit that pages added one by one
// give, texts set apart from the path, copies, and growth past the room kept.
#include <gtest/gtest.h>

#include <cstring>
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

// Setting texts again may write them into the block in hand: texts read
// from that very block, shorter ones and longer ones all come out whole.
TEST(VisitPages, TextsSetAgainComeOutWholeWhereverTheyWereRead) {
  VisitPages p;
  p.Set("/entry", "/exit", "/x*/y");
  struct Step {
    const char* name;
    std::string entry, exit, path;
    bool fromItself;  // the texts are read from p's own pages
  } steps[] = {
      {"the same size again", "/a", "/b", "/c*/d*/e", false},
      {"shorter", "", "/z", "/y*/z", false},
      {"read from its own pages", "", "", "", true},
      {"longer than the block", "/first/page", "/last/page", "/first/page*/middle/page*/last/page", false},
      {"read from its own pages again", "", "", "", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.fromItself) {
      const std::string entry(p.Exit()), exit(p.Entry()), path(p.Path());
      p.Set(p.Exit(), p.Entry(), p.Path());
      ExpectPages(p, entry, exit, path);
    } else {
      p.Set(s.entry, s.exit, s.path);
      ExpectPages(p, s.entry, s.exit, s.path);
    }
  }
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

// Pages kept in room their owner lends (the first pages of a visit live in
// the visit's own allocation) answer as pages in a block of their own
// whatever is done to them, never write past the room, and never free it
// (the sanitizer build would see a stack buffer freed).
TEST(VisitPages, PagesInLentRoomAnswerAsInABlockOfTheirOwn) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // S start, A add, C clear, K shrink, T set three texts
  } cases[] = {
      {"pages that fit the room", {"S/a.html", "A/b.html", "A/c"}},
      {"a path outgrowing the room", {"S/a", "A/some/longer/page.html", "A/x", "A/yy", "A/another/long/page.php"}},
      {"cleared, then pages again in the room", {"S/a", "A/b", "C", "A/c", "S/dd", "A/e"}},
      {"a first page longer than the room", {"S/a", "S/a/first/page/longer/than/the/room/lent/for/a.html", "A/b"}},
      {"texts set apart", {"S/a", "T", "A/z"}},
      {"shrinking keeps the room", {"S/a", "A/b", "K", "A/c"}},
      {"an empty first page", {"S", "A/b", "A/c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = c.steps[0].substr(1);
    struct {
      alignas(16) char room[256];
      char guard[32];
    } owner;
    std::memset(owner.guard, 0x5a, sizeof owner.guard);
    const uint32_t bytes = VisitPages::RoomFor(uint32_t(first.size()), 144);
    ASSERT_LE(bytes, sizeof owner.room);
    ASSERT_GE(bytes, uint32_t(first.size()));
    VisitPages own, lent;
    lent.Lend(owner.room, bytes);
    ExpectPages(lent, "", "", "");
    for (const std::string& step : c.steps) {
      SCOPED_TRACE(step);
      for (VisitPages* p : {&own, &lent}) {
        const std::string page = step.substr(1);
        switch (step[0]) {
          case 'S': p->Start(page); break;
          case 'A': p->Add(page); break;
          case 'C': p->Clear(); break;
          case 'K': p->ShrinkToFit(); break;
          case 'T': p->Set("/entry", "/exit", "/x*/y"); break;
        }
      }
      ExpectPages(lent, std::string(own.Entry()), std::string(own.Exit()), std::string(own.Path()));
    }
    const VisitPages copy(lent);
    ExpectPages(copy, std::string(own.Entry()), std::string(own.Exit()), std::string(own.Path()));
    for (char g : owner.guard) ASSERT_EQ(g, 0x5a);
  }
}
