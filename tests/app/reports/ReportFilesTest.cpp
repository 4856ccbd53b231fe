// The files a report build will write, known before it runs: the template's
// pages and copied files and the chart pictures its image elements name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/reports/ReportFiles.h"

namespace {

namespace fs = std::filesystem;

class ReportFiles : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("orv_report_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tpl" / "sub");
    fs::create_directories(root / "out");
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / "tpl" / rel).parent_path());
    std::ofstream(root / "tpl" / rel, std::ios::binary) << text;
  }
  bool Writes(const fs::path& templateFolder, const std::string& file) {
    return ReportWritesFile(AnsiString(templateFolder.string()), AnsiString((root / "out").string()),
                            AnsiString(file));
  }
  fs::path root;
};

TEST_F(ReportFiles, PagesCopiedFilesAndChartPicturesAreTheReports) {
  Write("report.html", "<REP type=img; file='charts/%eqText.gif'; chartType=pie; colType=12>");
  Write("style.css", "body{}");
  Write("sub/b.htm", "<REP type=summ; coll=18; calc=val><REP type=img; file=pic.JPG>");
  Write("#top.htm", "<REP type=img; file=\"%eqText-top.bmp\">");
  Write("parts/#menu.htm", "<REP type=img; file='menu/%eqText.jpg'>");
  Write("#table.txt", "");
  Write("notes", "");
  const std::string out = (root / "out").string();
  struct Case {
    std::string file;
    bool written;
  } cases[] = {
      {out + "/report.html", true},
      {out + "/style.css", true},
      {out + "/sub/b.htm", true},
      {out + "/sub/../report.html", true},
      {out + "/charts/p12_5_360x640.gif", true},
      {out + "/charts/t-1_0_200x300.gif", true},
      {out + "/sub/pic.gif", true},  // an extension not of a picture kind names a GIF
      {out + "/p12_5_20x10-top.bmp", true},   // named in a part the pages include
      {out + "/menu/t18_4_320x760.jpg", true},  // in a part of a sub-folder, for a page above it
      {out + "/parts/menu/t18_4_320x760.jpg", true},
      {out + "/filtered.log", false},
      {out + "/charts/filtered.gif", false},
      {out + "/charts/x12_5_360x640.gif", false},
      {out + "/charts/p12_5_360x640.jpg", false},
      {out + "/#top.htm", false},
      {out + "/#table.txt", false},
      {out + "/notes", false},  // "*.*" wants a dot
      {(root / "tpl" / "report.html").string(), false},
      {out, false},
      {out + "/report.zip", true},  // the mail road's archive of the report
      {out + "/sub/report.zip", false},
      {(root / "out-alias" / "style.css").string(), true},  // the folder through a link
      {out + "/link.html", false},  // a link to a page: making the output replaces the link alone
  };
  fs::create_directory_symlink(root / "out", root / "out-alias");
  fs::create_symlink(root / "out" / "report.html", root / "out" / "link.html");
  for (const Case& c : cases) EXPECT_EQ(Writes(root / "tpl", c.file), c.written) << c.file;
}

// A disk target gets the report's files under lower-case names, and nothing
// else: not the mail road's archive, not the filtered output.
TEST_F(ReportFiles, ADiskTargetReceivesThePagesUnderLowerCaseNames) {
  Write("Report.HTML", "<REP type=img; file='Charts/%eqText.GIF'; chartType=pie; colType=12>");
  Write("Style.css", "body{}");
  Write("Sub/B.htm", "");
  Write("#Top.htm", "<REP type=img; file=\"%eqText-Top.bmp\">");
  fs::create_directories(root / "site");
  fs::create_directory_symlink(root / "site", root / "site-alias");
  const std::string site = (root / "site").string();
  const AnsiString tpl((root / "tpl").string());
  struct Case {
    std::string file;
    bool received;
  } cases[] = {
      {site + "/report.html", true},
      {site + "/Report.HTML", false},
      {site + "/style.css", true},
      {site + "/sub/b.htm", true},
      {site + "/charts/p12_5_360x640.gif", true},
      {site + "/Charts/p12_5_360x640.GIF", false},
      {site + "/p12_5_20x10-top.bmp", true},
      {site + "/./sub/../report.html", true},
      {(root / "site-alias" / "style.css").string(), true},
      {site + "/report.zip", false},
      {site + "/filtered.log", false},
      {site + "/#top.htm", false},
      {(root / "out" / "report.html").string(), false},
      {site, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TargetReceivesFile(tpl, AnsiString(site), AnsiString(c.file)), c.received) << c.file;
  // Names at the target that lead elsewhere: the output would show through
  // them, until the delivery replaced them.
  const auto outside = [&](const char* name) {
    std::ofstream(root / name) << "outside";
    return AnsiString((root / name).string());
  };
  fs::create_symlink(root / "shared.log", root / "site" / "report.html");
  fs::create_directories(root / "site" / "charts");
  const AnsiString shared = outside("shared.log"), chart = outside("chart.gif"), alone = outside("alone.log");
  fs::create_hard_link(root / "chart.gif", root / "site" / "charts" / "p12_5_360x640.gif");
  fs::create_hard_link(root / "alone.log", root / "site" / "notes.log");
  EXPECT_TRUE(TargetReceivesFile(tpl, AnsiString(site), shared));
  EXPECT_TRUE(TargetReceivesFile(tpl, AnsiString(site), chart));
  EXPECT_FALSE(TargetReceivesFile(tpl, AnsiString(site), alone));  // a name the report does not write
  // The report folder itself keeps the template's names.
  EXPECT_TRUE(Writes(root / "tpl", (root / "out" / "Report.HTML").string()));
  EXPECT_FALSE(Writes(root / "tpl", (root / "out" / "report.html").string()));
}

// Every name in the template's folder or below it is the template's, there
// or not, however the folder is reached.
TEST_F(ReportFiles, TheTemplateFolderHoldsEveryNameBelowIt) {
  Write("browsers.html", "");
  Write("#top.htm", "");
  fs::create_directory_symlink(root / "tpl", root / "tpl-alias");
  fs::create_directories(root / "tplx");
  const std::string tpl = (root / "tpl").string();
  struct Case {
    std::string file;
    bool held;
  } cases[] = {
      {tpl + "/browsers.html", true},
      {tpl + "/#top.htm", true},
      {tpl + "/new.html", true},
      {tpl + "/sub/deeper/x.log", true},
      {tpl + "/sub/../browsers.html", true},
      {(root / "tpl-alias" / "#top.htm").string(), true},
      {(root / "out" / ".." / "tpl" / "x").string(), true},
      {tpl + "/../out/browsers.html", false},
      {(root / "tplx" / "browsers.html").string(), false},
      {tpl, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplateHoldsFile(AnsiString(tpl), AnsiString(c.file)), c.held) << c.file;
  // A file outside that a file of the template leads to, or is another name of.
  std::ofstream(root / "shared.html") << "outside";
  std::ofstream(root / "linked.css") << "outside";
  std::ofstream(root / "alone.html") << "outside";
  fs::create_symlink(root / "shared.html", root / "tpl" / "sites.html");
  fs::create_hard_link(root / "linked.css", root / "tpl" / "sub" / "style.css");
  EXPECT_TRUE(TemplateHoldsFile(AnsiString(tpl), AnsiString((root / "shared.html").string())));
  EXPECT_TRUE(TemplateHoldsFile(AnsiString(tpl), AnsiString((root / "linked.css").string())));
  EXPECT_FALSE(TemplateHoldsFile(AnsiString(tpl), AnsiString((root / "alone.html").string())));
}

// A folder the template links to is the template's too, as the render takes
// its files; links that loop, inside the template or back to it from the
// linked folder, are walked once and the walk ends.
TEST_F(ReportFiles, AFolderTheTemplateLinksToIsHeldOnceEachWhenLinksLoop) {
  Write("report.html", "");
  fs::create_directories(root / "shared" / "pics");
  fs::create_directories(root / "shared" / "more");
  std::ofstream(root / "shared" / "pics" / "p100_02_50.gif") << "a bar";
  std::ofstream(root / "shared" / "more" / "logo.gif") << "a logo";
  std::ofstream(root / "alone.gif") << "outside";
  fs::create_directory_symlink(root / "shared" / "pics", root / "tpl" / "bmps");
  fs::create_directory_symlink("..", root / "tpl" / "sub" / "up");
  fs::create_directory_symlink(root / "tpl", root / "shared" / "pics" / "back");
  fs::create_directory_symlink(root / "shared" / "more", root / "tpl" / "sub" / "more");
  const std::string tpl = (root / "tpl").string();
  struct Case {
    fs::path file;
    bool held;
  } cases[] = {
      {root / "shared" / "pics" / "p100_02_50.gif", true},
      {root / "tpl" / "bmps" / "p100_02_50.gif", true},
      {root / "shared" / "more" / "logo.gif", true},
      {root / "alone.gif", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TemplateHoldsFile(AnsiString(tpl), AnsiString(c.file.string())), c.held) << c.file;
}

TEST_F(ReportFiles, TheShippedTemplatesPagesAndCharts) {
  const fs::path shipped = fs::path(ORVANTA_RUNTIME_DIR) / "templates" / "default";
  const std::string out = (root / "out").string();
  EXPECT_TRUE(Writes(shipped, out + "/report.html"));
  EXPECT_TRUE(Writes(shipped, out + "/style.css"));
  EXPECT_TRUE(Writes(shipped, out + "/charts/t18_4_320x760.gif"));
  EXPECT_TRUE(Writes(shipped, out + "/report.zip"));
  EXPECT_FALSE(Writes(shipped, out + "/filtered.log"));
}

}  // namespace
