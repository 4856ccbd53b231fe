/*
 * Saves charts as picture files and compares names, formats, sizes, bytes and failure messages
 * across three routes: an immediate save, a save through a renderer's writer, and charts handed to
 * a writer with threads. An immediate save reports failure at once, by an empty name and a logged
 * line. The writer holds its failures until Finish returns them as pairs of file and reason, which
 * the caller then turns into the same lines. The fixture supplies an empty folder, an eight-bar
 * chart and a shell link that records those lines.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/common/vShellLink.h"
#include "app/reports/ChartImageWriter.h"
#include "app/reports/ChartImages.h"
#include "app/reports/vRepRenderer.h"
#include "platform/chart/Chart.h"
#include "platform/chart/Series.h"
#include "platform/vcl/Pictures.h"
#include "platform/win32/Surface.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;

// Stands in for the program's shell link so that tests can count and compare logged lines.
// Progress calls are dropped.
class RecordingLink : public vShellLink {
public:
  void SetProgress(const AnsiString&, int) override {}
  void AddLogMessage(const AnsiString& line) override { lines.push_back(line.c_str()); }
  std::vector<std::string> lines;
};

// A second chart, unlike the fixture's: two bars.
struct TwoBars {
  TwoBars() {
    bars.SetParentChart(&chart);
    bars.Add(5, "", clTeeColor);
    bars.Add(1, "", clTeeColor);
  }
  // Members are destroyed in reverse order, so the series goes while its chart still exists. The
  // fixture declares its pair in the same order.
  TChart chart{nullptr};
  TBarSeries bars{nullptr};
};

class ChartImages : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name keep tests running side by side out of each other's folder. It is
    // removed before it is created, in case an earlier process with the same id left files there.
    dir = fs::temp_directory_path() /
          ("orv_chartimages_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The link in place before is kept and put back in TearDown, because this one dies with the
    // fixture.
    previous = SetShellLink(&link);
    bars.SetTitle("Hits");
    bars.SetParentChart(&chart);
    const int values[] = {3, 8, 20, 44, 61, 70, 66, 58};
    for (int i = 0; i < 8; ++i) bars.Add(values[i], "", clTeeColor);
  }
  void TearDown() override {
    SetShellLink(previous);
    fs::remove_all(dir);
  }
  AnsiString Path(const std::string& name) const { return AnsiString((dir / name).string()); }
  // Reads up to n bytes from the start of a file. A shorter file gives what it has and a missing
  // one gives an empty string, so a comparison with a signature fails plainly.
  static std::string Head(const std::string& file, size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    bytes.resize(size_t(in.gcount()));
    return bytes;
  }

  fs::path dir;
  RecordingLink link;
  vShellLink* previous = nullptr;
  TChart chart{nullptr};
  TBarSeries bars{nullptr};
};

TEST_F(ChartImages, FileNameTakesTheKindsExtension) {
  EXPECT_EQ(GetChartImageFileName(nullptr, "img/p12_0_200x300", 0), AnsiString("img/p12_0_200x300.gif"));
  EXPECT_EQ(GetChartImageFileName(nullptr, "a", 1), AnsiString("a.jpg"));
  EXPECT_EQ(GetChartImageFileName(nullptr, "a", 2), AnsiString("a.bmp"));
  // Kinds outside 0 to 2 fall back to the .gif name here, although saving with such a kind writes
  // nothing.
  EXPECT_EQ(GetChartImageFileName(nullptr, "a", 5), AnsiString("a.gif"));
  EXPECT_EQ(GetChartImageFileName(nullptr, "a", -1), AnsiString("a.gif"));
}

TEST_F(ChartImages, EachKindWritesItsFormatAtTheExactSize) {
  struct Case {
    int kind;
    const char* extension;
    std::string magic;
  } cases[] = {
      {0, ".gif", "GIF8"},
      {1, ".jpg", "\xFF\xD8\xFF"},
      {2, ".bmp", "BM"},
  };
  for (const Case& c : cases) {
    // One size is wide and the other tall with odd sides, so swapped or rounded dimensions would
    // show. The width is part of the name, which keeps the two files of a kind apart.
    for (auto [w, h] : {std::pair{300, 200}, std::pair{37, 451}}) {
      const std::string base = "chart" + std::to_string(c.kind) + "_" + std::to_string(w);
      const AnsiString written = SaveChartImage(nullptr, &chart, w, h, Path(base), c.kind);
      ASSERT_EQ(written, Path(base + c.extension)) << c.kind;
      EXPECT_EQ(Head(written.c_str(), c.magic.size()), c.magic) << c.kind;
      TPicture picture;
      picture.LoadFromFile(written);
      EXPECT_EQ(picture.Width(), w) << c.kind;
      EXPECT_EQ(picture.Height(), h) << c.kind;
    }
  }
  EXPECT_TRUE(link.lines.empty());
}

TEST_F(ChartImages, AnExistingFileIsReplaced) {
  {
    // The inner block closes the stream, so the old bytes are on disk before the save. They are
    // all "x", so finding "BM" shows that the start was rewritten.
    std::ofstream old((dir / "c.bmp").string(), std::ios::binary);
    old << std::string(100000, 'x');
  }
  ASSERT_EQ(SaveChartImage(nullptr, &chart, 20, 10, Path("c"), 2), Path("c.bmp"));
  EXPECT_EQ(Head((dir / "c.bmp").string(), 2), "BM");
  TBitmap bmp;
  bmp.LoadFromFile(Path("c.bmp"));
  EXPECT_EQ(bmp.Width(), 20);
}

TEST_F(ChartImages, AnUnknownKindWritesNothing) {
  // GetChartImageFileName would still answer x.gif for kind 5, so the empty result tells the
  // caller that no file exists. No message is logged either.
  EXPECT_EQ(SaveChartImage(nullptr, &chart, 300, 200, Path("x"), 5), AnsiString());
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(link.lines.empty());
}

// Tests run as root, so only a folder that is really a file refuses writing.
TEST_F(ChartImages, AFailedWriteOfAnyKindGivesOneMessageLineAndNoPicture) {
  { std::ofstream((dir / "plain").string()) << "not a folder"; }
  for (int kind : {0, 1, 2}) {
    // Cleared for each kind, so that the count of one below belongs to this save alone.
    link.lines.clear();
    const AnsiString base = Path("plain/chart");
    EXPECT_EQ(SaveChartImage(nullptr, &chart, 300, 200, base, kind), AnsiString()) << kind;
    ASSERT_EQ(link.lines.size(), 1u) << kind;
    const std::string expected = "Chart image not saved: " + std::string(GetChartImageFileName(nullptr, base, kind).c_str());
    // Finding the text at position 0 makes this a prefix test; the reason that follows the file
    // name may differ by kind.
    EXPECT_EQ(link.lines[0].rfind(expected, 0), 0u) << link.lines[0];
  }
}

TEST_F(ChartImages, AnImpossibleSizeGivesAMessageLine) {
  // Zero, negative and far too large: 2000000 by 2000000 is 4 million million pixels, more than 32
  // bits can count.
  for (auto [w, h] : {std::pair{0, 200}, std::pair{300, -1}, std::pair{2000000, 2000000}}) {
    link.lines.clear();
    EXPECT_EQ(SaveChartImage(nullptr, &chart, w, h, Path("s"), 0), AnsiString());
    EXPECT_EQ(link.lines.size(), 1u);
  }
  // A missing chart also yields the empty name. The folder check after it covers the bad sizes
  // too: no partial file may remain.
  EXPECT_EQ(SaveChartImage(nullptr, nullptr, 10, 10, Path("n"), 1), AnsiString());
  EXPECT_TRUE(fs::is_empty(dir));
}

// Through a renderer's writer: the same bytes as written at once, a name
// used twice ends as the later picture, and a failed write is told at the
// finish in the very line an immediate write gives.
TEST_F(ChartImages, TheRenderersWriterWritesWhatAnImmediateWriteWrites) {
  { std::ofstream((dir / "plain").string()) << "not a folder"; }
  vRepRenderer renderer;
  // With a writer set on the renderer, SaveChartImage returns the file name without waiting to
  // learn whether the write succeeds.
  renderer.imageWriter = std::make_unique<ChartImageWriter>();
  const std::pair<int, int> sizes[] = {{300, 200}, {37, 451}, {640, 360}};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const auto [w, h] = sizes[i];
    ASSERT_EQ(SaveChartImage(nullptr, &chart, w, h, Path("now" + std::to_string(i)), 0),
              Path("now" + std::to_string(i) + ".gif"));
    ASSERT_EQ(SaveChartImage(&renderer, &chart, w, h, Path("later" + std::to_string(i)), 0),
              Path("later" + std::to_string(i) + ".gif"));
  }
  SaveChartImage(&renderer, &chart, 50, 40, Path("twice"), 0);
  // The later picture has its own size, 60 by 30, the same as "once" below. If the earlier 50 by
  // 40 one won, the bytes would differ.
  SaveChartImage(&renderer, &chart, 60, 30, Path("twice"), 0);
  SaveChartImage(nullptr, &chart, 60, 30, Path("once"), 0);
  // This write must fail, yet the name comes back; the same save without the renderer returns an
  // empty one below.
  EXPECT_EQ(SaveChartImage(&renderer, &chart, 300, 200, Path("plain/chart"), 0), Path("plain/chart.gif"));
  EXPECT_TRUE(link.lines.empty());
  // The files may be read only after this call, since until then pictures may still be waiting to
  // be written.
  const auto failures = renderer.imageWriter->Finish();
  ASSERT_EQ(failures.size(), 1u);
  // Produces the first recorded line from the writer's pair; the immediate save after it produces
  // the second, and the two must match.
  TellChartImageNotSaved(AnsiString(failures[0].first), AnsiString(failures[0].second));
  EXPECT_EQ(SaveChartImage(nullptr, &chart, 300, 200, Path("plain/chart"), 0), AnsiString());
  ASSERT_EQ(link.lines.size(), 2u);
  EXPECT_EQ(link.lines[0], link.lines[1]);
  for (size_t i = 0; i < std::size(sizes); ++i)
    EXPECT_EQ(ReadAll(dir / ("later" + std::to_string(i) + ".gif")),
              ReadAll(dir / ("now" + std::to_string(i) + ".gif")))
        << i;
  EXPECT_EQ(ReadAll(dir / "twice.gif"), ReadAll(dir / "once.gif"));
}

// While a report renders, each picture is drawn into memory a picture before
// it had and encoded in the writer's kept room: every one still comes out as
// that chart drawn alone, whatever was drawn there before.
TEST_F(ChartImages, PicturesDrawnInKeptMemoryMatchThoseDrawnAlone) {
  TwoBars twoBars;
  TChart& other = twoBars.chart;
  // The charts alternate while sizes repeat, grow and shrink. Entry 1 draws the other chart at the
  // size of entry 0, so pixels left over from the first would show, and 640 by 350 follows larger
  // pictures.
  const std::pair<int, int> sizes[] = {{640, 360}, {640, 360}, {760, 320}, {640, 360}, {760, 320}, {640, 350}, {640, 360}};
  auto chartOf = [&](size_t i) { return i % 2 ? &other : &chart; };
  for (size_t i = 0; i < std::size(sizes); ++i)
    ASSERT_FALSE(SaveChartImage(nullptr, chartOf(i), sizes[i].first, sizes[i].second, Path("alone" + std::to_string(i)), 0)
                     .IsEmpty());
  {
    // Declared before the renderer, so it outlives the renderer and its writer. Memory is kept
    // only while this object lives: some blocks are held inside the scope and none after it.
    SurfaceMemoryReuse reuse;
    vRepRenderer renderer;
    renderer.imageWriter = std::make_unique<ChartImageWriter>();
    for (size_t i = 0; i < std::size(sizes); ++i)
      ASSERT_FALSE(SaveChartImage(&renderer, chartOf(i), sizes[i].first, sizes[i].second, Path("kept" + std::to_string(i)), 0)
                       .IsEmpty());
    EXPECT_TRUE(renderer.imageWriter->Finish().empty());
    EXPECT_GT(SurfaceMemoryReuse::KeptBlocks(), 0u);
  }
  EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 0u);
  for (size_t i = 0; i < std::size(sizes); ++i)
    EXPECT_EQ(ReadAll(dir / ("kept" + std::to_string(i) + ".gif")),
              ReadAll(dir / ("alone" + std::to_string(i) + ".gif")))
        << i;
  // Both are 640 by 360 but show different charts. Were they equal, leftovers of one in the other
  // would go unnoticed.
  EXPECT_NE(ReadAll(dir / "alone0.gif"), ReadAll(dir / "alone1.gif"));
}

// Charts handed to a writer of several threads, each drawn there: the bytes
// each gives drawn at once, a name used twice ends as the later chart, and a
// chart that cannot be drawn or written is told at the finish in the line an
// immediate save gives, in the order the charts were handed over.
TEST_F(ChartImages, ChartsHandedToTheWritersThreadsComeOutAsSavedAtOnce) {
  TwoBars twoBars;
  TChart& other = twoBars.chart;
  struct Case {
    TChart* chart;
    int width, height;
    std::string name;
  };
  // Two entries must fail, "huge" by its size and "plain/chart" because its folder is a file, with
  // good ones between them to show the order of the messages. "twice" is first one chart, then the
  // other.
  const Case cases[] = {{&chart, 640, 360, "a"}, {&chart, 640, 360, "twice"}, {&chart, 10000, 10000, "huge"},
                        {&chart, 760, 320, "b"}, {&other, 640, 360, "twice"}, {&other, 300, 200, "plain/chart"},
                        {&other, 37, 451, "c"}};
  std::vector<std::string> told[2];
  // 0 stands for the immediate saves that serve as the reference, 3 for the writer's thread count.
  // Each run has its own folder, named after the number.
  for (int threads : {0, 3}) {
    const fs::path folder = dir / std::to_string(threads);
    fs::create_directories(folder);
    { std::ofstream((folder / "plain").string()) << "not a folder"; }
    link.lines.clear();
    if (threads == 0) {
      for (const Case& c : cases) SaveChartImage(nullptr, c.chart, c.width, c.height, AnsiString((folder / c.name).string()), 0);
    } else {
      SurfaceMemoryReuse reuse;
      ChartImageWriter writer(threads);
      // AddChart takes the complete file name, whereas SaveChartImage adds the extension itself.
      for (const Case& c : cases) writer.AddChart(c.chart, c.width, c.height, (folder / (c.name + ".gif")).string());
      while (writer.Busy(&chart) || writer.Busy(&other)) writer.HelpOrWait();
      // Neither chart is in use by the writer any more, but its failures are still unreported
      // until Finish hands them over.
      EXPECT_TRUE(link.lines.empty());
      for (const auto& [file, reason] : writer.Finish()) TellChartImageNotSaved(AnsiString(file), AnsiString(reason));
    }
    for (std::string line : link.lines) {
      // The folders end in "0" and "3", so every mention is cut out of the copied line; otherwise
      // equal messages would differ by path alone.
      for (size_t p; (p = line.find(folder.string())) != std::string::npos;) line.erase(p, folder.string().size());
      told[threads ? 1 : 0].push_back(line);
    }
  }
  ASSERT_EQ(told[0].size(), 2u);
  EXPECT_EQ(told[0], told[1]);
  for (const char* name : {"a.gif", "b.gif", "c.gif", "twice.gif"})
    EXPECT_EQ(ReadAll(dir / "3" / name), ReadAll(dir / "0" / name)) << name;
  // Both pictures are 640 by 360, and the first "twice" was the same chart as "a", so a difference
  // proves that the later chart won.
  EXPECT_NE(ReadAll(dir / "3" / "twice.gif"), ReadAll(dir / "3" / "a.gif"));
  EXPECT_FALSE(fs::exists(dir / "3" / "huge.gif"));
}

}  // namespace
