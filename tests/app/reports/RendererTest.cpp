#include "tests/app/reports/RendererTestSupport.h"

#include "QolnLib/services/vChanFilt.h"
#include "app/reports/TemplateLinks.h"
#include "tests/support/FileBytes.h"

using namespace rendertest;

namespace {

using testsupport::ReadAll;

}  // namespace

TEST_F(RendererTest, TemplateTreeBecomesReportTree) {
  const fs::path basic = fs::path(ORVANTA_FIXTURES) / "templates" / "basic";
  module.siteSettings.charSet = "utf-8";
  module.siteSettings.title = "Site";
  module.siteSettings.mainTitle = "Main";
  renderer.SetTemplate(AnsiString(basic.string() + "/*.*"));
  ASSERT_TRUE(renderer.RenderAll(AnsiString(out.string()), true));
  EXPECT_EQ(ReadAll(out / "index.htm"),
            "<html><head><meta content=\"text/html; charset=utf-8\"><title>Site</title></head>\n"
            "<body><div class=\"head\">Report</div><h1>Main</h1></body></html>\n");
  EXPECT_EQ(ReadAll(out / "css" / "site.css"), ReadAll(basic / "css" / "site.css"));
  EXPECT_EQ(ReadAll(out / "img" / "dot.gif"), ReadAll(basic / "img" / "dot.gif"));
  EXPECT_FALSE(fs::exists(out / "README"));  // "*.*" wants a dot
  EXPECT_FALSE(fs::exists(out / "#head.htm"));
  EXPECT_FALSE(fs::exists(out / "#table.txt"));
}

TEST_F(RendererTest, ListingOrderAndMasks) {
  Write("b.htm", "");
  Write("a.htm", "");
  Write("#hidden.htm", "");
  Write("sub/z.css", "");
  Write("sub/deeper/y.htm", "");
  Write("sub/x.htm", "");
  Write("Upper.HTM", "");
  renderer.SetTemplate(AnsiString(tpl.string() + "/*.*"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Upper.HTM", "a.htm", "b.htm", "sub/deeper/y.htm", "sub/x.htm",
                                                "sub/z.css"}));
  renderer.SetTemplate(AnsiString(tpl.string() + "/*.HTM"));  // names are lowered before matching
  EXPECT_TRUE(Listed().empty());
  renderer.SetTemplate(AnsiString(tpl.string() + "/*.htm"));
  EXPECT_EQ(Listed().front(), "Upper.HTM");
  renderer.SetTemplate(AnsiString(tpl.string() + "/a"));  // a plain name lists the names it begins
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.htm"}));
}

TEST_F(RendererTest, Includes) {
  Write("#one.htm", "[one<INCLUDE #two.htm>]");
  Write("#two.htm", "two");
  Write("sub/#local.htm", "local");
  Write("sub/page.htm", "<INCLUDE #local.htm>|<INCLUDE #one.htm>");
  struct Case {
    const char* page;
    const char* expected;
  } cases[] = {
      {"a<INCLUDE #one.htm>b", "a[onetwo]b"},
      {"a<INCLUDE #missing.htm>b", "ab"},
      {"a<INCLUDE  #two.htm>b", "ab"},                   // the name then begins with a blank
      {"a<INCLUDE #two.htm", "aINCLUDE #two.htm"},       // unclosed: only "<" goes
      {"a<INCLUDE ../secret>b", "ab"},                   // leaves the folder
      {"a<INCLUDE /etc/hostname>b", "ab"},               // absolute
      {"a<INCLUDE sub\\..\\..\\x>b", "ab"},
      {"<INCLUDE sub/#local.htm>", "local"},
  };
  for (const auto& c : cases) {
    fs::remove(tpl / "sub" / "page.htm");
    EXPECT_EQ(RenderPage(c.page), c.expected) << c.page;
  }
  EXPECT_TRUE(link.HasLine("../secret"));
  EXPECT_TRUE(link.HasLine("/etc/hostname"));
}

// A template that lacks a file still renders what it can, and names each
// missing file once: an include, the style sheet, a page of the menu, a
// picture. Addresses that leave the report folder are not its business.
TEST_F(RendererTest, MissingTemplateFilesAreNamedOnce) {
  const std::string menu =
      "<link rel=\"stylesheet\" href=\"style.css\">\n<INCLUDE #menu.htm>"
      "<a href=\"b.htm\">b</a> <a href='gone.htm?x=1&amp;y=2#top'>gone</a> <img src=img/logo.gif alt=\"\">"
      "<a href=\"#top\">top</a> <a href=\"https://example.com/none.htm\">out</a> <a href=\"/root.htm\">root</a>"
      "<a href=\"mailto:me@example.com\">mail</a> <!-- <a href=\"commented.htm\"> --> <a href=\"b.htm?x\">b</a>"
      "<a href=\"sub/here%20too.htm\">sub</a> <a href=\"c.htm\">c</a>";
  Write("a.htm", menu);
  Write("b.htm", menu);
  Write("sub/here too.htm", "<a href=\"../a.htm\">a</a><a href=\"../style.css\">css</a><a href=\"x.htm\">x</a>");
  EXPECT_TRUE(Render());
  EXPECT_NE(Read("a.htm").find("<a href=\"b.htm\">"), std::string::npos);
  std::vector<std::string> missing;
  for (const std::string& l : link.lines)
    if (l.find("lacks") != std::string::npos || l.find("not found") != std::string::npos) missing.push_back(l);
  const std::string inc = (tpl / "#menu.htm").string();
  EXPECT_EQ(missing, (std::vector<std::string>{
                         "Included file not found: " + inc,
                         "The template lacks a file its pages link to: style.css (linked from a.htm)",
                         "The template lacks a file its pages link to: gone.htm (linked from a.htm)",
                         "The template lacks a file its pages link to: img/logo.gif (linked from a.htm)",
                         "The template lacks a file its pages link to: c.htm (linked from a.htm)",
                         "The template lacks a file its pages link to: sub/x.htm (linked from sub/here too.htm)",
                     }));
}

// Only the src and href attributes of a page's tags are addresses: text
// between tags (a search phrase "logo src=nothere.gif" in a table cell),
// other attributes' values, comments, scripts and style sheets are not.
TEST(TemplateLinks, OnlyTheSrcAndHrefOfTagsAreAddresses) {
  struct Case {
    const char* html;
    std::vector<std::string> addresses;
  };
  const Case cases[] = {
      {"<td class=\"name\">logo src=nothere.gif</td>", {}},
      {"<td>a href=x.htm b</td><td> src = 'y.gif'</td>", {}},
      {"<p>1 &lt;img src=z.gif&gt;</p>", {}},
      {"<img alt=\"logo src=nothere.gif\" src=\"a.gif\">", {"a.gif"}},
      {"<a title='x href=no.htm' href=yes.htm>t</a>", {"yes.htm"}},
      {"<IMG SRC = b.gif ALT=\"\"><A\nHREF='c.htm'>", {"b.gif", "c.htm"}},
      {"<img src=img/logo.gif/><br/><a href=d.htm>", {"img/logo.gif/", "d.htm"}},
      {"<a data-href=\"no.htm\" hreflang=en href=\"e.htm?x=1&amp;y\">", {"e.htm?x=1&amp;y"}},
      {"<!-- <a href=\"commented.htm\"> --><a href=f.htm>", {"f.htm"}},
      {"<script>var s = '<img src=\"s.gif\">';</script><link href=\"style.css\">", {"style.css"}},
      {"<STYLE>a { background: url(src=x.gif) }</STYLE><a href=g.htm>", {"g.htm"}},
      {"<input disabled src=h.gif>", {"h.gif"}},
      {"<a href=\"unclosed", {"unclosed"}},
      {"a < b src=x.gif and <a href", {}},
      {"<a =x href=i.htm>", {"i.htm"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageAddresses(c.html), c.addresses) << c.html;
}

// The file an address names: "&amp;" and percent escapes each read once, the
// query and fragment cut off; addresses that leave the report folder or stay
// on the page name none.
TEST(TemplateLinks, FileAnAddressNames) {
  const struct {
    const char* address;
    const char* file;
  } cases[] = {
      {"b.htm", "b.htm"},
      {"x&amp;y.html", "x&y.html"},
      {"x&amp;amp;y.html", "x&amp;y.html"},
      {"x%26amp;y.html", "x&amp;y.html"},
      {"gone.htm?x=1&amp;y=2#top", "gone.htm"},
      {"sub/here%20too.htm", "sub/here too.htm"},
      {"pic%41", "picA"},
      {"pic%4", "pic%4"},
      {"pic%", "pic%"},
      {"pic%zz.gif", "pic%zz.gif"},
      {"sub/a:b.htm", "sub/a:b.htm"},
      {"#top", ""},
      {"?x=1", ""},
      {"/root.htm", ""},
      {"https://example.com/none.htm", ""},
      {"mailto:me@example.com", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkedFile(c.address), c.file) << c.address;
}

// One link text leads to a different file from each folder: found beside
// one page does not make it found beside the other, and pages repeating a
// missing link still name it once.
TEST_F(RendererTest, SameLinkFromTwoFoldersIsCheckedInEach) {
  const std::string links = "<img src=\"logo.gif\"> <a href=\"none.htm\">n</a> <img src='logo.gif'>";
  Write("logo.gif", "GIF89a");
  Write("a.htm", links);
  Write("b.htm", links);
  Write("sub/c.htm", links);
  Write("sub/d.htm", links);
  Write("other/logo.gif", "GIF89a");
  Write("other/e.htm", "<img src=\"logo.gif\"> <img src=\"../logo.gif\"> <a href=\"../none.htm\">n</a>");
  EXPECT_TRUE(Render());
  std::vector<std::string> missing;
  for (const std::string& l : link.lines)
    if (l.find("lacks") != std::string::npos) missing.push_back(l);
  EXPECT_EQ(missing, (std::vector<std::string>{
                         "The template lacks a file its pages link to: none.htm (linked from a.htm)",
                         "The template lacks a file its pages link to: sub/logo.gif (linked from sub/c.htm)",
                         "The template lacks a file its pages link to: sub/none.htm (linked from sub/c.htm)",
                     }));
}

TEST_F(RendererTest, IncludeFromSubFolderReadsThatFolder) {
  Write("#local.htm", "top");
  Write("sub/#local.htm", "sub");
  Write("sub/page.htm", "<INCLUDE #local.htm>");
  Render();
  EXPECT_EQ(Read("sub/page.htm"), "sub");
}

// The pages of one render share what their includes read: each folder's file
// stays its own, a missing one is named once, and the next render reads the
// files afresh.
TEST_F(RendererTest, IncludesSharedByPagesOfOneRender) {
  Write("#top.htm", "top");
  Write("sub/#top.htm", "sub");
  Write("a.htm", "<INCLUDE #top.htm>|<INCLUDE #gone.htm>");
  Write("b.htm", "<INCLUDE #top.htm>|<INCLUDE #gone.htm>");
  Write("sub/c.htm", "<INCLUDE #top.htm>");
  Render();
  EXPECT_EQ(Read("a.htm"), "top|");
  EXPECT_EQ(Read("b.htm"), "top|");
  EXPECT_EQ(Read("sub/c.htm"), "sub");
  int told = 0;
  for (const std::string& line : link.lines) told += line.find("#gone.htm") != std::string::npos;
  EXPECT_EQ(told, 1);
  Write("#top.htm", "changed");
  Write("#gone.htm", "here");
  Render();
  EXPECT_EQ(Read("a.htm"), "changed|here");
  EXPECT_EQ(Read("b.htm"), "changed|here");
}

TEST_F(RendererTest, SelfIncludeStopsAtTheNestingLimit) {
  Write("#loop.htm", "x<INCLUDE #loop.htm>");
  const std::string page = RenderPage("<INCLUDE #loop.htm>");
  EXPECT_EQ(page, std::string(kMaxIncludeDepth, 'x'));
  EXPECT_TRUE(link.HasLine("#loop.htm"));
}

TEST_F(RendererTest, IncludesThatMultiplyStopAtTheSizeLimit) {
  // Each level includes the next one four times: 4^16 copies if unchecked.
  Write("#x.htm", std::string(1 << 20, 'x') + "<INCLUDE #m.htm>");
  Write("#m.htm", "<INCLUDE #m.htm><INCLUDE #m.htm><INCLUDE #m.htm><INCLUDE #m.htm>");
  const std::string page = RenderPage("<INCLUDE #x.htm><INCLUDE #x.htm><INCLUDE #x.htm><INCLUDE #x.htm>"
                                      "<INCLUDE #x.htm><INCLUDE #x.htm><INCLUDE #x.htm><INCLUDE #x.htm>");
  EXPECT_LE(page.size(), size_t(64) << 20);
  EXPECT_TRUE(link.HasLine("Included text too large"));
}

TEST_F(RendererTest, SubTemplatesCarryOverToLaterFiles) {
  Write("a.htm", "A<!-- #HDLINE -->x<!-- #HDLINE# --><h2>%title</h2><REP type=summ><!-- #HDLINE END# -->"
                 "<!-- #TMLINE# -->[%text]<!-- #TMLINE END# -->"
                 "<!-- #HDLINE# -->second<!-- #HDLINE END# -->");
  Write("b.htm", "<REP type=hdLine; eqText=\"pie 0 5\">|<REP type=tmLine; %text=hi>");
  Write("c.htm", "<!-- #TMLINE# -->open only");
  ASSERT_TRUE(Render());
  EXPECT_EQ(Read("a.htm"), "A<!-- #HDLINE -->x<!-- #HDLINE# -->second<!-- #HDLINE END# -->");
  // The element inside the sub-template reaches the page as text.
  EXPECT_EQ(Read("b.htm"), "<h2>Pages (Populars)</h2><REP type=summ>|[hi]");
  EXPECT_EQ(Read("c.htm"), "<!-- #TMLINE# -->open only");
}

TEST_F(RendererTest, StylesPlaceholdersAndQuotes) {
  module.siteSettings.charSet = "utf-8";
  module.siteSettings.title = "<script>alert(1)</script>";
  module.siteSettings.mainTitle = "A & B";
  tableStyle = ".t{}";
  const std::string page = RenderPage(
      "<!-- #STYLES# -->|'<!-- #STYLES# -->'|<meta content='%charset%'>|\"%title%\"|%maintitle%|<REP type=tbl>");
  EXPECT_EQ(page, ".t{}|'<!-- #STYLES# -->'|<meta content='utf-8'>|\"&lt;script&gt;alert(1)&lt;/script&gt;\"|"
                  "A &amp; B|[table:]");
  tableStyle.clear();
  EXPECT_EQ(RenderPage("<!-- #STYLES# --><REP type=tbl>"), "<!-- #STYLES# -->[table:]");
}

TEST_F(RendererTest, TranslationsAndUnclosedTags) {
  const fs::path lang = root / "lang";
  fs::create_directories(lang);
  std::ofstream(lang / "deutsch.txt", std::ios::binary)
      << "<stringSection>\nVisits%=<de>Besuche</de>\nRendering finished%=<de>Fertig</de>\n</stringSection>\n";
  vChanFilt table;
  table.RendFolder = lang.string();
  table.LoadRend("deutsch");
  table.PrepareStringSection();
  vChanFilt* savedFilt = globalChanFilt;
  globalChanFilt = &table;
  struct Case {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<Z>Visits</Z>|<Z>Unknown</Z>", "Besuche|Unknown"},
      {"<Z>Visits", "<Z>Visits"},
      {"a<REP type=summ", "a<REP type=summ"},
      {"a<REP>b<REP type=nothing>c", "abc"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderPage(c.page), c.expected) << c.page;
  EXPECT_EQ(link.progress.back(), std::make_pair(std::string("Fertig"), 100));
  globalChanFilt = savedFilt;
}

TEST_F(RendererTest, ProgressCountsFiles) {
  Write("a.htm", "");
  Write("b.htm", "");
  Write("c.css", "");
  ASSERT_TRUE(Render());
  ASSERT_EQ(link.progress.size(), 4u);
  EXPECT_EQ(link.progress[0], std::make_pair(std::string("Rendering report files... 0 / 3"), 0));
  EXPECT_EQ(link.progress[2], std::make_pair(std::string("Rendering report files... 2 / 3"), 60));
  EXPECT_EQ(link.progress[3], std::make_pair(std::string("Rendering finished"), 100));
}

TEST_F(RendererTest, FailingFileIsNamedAndTheOthersStillRender) {
  Write("a.htm", "a");
  Write("b.htm", "<REP type=tbl; tTemplate=#t.txt>");
  Write("c.htm", "c");
  Write("#t.txt", "boom");
  ReportElementHooks().renderTable = [](vHTMRenderer*, vTableRendConfig&, const zvar&, zvar&) -> AnsiString {
    throw "Index out of range";
  };
  EXPECT_FALSE(Render());
  EXPECT_EQ(Read("a.htm"), "a");
  EXPECT_EQ(Read("c.htm"), "c");
  EXPECT_TRUE(link.HasLine("b.htm"));
  EXPECT_TRUE(link.HasLine("Index out of range"));
}

TEST_F(RendererTest, UnwritableOutputFails) {
  Write("a.htm", "a");
  Write("b.htm", "b");
  renderer.SetTemplate(AnsiString(tpl.string() + "/*.*"));
  fs::create_directories(out / "a.htm");  // a folder where the page should go
  EXPECT_FALSE(renderer.RenderAll(AnsiString(out.string()), false));
  EXPECT_TRUE(link.HasLine("a.htm"));
  EXPECT_EQ(Read("b.htm"), "b");
}

// Pictures and style sheets are copied beside the pages where processors
// are to spare: a copy that fails is named, with its folder when that could
// not be made, and fails the render; the pages and other copies still go.
TEST_F(RendererTest, FailedCopiesAreNamedAndTheRestStillGo) {
  Write("a.htm", "a");
  Write("x.css", "x");
  Write("img/y.gif", "y");
  Write("ok/z.gif", "z");
  Write("w.htm", "w");
  renderer.SetTemplate(AnsiString(tpl.string() + "/*.*"));
  fs::create_directories(out / "x.css");         // a folder where the copy should go
  std::ofstream(out / "img") << "not a folder";  // a file where its folder should go
  EXPECT_FALSE(renderer.RenderAll(AnsiString(out.string()), false));
  EXPECT_TRUE(link.HasLine("Report file not rendered: " + (tpl / "x.css").string()));
  EXPECT_TRUE(link.HasLine("Cannot create folder: " + (out / "img").string()));
  EXPECT_TRUE(link.HasLine("Report file not rendered: " + (tpl / "img" / "y.gif").string()));
  EXPECT_FALSE(link.HasLine("z.gif"));
  EXPECT_EQ(Read("a.htm"), "a");
  EXPECT_EQ(Read("w.htm"), "w");
  EXPECT_EQ(Read("ok/z.gif"), "z");
}

// A template page or picture that is there but does not read (the process's
// memory at address 0 reads as an input/output error) is not rendered, and no
// empty file stands in for it. A page gone since the listing renders empty, a
// picture gone is not copied. (The listing passes over links, so the files
// are rendered one by one here.)
TEST_F(RendererTest, TemplateFilesThatDoNotReadAreNotRendered) {
  Write("a.htm", "a");
  Write("c.gif", "c");
  fs::create_symlink("/proc/self/mem", tpl / "b.htm");
  fs::create_symlink("/proc/self/mem", tpl / "d.gif");
  fs::create_directories(out);
  const struct {
    const char* file;
    int rendered;
    const char* output;  // null: none written
  } cases[] = {
      {"a.htm", 1, "a"},
      {"c.gif", 1, "c"},
      {"b.htm", 0, nullptr},
      {"d.gif", 0, nullptr},
      {"gone.htm", 1, ""},
      {"gone.gif", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(renderer.RenderFile(AnsiString((tpl / c.file).string()), AnsiString((out / c.file).string())),
              c.rendered);
    if (c.output) {
      EXPECT_EQ(Read(c.file), c.output);
    }
    EXPECT_EQ(fs::exists(out / c.file), c.output != nullptr);
  }
}

TEST_F(RendererTest, SavingTruncatesAndCleanEmptiesTheReportFolder) {
  fs::create_directories(out / "old");
  std::ofstream(out / "old" / "x.htm") << "old";
  std::ofstream(out / "page.htm") << "a much longer old page";
  EXPECT_EQ(RenderPage("new"), "new");
  EXPECT_FALSE(fs::exists(out / "old"));
}

// The filtered output of the analysis may be written into the report
// folder: the emptying leaves it (and its folder) there.
TEST_F(RendererTest, CleanLeavesTheSparedFiles) {
  fs::create_directories(out / "logs");
  std::ofstream(out / "filtered.log") << "kept";
  std::ofstream(out / "logs" / "more.log") << "kept too";
  std::ofstream(out / "old.htm") << "old";
  renderer.sparedFiles = {AnsiString((out / "filtered.log").string()), AnsiString((out / "logs" / "more.log").string())};
  EXPECT_EQ(RenderPage("new"), "new");
  EXPECT_FALSE(fs::exists(out / "old.htm"));
  EXPECT_EQ(ReadAll(out / "filtered.log"), "kept");
  EXPECT_TRUE(fs::exists(out / "logs" / "more.log"));
}

TEST(RendererNames, ContainedNames) {
  for (const char* ok : {"a.htm", "sub/a.htm", "sub\\a.htm", "a..b", "..a", ".x"}) EXPECT_TRUE(IsContainedName(ok)) << ok;
  for (const char* bad : {"", "/etc/passwd", "\\x", "C:\\x", "..", "a/../b", "a\\..", "../x"})
    EXPECT_FALSE(IsContainedName(bad)) << bad;
}
