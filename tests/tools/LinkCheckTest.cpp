// The documentation's link check on a small tree of its own: which links it
// lets through, which it reports, and the anchors headings get.
#include "tools/LinkCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/rtl/TempFolder.h"

namespace {

// The parent folders have to exist first, because an ofstream creates a file but no folders. The
// stream is a temporary that closes at the end of the statement, so the text is on disk before a
// check reads it.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(LinkCheckTest, HeadingsGetTheAnchorsPagesLinkTo) {
  EXPECT_EQ(HeadingAnchor("On a Linux desktop"), "on-a-linux-desktop");
  EXPECT_EQ(HeadingAnchor("TLS and `ORVANTA_CA_FILE`"), "tls-and-orvanta_ca_file");
  EXPECT_EQ(HeadingAnchor("Stopping a run (window, signals)"), "stopping-a-run-window-signals");
  // The "#" line inside the fence and "#nospace", which lacks the blank after its "#", both give
  // no anchor.
  EXPECT_EQ(PageAnchors("# Top\ntext\n```\n# not a heading\n```\n## Sub part\n#nospace\n"),
            (std::vector<std::string>{"top", "sub-part"}));
}

TEST(LinkCheckTest, EachLinkIsLetThroughOrReported) {
  TempFolder tmp;
  const std::filesystem::path root(tmp.path());
  Write(root / "docs" / "a.md", "# A page\n## Its part\n");
  Write(root / "src" / "x.cpp", "");

  struct Row {
    const char* link;
    bool broken;
  };
  const Row rows[] = {
      {"[a](docs/a.md)", false},
      {"[part](docs/a.md#its-part)", false},
      {"[folder](src)", false},
      {"[self](#readme-heading)", false},
      {"[web](https://example.com/missing.md)", false},
      {"[mail](mailto:someone@example.com)", false},
      {"[titled](docs/a.md \"A page\")", false},
      {"`[code](gone.md)` in a code span", false},
      {"[gone](docs/gone.md)", true},
      {"[no heading](docs/a.md#no-such-part)", true},
      {"[no own heading](#elsewhere)", true},
      {"[absolute](/etc/passwd)", true},
  };
  for (const Row& row : rows) {
    const std::string page = std::string("# Readme heading\n\nSee ") + row.link + ".\n";
    // README.md is not written here: the check takes the page's text as an argument and uses the
    // path only to find the folder that relative targets start from. "#readme-heading" is
    // therefore looked up in the text passed in.
    const auto faults = CheckPageLinks(root / "README.md", page);
    EXPECT_EQ(faults.size(), row.broken ? 1u : 0u) << row.link;
  }
}

TEST(LinkCheckTest, FencedCodeHoldsNoLinks) {
  TempFolder tmp;
  const std::filesystem::path root(tmp.path());
  EXPECT_TRUE(CheckPageLinks(root / "README.md", "```\n[x](missing.md)\n```\n").empty());
}

TEST(LinkCheckTest, TheProjectCheckReadsTheReadmeAndEveryDocsPage) {
  TempFolder tmp;
  const std::filesystem::path root(tmp.path());
  Write(root / "README.md", "# R\n[one](docs/one.md)\n");
  Write(root / "docs" / "one.md", "# One\n[back](../README.md#r)\n");
  EXPECT_TRUE(CheckProjectLinks(root).empty());

  Write(root / "docs" / "two.md", "# Two\n[away](three.md)\n");
  const auto faults = CheckProjectLinks(root);
  // An ASSERT rather than an EXPECT, since the next line indexes faults[0].
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("two.md: three.md: no such file"), std::string::npos) << faults[0];

  // A missing README is a fault of its own, and so is the link back to it.
  std::filesystem::remove(root / "README.md");
  // The three are the unreadable README, the link in one.md to "../README.md", and the link in
  // two.md to three.md, which is still broken.
  EXPECT_EQ(CheckProjectLinks(root).size(), 3u);
}

}  // namespace
