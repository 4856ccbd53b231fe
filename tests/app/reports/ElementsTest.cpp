#include "tests/app/reports/RendererTestSupport.h"

#include <sys/stat.h>

#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vStrCollection.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/reports/TableSourcerFixture.h"
#include "tests/support/Unprivileged.h"

using namespace rendertest;

namespace {

using ElementsTest = RendererTest;

TDateTime FixedNow() { return EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0); }

}  // namespace

TEST_F(ElementsTest, ImageSettingsCarryOver) {
  const std::string page = RenderPage(
      "<REP type=img; file=\"img/%eqText.gif\"; chartType=pie; colType=12; timeType=0>\n"
      "<REP type=img; file=\"b.GIF\"; w=10; h=20; pars=\"class='x'\">\n"
      "<REP type=img; file=c.jpg; chartType=timeBased; timeType=3; flags=noTopTitle>\n"
      "<REP type=img; file=d.bmp>\n"
      "<REP type=img; file=e.gif; flags=plain>\n"
      "<REP type=img; file=f.gif; chartType=bars>|");
  EXPECT_EQ(page,
            "<img src=\"img/p12_0_200x300.gif\" width=\"300\" height=\"200\" >\n"
            "<img src=\"b.gif\" width=\"10\" height=\"20\" class='x'>\n"
            "<img src=\"c.jpg\" width=\"10\" height=\"20\" >\n"
            "<img src=\"d.bmp\" width=\"10\" height=\"20\" >\n"
            "<img src=\"e.gif\" width=\"10\" height=\"20\" >\n|");
  EXPECT_EQ(charts, (std::vector<std::string>{"pie/0/0", "pie/0/0", "time/3/1", "time/3/1", "time/3/0"}));
  const std::string o = out.string();
  EXPECT_EQ(saves, (std::vector<std::string>{o + "/img/p12_0_200x300|300x200|0", o + "/b|10x20|0", o + "/c|10x20|1",
                                             o + "/d|10x20|2", o + "/e|10x20|0"}));
  EXPECT_TRUE(fs::is_directory(out / "img"));
  EXPECT_EQ(renderer.settings.maxRows, 50);
}

TEST_F(ElementsTest, ImagePathsStayInTheReportFolderAndAreEscaped) {
  struct Case {
    const char* element;
    const char* expected;
  } cases[] = {
      {"<REP type=img; chartType=pie; file=\"../x.gif\">", ""},
      {"<REP type=img; chartType=pie; file=\"/tmp/x.gif\">", ""},
      {"<REP type=img; chartType=pie; file=\"a\\\\..\\\\..\\\\x.gif\">", ""},
      {"<REP type=img; chartType=pie; file=\"a<b&c.gif\">",
       "<img src=\"a&lt;b&amp;c.gif\" width=\"300\" height=\"200\" >"},
      {"<REP type=img; chartType=pie; file=q.gif; w=0>", ""},
      {"<REP type=img; chartType=pie; file=q.gif; w=100000; h=100000>", ""},
  };
  for (const auto& c : cases) {
    saves.clear();
    EXPECT_EQ(RenderPage(c.element), c.expected) << c.element;
    EXPECT_EQ(saves.size(), std::string(c.expected).empty() ? 0u : 1u) << c.element;
    renderer.imageWidth = 300;
    renderer.imageHeight = 200;
  }
  EXPECT_TRUE(link.HasLine("../x.gif"));
  EXPECT_TRUE(link.HasLine("100000x100000"));
}

TEST_F(ElementsTest, RealChartPictureIsWritten) {
  ReportElementHooks().drawChart = nullptr;
  ReportElementHooks().saveChart = nullptr;
  static_cast<vStrCollection*>(module.info.wholeRange.CollectionOfKind(0))->CountItem("/a.html");
  EXPECT_EQ(RenderPage("<REP type=img; chartType=pie; colType=0; file=pics/p.bmp; w=40; h=30>"),
            "<img src=\"pics/p.bmp\" width=\"40\" height=\"30\" >");
  EXPECT_TRUE(fs::is_regular_file(out / "pics" / "p.bmp"));
}

// A chart with nothing to show (no pages, no hits: robots left out, say)
// would be an empty frame: the element says so in words, as a pie, as bars
// and as a trend, and no picture is written.
TEST_F(ElementsTest, AChartOfNothingIsSaidInWordsAndWritesNoPicture) {
  ReportElementHooks().drawChart = nullptr;
  ReportElementHooks().saveChart = nullptr;
  for (const char* chart : {"chartType=pie; colType=0; timeType=5", "chartType=timeBased; colType=18; timeType=0",
                            "chartType=timeBased; colType=18; timeType=1", "chartType=timeBased; colType=0; timeType=4",
                            "chartType=pie; colType=11; timeType=5"}) {
    EXPECT_EQ(RenderPage(std::string("<figure><REP type=img; file=pics/%eqText.gif; ") + chart + "></figure>"),
              "<figure><p class=\"nodata\">No data</p></figure>")
        << chart;
  }
  EXPECT_FALSE(fs::exists(out / "pics"));
  // One hit is something to show.
  static_cast<vStrCollection*>(module.info.wholeRange.CollectionOfKind(0))->CountItem("/a.html");
  EXPECT_EQ(RenderPage("<REP type=img; file=pics/p.gif; chartType=pie; colType=0; w=40; h=30>"),
            "<img src=\"pics/p.gif\" width=\"40\" height=\"30\" >");
}

TEST_F(ElementsTest, TableRowsColumnsAndTemplates) {
  module.siteSettings.GetRepObjSett(5, 3)->tableRowsCount = 7;
  Write("#t.txt", "AA-C-'AA'");
  Write("a.htm",
        "<REP type=tbl; maxRows=10; subType=1; colType=2; percSubst=\"2=#bar_;5=x;20=y;-1=z;7\">"
        "<REP type=img; file=x.gif>"
        "<REP type=tbl; tTemplate=#t.txt; repl=\"AA=bb;=x;C=D=E\">"
        "<REP type=tbl; colType=3>");
  Write("b.htm", "<REP type=tbl; tTemplate=\"../a.htm\">");
  Write("sub/c.htm", "<REP type=tbl; tTemplate=#t.txt>");
  Render();
  ASSERT_EQ(tables.size(), 5u);
  EXPECT_EQ(tables[0].maxRows, 10);
  EXPECT_EQ(tables[0].subType, 1);
  ASSERT_EQ(tables[0].columns.size(), 21u);
  EXPECT_EQ(tables[0].columns[2], "#bar_");
  EXPECT_EQ(tables[0].columns[5], "x");
  EXPECT_EQ(tables[0].columns[20], "y");
  EXPECT_EQ(tables[0].columns[7], "");
  EXPECT_EQ(tables[1].maxRows, 50);  // the image element reset it
  EXPECT_EQ(tables[1].subType, 1);
  EXPECT_EQ(tables[1].columns[2], "#bar_");  // still the same page
  EXPECT_EQ(tables[2].maxRows, 7);           // the report object's row count
  EXPECT_EQ(tables[3].columns[2], "");       // a new page
  EXPECT_EQ(Read("a.htm"), "[table:][table:bb-E-'bb'][table:bb-E-'bb']");
  EXPECT_EQ(Read("b.htm"), "[table:]");  // a refused name reads no template
  EXPECT_TRUE(link.HasLine("../a.htm"));
  EXPECT_EQ(Read("sub/c.htm"), "[table:bb-E-'bb']");  // read from the template folder itself
}

// A table template that cannot be read (missing, or a folder) would give
// an empty table that passes for one without rows: every page that uses it
// is not rendered (and not written), the render fails, and a message line
// names the template once in the render. Pages that do not use it render.
TEST_F(ElementsTest, ATableTemplateThatCannotBeReadFailsItsPages) {
  fs::create_directories(tpl / "#folder.htm");
  Write("a.htm", "<REP type=tbl; tTemplate=#gone.htm>|<REP type=tbl>|<REP type=tbl; tTemplate=#folder.htm>");
  Write("b.htm", "<REP type=tbl; tTemplate=#gone.htm>");
  Write("c.htm", "<REP type=tbl; tTemplate=#here.htm>");
  Write("d.htm", "<REP type=tbl; tTemplate=#folder.htm>");
  Write("#here.htm", "here");
  Write("e.htm", "<REP type=summ; coll=18; calc=val>");
  EXPECT_FALSE(Render());
  for (const char* page : {"a.htm", "b.htm", "d.htm"}) {
    EXPECT_FALSE(fs::exists(out / page)) << page;
    EXPECT_TRUE(link.HasLine("Report file not rendered: " + (tpl / page).string())) << page;
  }
  EXPECT_EQ(Read("c.htm"), "[table:here]");
  EXPECT_TRUE(fs::exists(out / "e.htm"));
  std::vector<std::string> told;
  for (const std::string& l : link.lines)
    if (l.find("Table template") != std::string::npos) told.push_back(l);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Table template not found: " + (tpl / "#gone.htm").string(),
                      "Table template cannot be read (Is a directory): " + (tpl / "#folder.htm").string()}));
  // A new render names it again.
  link.lines.clear();
  EXPECT_FALSE(Render());
  EXPECT_TRUE(link.HasLine("Table template not found: " + (tpl / "#gone.htm").string()));
}

// One line says why a table template cannot be read: missing, or there but
// unreadable (its mode, a folder) with the system's reason. The pages that
// use it are not rendered, and they are no file the template lacks though
// the pages that rendered link to them.
TEST_F(ElementsTest, ATableTemplateThatCannotBeReadIsNamedOnceWithItsReason) {
  const fs::path table = tpl / "#t.htm";
  Write("a.htm", "<REP type=tbl; tTemplate=#t.htm>");
  Write("b.htm", "<REP type=tbl; tTemplate=#t.htm><a href=\"a.htm\">a</a>");
  Write("c.htm", "<a href=\"a.htm\">a</a> <a href=\"b.htm\">b</a>");
  // Pages alone, no charts: all is done on this thread, and the check may
  // run in a child process, which has none of the threads kept before it.
  renderer.chartThreads = 0;
  const auto check = [&](const std::string& line) {
    link.lines.clear();
    EXPECT_FALSE(Render());
    std::vector<std::string> told;
    for (const std::string& l : link.lines)
      if (l.find("Table template") != std::string::npos || l.find("lacks") != std::string::npos) told.push_back(l);
    EXPECT_EQ(told, std::vector<std::string>{line + table.string()});
    EXPECT_TRUE(link.HasLine("Report file not rendered: " + (tpl / "b.htm").string()));
    EXPECT_TRUE(fs::exists(out / "c.htm"));
  };
  check("Table template not found: ");
  fs::create_directory(table);
  check("Table template cannot be read (Is a directory): ");
  fs::remove(table);
  Write("#t.htm", "<!-- #TABLE BODY# -->\n");
  testsupport::HandToUnprivileged(root);
  ASSERT_EQ(::chmod(table.c_str(), 0), 0);
  // The mode binds an ordinary user only.
  testsupport::RunUnprivileged([&] { check("Table template cannot be read (Permission denied): "); });
}

// Links a table row makes from the log are the log's, whatever they lead to:
// the template is not blamed for them. Its own links still are.
TEST_F(ElementsTest, LinksMadeFromTheLogAreNotTheTemplates) {
  ReportElementHooks().renderTable = nullptr;
  reporttest::AnalysedModule m({{"/a.html", "http://web.archive.org/web/2023/http://example.org/page"},
                                {"/gone.html", "-", 11, 5, 0, 2, 404}});
  // Typed without a scheme, the site address makes the site's links relative.
  m.module.siteSettings.SetSiteURL("www.example.com");
  renderer.module = &m.module;
  Write("#t.htm", "<!-- #TABLE BODY# -->\n<!-- #LINKDEF=<a href=\"#fullPath\">#v</a>-->\n<!-- #ROW# -->\n"
                  "<td>#l1#</td><td><img src=\"dot.gif\"></td>\n<!-- #ROW END# -->\n");
  Write("a.htm", "<REP type=tbl; colType=22; tTemplate=#t.htm>|<REP type=tbl; colType=6>");
  EXPECT_TRUE(Render());
  const std::string page = Read("a.htm");
  EXPECT_NE(page.find("<a href=\"www.example.com/gone.html\">"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"http://web.archive.org/web/2023/http://example.org/page\">"), std::string::npos)
      << page;
  std::vector<std::string> lacks;
  for (const std::string& l : link.lines)
    if (l.find("lacks") != std::string::npos) lacks.push_back(l);
  EXPECT_EQ(lacks, std::vector<std::string>{"The template lacks a file its pages link to: dot.gif (linked from a.htm)"});
}

TEST_F(ElementsTest, HeadingLineSetsTheChartForLaterElements) {
  vCustomCollection* countries = module.info.wholeRange.CollectionOfKind(12);
  ASSERT_NE(countries, nullptr);
  const std::string page = RenderPage(
      "<!-- #HDLINE# --><a name=\"%nm\" title=\"%title\">%title</a><!-- #HDLINE END# -->"
      "<REP type=hdLine; eqText=\"timeBased 12x 3\"; nm=n1>|<REP type=img; file=i.gif>|"
      "<REP type=hdLine; eqText=\"pie 0\">|<REP type=hdLine; eqText=\"pie 0 9\">");
  const std::string title = countries->title.str() + " (By month)";
  EXPECT_EQ(page, "<a name=\"n1\" title=\"%title\">" + title + "</a>|<img src=\"i.gif\" width=\"300\" height=\"200\" >|"
                  "<a name=\"\" title=\"%title\">" + title + "</a>|<a name=\"\" title=\"%title\">" +
                  module.info.wholeRange.CollectionOfKind(0)->title.str() + " </a>");
  EXPECT_EQ(charts, (std::vector<std::string>{"time/3/0"}));
}

TEST_F(ElementsTest, TimeLine) {
  const ClockFunction savedClock = SetClock(&FixedNow);
  const std::string tmpl = "<!-- #TMLINE# -->%period|%genDate %genTime|%text|'%text'<!-- #TMLINE END# -->";
  module.filter.loDate = EncodeDate(2026, 1, 2) + EncodeTime(1, 2, 3, 0);
  module.filter.hiDate = EncodeDate(2026, 1, 2) + EncodeTime(23, 0, 0, 0);
  EXPECT_EQ(RenderPage(tmpl + "<REP type=tmLine; %text=\"Hello world\">"),
            "02.01.2026 01:02:03-23:00:00|04.03.2026 05:06:07|Hello world|'%text'");
  module.filter.hiDate = EncodeDate(2026, 1, 5);
  EXPECT_EQ(RenderPage("<REP type=tmLine>"), "02.01.2026 01:02:03 - 05.01.2026 00:00:00|04.03.2026 05:06:07||'%text'");
  SetClock(savedClock);
}

TEST_F(ElementsTest, SummaryValue) {
  EXPECT_EQ(RenderPage("<REP type=summ; coll=99; calc=count>|<REP type=summ; coll=0; calc=count; frmt=\"%n\">"), "|0");
}

TEST_F(ElementsTest, RealTableTemplate) {
  ReportElementHooks().renderTable = nullptr;
  Write("#t.txt", "<!-- #TABLE BODY# -->\n<b>#TableTitle#</b>\n");
  EXPECT_EQ(RenderPage("<REP type=tbl; colType=0; tTemplate=#t.txt>"),
            "<!-- #TABLE BODY# -->\r\n<b>" + module.info.wholeRange.CollectionOfKind(0)->title.str() + "</b>");
}
