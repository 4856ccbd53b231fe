// The default report template end to end: a generated log of several days,
// with a few hand-written lines that bring a German and a Japanese search
// phrase and a Cyrillic path, is analysed and the template of the run-time
// tree is rendered into report_sample/ beside that tree, where it stays for a
// look in a browser. The checks are what a site owner would notice first:
// every page of the menu is there, nothing on a page points to a missing
// file, texts in any script arrive intact, the summary tells the truth and
// no template markup is left over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/analysis/vParseHelper.h"
#include "app/reports/vHTMRenderer.h"
#include "app/statistics/CollectionCatalogue.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Utf8.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/RunCapture.h"

namespace {

using testsupport::ReadAll;

namespace fs = std::filesystem;

const fs::path kRuntime = ORVANTA_RUNTIME_DIR;
const fs::path kTemplate = kRuntime / "templates" / "default";

// What the hand-written lines bring in.
const std::string kGermanPhrase = "grüße aus münchen";
const std::string kJapanesePhrase = "京都 旅館";
const std::string kCyrillicPath = "/статьи/новости.html";
const std::string kCyrillicRequest =
    "/%D1%81%D1%82%D0%B0%D1%82%D1%8C%D0%B8/%D0%BD%D0%BE%D0%B2%D0%BE%D1%81%D1%82%D0%B8.html";
constexpr int kCyrillicReaders = 12;
constexpr int kHandWrittenHits = 2 + kCyrillicReaders;
// Each hand-written line comes from an address of its own and is one visit.
constexpr int kHandWrittenClients = 2 + kCyrillicReaders;

// A day after the generated ones (6 to 9 May 2024), so the lines stay in time
// order: two searches, then readers enough to put the Cyrillic page among the
// pages a table shows.
std::string HandWrittenLines() {
  const std::string firefox = "\"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"";
  const std::string safari =
      "\"Mozilla/5.0 (iPhone; CPU iPhone OS 17_4_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
      "Version/17.4.1 Mobile/15E148 Safari/604.1\"";
  std::string lines =
      "203.0.113.77 - - [10/May/2024:09:30:00 +0200] \"GET /products/item-001.html HTTP/1.1\" 200 5120 "
      "\"https://www.google.com/search?q=gr%C3%BC%C3%9Fe+aus+m%C3%BCnchen&hl=de\" " + firefox + "\n" +
      "198.51.100.23 - - [10/May/2024:09:31:00 +0200] \"GET /about.html HTTP/1.1\" 200 4096 "
      "\"https://www.google.com/search?q=%E4%BA%AC%E9%83%BD+%E6%97%85%E9%A4%A8&hl=ja\" " + safari + "\n";
  for (int i = 0; i < kCyrillicReaders; ++i)
    lines += "203.0.113." + std::to_string(100 + i) + " - - [10/May/2024:09:" + std::to_string(40 + i) +
             ":00 +0200] \"GET " + kCyrillicRequest + " HTTP/1.1\" 200 3000 \"https://www.example.com/about.html\" " +
             (i % 2 ? safari : firefox) + "\n";
  return lines;
}

// The program finds its parser configuration and country databases in the
// run-time tree, as it does when it runs from there.
class RootIsRuntimeTree {
public:
  RootIsRuntimeTree() {
    if (const char* old = std::getenv("ORVANTA_ROOT")) old_ = old, hadOld_ = true;
    setenv("ORVANTA_ROOT", kRuntime.c_str(), 1);
  }
  ~RootIsRuntimeTree() {
    if (hadOld_)
      setenv("ORVANTA_ROOT", old_.c_str(), 1);
    else
      unsetenv("ORVANTA_ROOT");
  }

private:
  std::string old_;
  bool hadOld_ = false;
};

// A log analysed and the default template rendered from it.
struct Rendered {
  std::unique_ptr<vAModule> module = std::make_unique<vAModule>();
  testsupport::LogTruth truth;
  bool rendered = false;
  std::vector<std::string> messages;
};

void AnalyseAndRender(bool skipRobots, const fs::path& out, Rendered& r,
                      const std::string& extraLines = HandWrittenLines()) {
  RootIsRuntimeTree root;
  testsupport::CaptureLink link;
  testsupport::LogGenSettings settings;
  settings.lines = 3000;
  settings.clients = 160;
  settings.days = 4;
  settings.seed = 21;
  const testsupport::LogGenerator gen(settings);
  r.truth = gen.Truth();

  fs::create_directories(out.parent_path());
  const fs::path log = out.parent_path() / (out.filename().string() + ".log");
  std::ofstream(log, std::ios::binary) << gen.ApacheText() << extraLines;

  ASSERT_TRUE(LoadParserConfig(r.module->parseHelper, ""));
  r.module->siteSettings.SetSiteURL("https://www.example.com/");
  r.module->filter.skipRobots = skipRobots;
  testsupport::ListLister lister({log.string()});
  ASSERT_EQ(r.module->RunAnalysis(&lister, false), 0);

  vHTMRenderer renderer;
  renderer.module = r.module.get();
  renderer.SetTemplate(AnsiString((kTemplate / "*.*").string()));
  r.rendered = renderer.RenderAll(AnsiString(out.string()), true);
  r.messages = link.messages;
  fs::remove(log);
}

// Every src and href value of a page.
std::vector<std::string> Addresses(const std::string& html) {
  static const std::regex attr(R"re(\b(?:src|href)\s*=\s*"([^"]*)")re", std::regex::icase);
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), attr); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

// An address that points into the report folder itself.
bool IsRelative(const std::string& a) {
  if (a.empty() || a[0] == '#' || a[0] == '/') return false;
  const size_t colon = a.find(':');
  const size_t stop = a.find_first_of("/?#");
  return colon == std::string::npos || (stop != std::string::npos && stop < colon);
}

std::string Unescaped(std::string s) {
  for (size_t p; (p = s.find("&amp;")) != std::string::npos;) s.replace(p, 5, "&");
  return s;
}

// The text inside <span class="v"> of the figure with this id.
std::string Figure(const std::string& page, const std::string& id) {
  const std::regex figure("id=\"" + id + "\"><span class=\"v\">([^<]*)</span>");
  std::smatch m;
  return std::regex_search(page, m, figure) ? m[1].str() : "(missing)";
}

// Beside the run-time tree, so a person can open report.html after a test run.
fs::path SampleFolder() { return kRuntime.parent_path() / "report_sample"; }

std::vector<fs::path> Pages(const fs::path& folder) {
  std::vector<fs::path> pages;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().extension() == ".html") pages.push_back(e.path());
  return pages;
}

void CheckEveryPageIsThereAndNothingPointsNowhere(const fs::path& folder) {
  // Included page parts and table templates stay behind.
  EXPECT_FALSE(fs::exists(folder / "#pop.htm"));
  EXPECT_FALSE(fs::exists(folder / "#top.htm"));

  const std::string summary = ReadAll(folder / "report.html");
  const size_t nav = summary.find("<nav id=\"nav\"");
  ASSERT_NE(nav, std::string::npos);
  std::set<std::string> menu;
  for (const std::string& a : Addresses(summary.substr(nav, summary.find("</nav>", nav) - nav))) menu.insert(a);
  const std::set<std::string> expected = {
      "report.html",   "hours.html",    "weekdays.html", "monthdays.html", "months.html",   "dates.html",
      "pages.html",    "files.html",    "images.html",   "folders.html",   "filetypes.html", "missing.html",
      "entries.html",  "exits.html",    "paths.html",    "referrers.html", "sites.html",    "engines.html",
      "phrases.html",  "keywords.html", "countries.html", "hosts.html",    "os.html",       "browsers.html",
      "robots.html"};
  EXPECT_EQ(menu, expected);
  for (const std::string& page : menu) EXPECT_TRUE(fs::is_regular_file(folder / page)) << page;

  int images = 0;
  for (const fs::path& page : Pages(folder)) {
    const std::string html = ReadAll(page);
    EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos) << page;
    for (const std::string& a : Addresses(html)) {
      if (!IsRelative(a)) continue;
      const std::string file = Unescaped(a.substr(0, a.find_first_of("?#")));
      EXPECT_TRUE(fs::is_regular_file(page.parent_path() / file)) << page.filename() << ": " << a;
      if (file.ends_with(".gif")) ++images;
    }
  }
  // Charts and percent bars were drawn and found.
  EXPECT_GT(images, 50);
}

void CheckNoTemplateMarkupIsLeft(const fs::path& folder) {
  const std::regex placeholder(R"(#(v|l|ColTitle |ColTotal |CoGTotal )\d+#|#ind1?#|#ind%2#|#TableTitle#)");
  for (const fs::path& page : Pages(folder)) {
    const std::string html = ReadAll(page);
    for (const char* markup : {"<Z>", "</Z>", "<REP", "<INCLUDE", "%charset%", "%title%", "%maintitle%", "%period",
                               "%genDate", "#TMLINE", "#HDLINE", "#ROW", "#COL ", "#LINKDEF", "%eqText"})
      EXPECT_EQ(html.find(markup), std::string::npos) << page.filename() << " holds " << markup;
    EXPECT_FALSE(std::regex_search(html, placeholder)) << page.filename();
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << page.filename();
  }
}

void CheckTextsInAnyScriptArriveIntact(const fs::path& folder) {
  const std::string phrases = ReadAll(folder / "phrases.html");
  EXPECT_NE(phrases.find(kGermanPhrase), std::string::npos);
  EXPECT_NE(phrases.find(kJapanesePhrase), std::string::npos);
  // The phrases of the generated log in other scripts as well.
  EXPECT_NE(phrases.find("погода москва"), std::string::npos);
  EXPECT_NE(ReadAll(folder / "keywords.html").find("münchen"), std::string::npos);
  const std::string pages = ReadAll(folder / "pages.html");
  EXPECT_NE(pages.find(">" + kCyrillicPath + "<"), std::string::npos);
  // The link keeps the address as the server saw it.
  EXPECT_NE(pages.find("href=\"https://www.example.com" + kCyrillicRequest + "\""), std::string::npos);
  EXPECT_NE(ReadAll(folder / "folders.html").find(">/статьи<"), std::string::npos);
  // Names are shown as text, even where they hold a "/" or a ".", and are never made links.
  for (const char* page : {"countries.html", "os.html", "browsers.html", "phrases.html", "keywords.html", "hosts.html"})
    EXPECT_EQ(ReadAll(folder / page).find("rel=\"nofollow"), std::string::npos) << page;
}

void CheckTheSummaryShowsTheStatistics(const fs::path& folder, const Rendered& r) {
  const std::string summary = ReadAll(folder / "report.html");
  vOneTimeIntervalInterest& whole = r.module->info.wholeRange;
  const uint64_t hits = whole.CollectionOfKind(ckHits)->total;
  EXPECT_EQ(hits, uint64_t(r.truth.hits + kHandWrittenHits));
  EXPECT_EQ(Figure(summary, "sum-hits"), std::to_string(hits));
  EXPECT_EQ(Figure(summary, "sum-visits"), std::to_string(whole.visitors->GetCount()));
  EXPECT_EQ(Figure(summary, "sum-visitors"), std::to_string(whole.CollectionOfKind(ckHosts)->GetCount()));
  EXPECT_EQ(Figure(summary, "sum-pageviews"), std::to_string(whole.visitors->totals.pagesTotal));
  EXPECT_GT(whole.visitors->GetCount(), 100);
  // And they are what the generator knows it wrote.
  EXPECT_EQ(Figure(summary, "sum-visitors"), std::to_string(r.truth.distinctClients + kHandWrittenClients));
  EXPECT_EQ(Figure(summary, "sum-visits"), std::to_string(r.truth.visits + kHandWrittenClients));
  // The period names the first and the last day analysed.
  EXPECT_NE(summary.find("06.05.2024"), std::string::npos);
  EXPECT_NE(summary.find("10.05.2024"), std::string::npos);
}

void CheckTheRobotsPageSaysHowToSeeRobots(const fs::path& folder) {
  const std::string robots = ReadAll(folder / "robots.html");
  EXPECT_NE(robots.find("id=\"robots-off\""), std::string::npos);
  EXPECT_NE(robots.find("Skip robots"), std::string::npos);
  // Skipped robots leave the table without rows.
  EXPECT_EQ(robots.find("<td class=\"rank\">1</td>"), std::string::npos);
}

// The phone layout as the style sheet gives it (the pages themselves are
// looked at in a browser at 390 and 1280 pixels by the program's tests): a
// name, and a word of the columns of words, breaks anywhere when it is longer
// than its line, so the figures beside it stay in view; the titles of those
// columns keep their words whole; a chart's frame always draws its scroll
// bar; a table that is no ranked table may still scroll in its box; the
// summary's tables, two side by side, leave the engine column to the phrases
// page.
TEST(DefaultReport, TheStyleSheetBreaksLongNamesAndShowsWhereChartsScroll) {
  const std::string css = ReadAll(kTemplate / "style.css");
  auto rule = [&](const std::string& selector) {
    const size_t at = css.find(selector + " {");
    if (at == std::string::npos) return std::string("(missing)");
    const size_t open = css.find('{', at);
    return css.substr(open, css.find('}', open) - open);
  };
  EXPECT_NE(rule(".tbl").find("overflow-x: auto"), std::string::npos);
  const std::string names = rule("table.data .name");
  EXPECT_NE(names.find("white-space: normal"), std::string::npos) << names;
  EXPECT_NE(names.find("overflow-wrap: anywhere"), std::string::npos) << names;
  EXPECT_EQ(names.find("break-all"), std::string::npos) << names;  // blanks stay the first place to wrap
  const std::string words = rule(".pg-missing .data th:nth-child(4)");
  EXPECT_NE(words.find("white-space: normal"), std::string::npos) << words;
  EXPECT_NE(words.find("overflow-wrap: normal"), std::string::npos) << words;
  EXPECT_NE(rule(".pg-missing .data td:nth-child(4)").find("overflow-wrap: anywhere"), std::string::npos);
  EXPECT_NE(rule("figure.chart").find("overflow-x: scroll"), std::string::npos);
  EXPECT_NE(rule(".pg-report .data td:nth-child(n+5), .pg-report .data th:nth-child(n+5)").find("display: none"),
            std::string::npos);
}

TEST(DefaultReport, TheTemplateIsInTheRuntimeTree) {
  EXPECT_TRUE(fs::exists(kTemplate / "report.html"));
  EXPECT_TRUE(fs::exists(kTemplate / "style.css"));
  for (int p = 0; p <= 100; p += 2)
    EXPECT_TRUE(fs::exists(kTemplate / "bmps" / ("p100_02_" + std::to_string(p) + ".gif"))) << p;
}

// One test renders the sample folder, so parallel test runs never write it at once.
TEST(DefaultReport, AGeneratedLogGivesACompleteReport) {
  Rendered r;
  AnalyseAndRender(true, SampleFolder(), r);
  ASSERT_TRUE(r.rendered);
  for (const auto& m : r.messages) EXPECT_EQ(m.find("not rendered"), std::string::npos) << m;
  {
    SCOPED_TRACE("pages and links");
    CheckEveryPageIsThereAndNothingPointsNowhere(SampleFolder());
  }
  {
    SCOPED_TRACE("template markup");
    CheckNoTemplateMarkupIsLeft(SampleFolder());
  }
  {
    SCOPED_TRACE("texts in any script");
    CheckTextsInAnyScriptArriveIntact(SampleFolder());
  }
  {
    SCOPED_TRACE("summary");
    CheckTheSummaryShowsTheStatistics(SampleFolder(), r);
  }
  {
    SCOPED_TRACE("robots");
    CheckTheRobotsPageSaysHowToSeeRobots(SampleFolder());
  }
}

// Clients send any bytes: paths, referrers and agents that are no UTF-8
// (Latin-1 bytes, overlong forms, a character cut short) and lines cut by a
// zero byte. Every page still is UTF-8, and every link percent-encodes what
// an address may not hold.
TEST(DefaultReportBytes, EveryPageIsUtf8AndLinksAreEncoded) {
  const std::string latin1Path = "/caf\xE9.html";
  const std::string overlongPath = "/\xC0\xAE\xC0\xAE/x.html";
  const std::string badReferrer = "http://bad.example/\xC0\xAF\xFF\xE2\x82";
  const std::string badAgent = "Agent \xFE\xFF\xC3";
  std::string lines;
  for (int i = 0; i < 15; ++i) {
    const std::string client = "203.0.113." + std::to_string(150 + i);
    const std::string time = "[10/May/2024:10:" + std::to_string(10 + i) + ":00 +0200]";
    lines += client + " - - " + time + " \"GET " + latin1Path + " HTTP/1.1\" 200 900 \"" + badReferrer + "\" \"" +
             badAgent + "\"\n";
    lines += client + " - - " + time + " \"GET " + overlongPath + " HTTP/1.1\" 200 800 \"-\" \"" + badAgent + "\"\n";
    lines += client + " - - " + time + " \"GET /nul" + std::string(1, '\0') + "rest.html HTTP/1.1\" 200 7 \"-\" \"a\"\n";
  }
  const fs::path out = fs::temp_directory_path() / ("orv_default_bytes_" + std::to_string(::getpid()));
  Rendered r;
  AnalyseAndRender(true, out, r, lines);
  ASSERT_TRUE(r.rendered);
  int links = 0;
  for (const fs::path& page : Pages(out)) {
    const std::string html = ReadAll(page);
    EXPECT_TRUE(IsValidUtf8(html)) << page.filename();
    EXPECT_EQ(html.find('\0'), std::string::npos) << page.filename();
    for (const std::string& a : Addresses(html)) {
      ++links;
      for (const char c : a)
        EXPECT_TRUE(c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '\\') << page.filename() << ": " << a;
    }
  }
  EXPECT_GT(links, 100);
  // The page is linked as it was logged and shown as its Latin-1 reading.
  const std::string pages = ReadAll(out / "pages.html");
  EXPECT_NE(pages.find("href=\"https://www.example.com/caf%E9.html\""), std::string::npos);
  EXPECT_NE(pages.find(">/café.html<"), std::string::npos);
  EXPECT_NE(pages.find("href=\"https://www.example.com/%C0%AE%C0%AE/x.html\""), std::string::npos);
  EXPECT_NE(ReadAll(out / "referrers.html").find("href=\"http://bad.example/%C0%AF%FF%E2%82\""), std::string::npos);
  fs::remove_all(out);
}

TEST(DefaultReportRobots, WithTheRobotSwitchOffTheRobotsAreListed) {
  const fs::path out = fs::temp_directory_path() / ("orv_default_robots_" + std::to_string(::getpid()));
  Rendered r;
  AnalyseAndRender(false, out, r);
  ASSERT_TRUE(r.rendered);
  const std::string robots = ReadAll(out / "robots.html");
  const int listed = r.module->info.wholeRange.CollectionOfKind(ckRobots)->GetCount();
  ASSERT_GT(listed, 0);
  EXPECT_NE(robots.find("<td class=\"rank\">" + std::to_string(listed) + "</td>"), std::string::npos);
  EXPECT_EQ(robots.find("<td class=\"rank\">" + std::to_string(listed + 1) + "</td>"), std::string::npos);
  fs::remove_all(out);
}

// Every file of a folder tree by its path within it.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = ReadAll(e.path());
  return files;
}

TDateTime PinnedNow() { return TDateTime(45422.5); }

// Charts drawn on several threads while the pages go on give the very files
// one thread gives: the default template plus a page that draws a chart of
// the summary page's name in another look (the later picture is the one
// kept), a page whose chart cannot be drawn and one whose include is
// missing. Every message line is there too; a chart's failure may come later.
TEST(DefaultReportThreads, ChartsDrawnOnSeveralThreadsGiveTheFilesOneThreadGives) {
  const fs::path base = fs::temp_directory_path() / ("orv_default_threads_" + std::to_string(::getpid()));
  Rendered r;
  AnalyseAndRender(true, base / "first", r);
  ASSERT_TRUE(r.rendered);

  const fs::path templ = base / "template";
  fs::copy(kTemplate, templ, fs::copy_options::recursive);
  const std::string chart = "<REP type=img; file='charts/%eqText.gif'; chartType=";
  std::ofstream(templ / "zz_again.html", std::ios::binary)
      << "<html><body>" << chart << "pie; colType=0; timeType=5; w=640; h=360; flags=shown; pars=''>"
      << chart << "timeBased; colType=18; timeType=4; w=760; h=320; flags=shown; pars=''></body></html>";
  std::ofstream(templ / "zz_broken.html", std::ios::binary)
      << "<html><body><INCLUDE #nothing.htm>" << chart
      << "pie; colType=2; timeType=5; w=10000; h=10000; pars=''>" << chart
      << "pie; colType=3; timeType=5; w=640; h=360; pars=''></body></html>";

  const ClockFunction clock = SetClock(&PinnedNow);
  std::map<std::string, std::string> files[2];
  std::vector<std::string> messages[2];
  for (int threads : {0, 3}) {
    const int k = threads ? 1 : 0;
    testsupport::CaptureLink link;
    vHTMRenderer renderer;
    renderer.module = r.module.get();
    renderer.chartThreads = threads;
    renderer.SetTemplate(AnsiString((templ / "*.*").string()));
    const fs::path out = base / ("out" + std::to_string(threads));
    EXPECT_TRUE(renderer.RenderAll(AnsiString(out.string()), true)) << threads;
    files[k] = FilesOf(out);
    for (std::string m : link.messages) {
      for (size_t p; (p = m.find(out.string())) != std::string::npos;) m.erase(p, out.string().size());
      messages[k].push_back(m);
    }
    std::sort(messages[k].begin(), messages[k].end());
  }
  SetClock(clock);

  EXPECT_GT(files[0].size(), 40u);
  ASSERT_EQ(files[0].size(), files[1].size());
  for (const auto& [name, bytes] : files[0]) {
    ASSERT_TRUE(files[1].count(name)) << name;
    EXPECT_TRUE(files[1][name] == bytes) << name;
  }
  EXPECT_EQ(messages[0], messages[1]);
  const auto told = [&](const std::string& part) {
    return std::count_if(messages[1].begin(), messages[1].end(),
                         [&](const std::string& m) { return m.find(part) != std::string::npos; });
  };
  EXPECT_EQ(told("p2_5_10000x10000.gif: the picture is empty"), 1);
  EXPECT_EQ(told("#nothing.htm"), 1);
  // The later look of a name used twice is the one kept: its title is shown.
  EXPECT_NE(files[0]["charts/p0_5_360x640.gif"], FilesOf(base / "first")["charts/p0_5_360x640.gif"]);
  EXPECT_TRUE(fs::exists(base / "out3" / "charts" / "p3_5_360x640.gif"));
  fs::remove_all(base);
}

}  // namespace
