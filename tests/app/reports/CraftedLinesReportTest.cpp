// The default report of a small log whose lines a visitor crafted or that
// real servers write: a referrer with TABs, clients of the two Koreas and the
// two Congos (looked up in the run-time tree's country database), searches
// for "c++" written both ways, an overlong "/" in a referrer host and a
// search phrase that reads like a link. With robots left out, as the sample
// project does, the robots page has nothing to chart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/analysis/vParseHelper.h"
#include "app/reports/vHTMRenderer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCapture.h"

namespace {

using testsupport::ReadAll;

namespace fs = std::filesystem;

const fs::path kRuntime = ORVANTA_RUNTIME_DIR;

std::string Line(const std::string& client, int minute, const std::string& path, const std::string& referrer) {
  return client + " - - [06/May/2024:10:" + (minute < 10 ? "0" : "") + std::to_string(minute) +
         ":00 +0000] \"GET " + path + " HTTP/1.1\" 200 2048 \"" + referrer +
         "\" \"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n";
}

std::string CraftedLog() {
  return Line("203.0.113.1", 0, "/a.html", "http://x.example/a\t999999\t50") +
         Line("203.0.113.2", 1, "/a.html", "java\tscript:alert(8)") +
         Line("175.45.176.1", 2, "/a.html", "-") +    // Korea, Democratic People's Republic of
         Line("211.234.100.1", 3, "/a.html", "-") +   // Korea, Republic of
         Line("1.208.0.1", 4, "/b.html", "-") +       // Korea, Republic of
         Line("41.243.0.1", 5, "/a.html", "-") +      // Congo, The Democratic Republic of the
         Line("41.75.64.1", 6, "/a.html", "-") +      // Congo
         Line("203.0.113.3", 7, "/a.html", "https://www.google.com/search?q=c%2B%2B&hl=en") +
         Line("203.0.113.4", 8, "/b.html", "https://www.google.com/search?q=c%2B%2B") +
         Line("203.0.113.5", 9, "/b.html", "https://www.google.com/search?q=c++") +
         Line("203.0.113.6", 10, "/a.html", "http://bad\xC0\xAF.example/page.html") +
         Line("203.0.113.7", 11, "/a.html", "https://www.google.com/search?q=logo+src%3Dnothere.gif");
}

// The log analysed with the run-time tree's parser configuration and country
// database, and the default template rendered from it once for all tests.
class CraftedLinesReport : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder = new fs::path(fs::temp_directory_path() / ("orv_crafted_" + std::to_string(::getpid())));
    fs::create_directories(*folder);
    const fs::path log = *folder / "access.log";
    std::ofstream(log, std::ios::binary) << CraftedLog();

    const char* oldRoot = std::getenv("ORVANTA_ROOT");
    const std::string kept = oldRoot ? oldRoot : "";
    setenv("ORVANTA_ROOT", kRuntime.c_str(), 1);
    testsupport::CaptureLink link;
    auto module = std::make_unique<vAModule>();
    ASSERT_TRUE(LoadParserConfig(module->parseHelper, ""));
    module->siteSettings.SetSiteURL("https://www.example.com/");
    module->filter.skipRobots = true;
    testsupport::ListLister lister({log.string()});
    ASSERT_EQ(module->RunAnalysis(&lister, false), 0);
    vHTMRenderer renderer;
    renderer.module = module.get();
    renderer.SetTemplate(AnsiString((kRuntime / "templates" / "default" / "*.*").string()));
    rendered = renderer.RenderAll(AnsiString((*folder / "report").string()), true);
    messages = new std::vector<std::string>(link.messages);
    if (oldRoot)
      setenv("ORVANTA_ROOT", kept.c_str(), 1);
    else
      unsetenv("ORVANTA_ROOT");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*folder, ec);
    delete folder;
    delete messages;
  }
  static std::string Page(const char* name) { return ReadAll(*folder / "report" / name); }

  static fs::path* folder;
  static std::vector<std::string>* messages;
  static bool rendered;
};

fs::path* CraftedLinesReport::folder = nullptr;
std::vector<std::string>* CraftedLinesReport::messages = nullptr;
bool CraftedLinesReport::rendered = false;

TEST_F(CraftedLinesReport, ATabInAReferrerCannotWriteARowsFigures) {
  ASSERT_TRUE(rendered);
  const std::string referrers = Page("referrers.html");
  EXPECT_NE(referrers.find("x.example/a 999999 50</a></td>"), std::string::npos) << referrers;
  EXPECT_NE(referrers.find(">java script:alert(8)</td>"), std::string::npos) << referrers;
  for (const char* forged : {"<td>999999</td>", "<td>50</td>", "200.00%", ">script:alert(8)<"})
    EXPECT_EQ(referrers.find(forged), std::string::npos) << forged;
}

TEST_F(CraftedLinesReport, CountriesThatShareACutNameKeepTheirWholeNames) {
  ASSERT_TRUE(rendered);
  const std::string countries = Page("countries.html");
  struct Row {
    std::string name;
    int visits;
  };
  for (const Row& r : {Row{"Korea, Republic of", 2}, Row{"Korea, Democratic People&#39;s Republic of", 1},
                       Row{"Congo, The Democratic Republic of the", 1}, Row{"Congo", 1}})
    EXPECT_NE(countries.find("<td class=\"name\">" + r.name + "</td>\r\n<td>" + std::to_string(r.visits) + "</td>"),
              std::string::npos)
        << r.name << "\n" << countries;
  EXPECT_EQ(countries.find(">Korea<"), std::string::npos);
}

TEST_F(CraftedLinesReport, AnEncodedPlusStaysInTheSearchPhrase) {
  ASSERT_TRUE(rendered);
  const std::string phrases = Page("phrases.html");
  EXPECT_NE(phrases.find("<td class=\"name\">c++</td>\r\n<td>2</td>"), std::string::npos) << phrases;
  EXPECT_NE(phrases.find("<td class=\"name\">c  </td>\r\n<td>1</td>"), std::string::npos) << phrases;
  const std::string keywords = Page("keywords.html");
  EXPECT_NE(keywords.find("<td class=\"name\">c++</td>\r\n<td>2</td>"), std::string::npos) << keywords;
  EXPECT_NE(keywords.find("<td class=\"name\">c</td>\r\n<td>1</td>"), std::string::npos) << keywords;
}

// An overlong "/" is no "/": the host shows its bytes as Latin-1, never as
// another host's name.
TEST_F(CraftedLinesReport, AnOverlongSlashInAReferrerHostIsNoSlash) {
  ASSERT_TRUE(rendered);
  const std::string sites = Page("sites.html");
  EXPECT_NE(sites.find(">bad\u00c0\u00af.example</a>"), std::string::npos) << sites;
  EXPECT_EQ(sites.find("bad/.example"), std::string::npos) << sites;
  EXPECT_EQ(Page("referrers.html").find("bad/.example"), std::string::npos);
}

// Text that came from a log is never read as a link of the template.
TEST_F(CraftedLinesReport, APhraseThatReadsLikeALinkIsNoMissingFile) {
  ASSERT_TRUE(rendered);
  ASSERT_NE(Page("phrases.html").find(">logo src=nothere.gif</td>"), std::string::npos);
  for (const std::string& m : *messages) EXPECT_EQ(m.find("nothere.gif"), std::string::npos) << m;
  for (const std::string& m : *messages) EXPECT_EQ(m.find("lacks"), std::string::npos) << m;
}

// With robots left out the robots chart has nothing to draw: the page says
// so where the chart would stand, and no empty picture is written; pages
// with figures keep their charts.
TEST_F(CraftedLinesReport, AChartWithNoDataIsSaidInWords) {
  ASSERT_TRUE(rendered);
  const std::string robots = Page("robots.html");
  EXPECT_NE(robots.find("<figure class=\"chart\"><p class=\"nodata\">No data</p><figcaption>"), std::string::npos)
      << robots;
  EXPECT_EQ(robots.find("<img src=\"charts/"), std::string::npos);
  EXPECT_FALSE(fs::exists(*folder / "report" / "charts" / "p11_5_360x640.gif"));
  EXPECT_NE(Page("pages.html").find("<img src=\"charts/p0_5_360x640.gif\""), std::string::npos);
  EXPECT_TRUE(fs::exists(*folder / "report" / "charts" / "p0_5_360x640.gif"));
}

}  // namespace
