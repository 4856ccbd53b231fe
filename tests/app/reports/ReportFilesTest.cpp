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
  };
  for (const Case& c : cases) EXPECT_EQ(Writes(root / "tpl", c.file), c.written) << c.file;
}

TEST_F(ReportFiles, TheShippedTemplatesPagesAndCharts) {
  const fs::path shipped = fs::path(ORVANTA_RUNTIME_DIR) / "templates" / "default";
  const std::string out = (root / "out").string();
  EXPECT_TRUE(Writes(shipped, out + "/report.html"));
  EXPECT_TRUE(Writes(shipped, out + "/style.css"));
  EXPECT_TRUE(Writes(shipped, out + "/charts/t18_4_320x760.gif"));
  EXPECT_FALSE(Writes(shipped, out + "/filtered.log"));
}

}  // namespace
