// The percent-bar pictures: their names, their pixels and the steps refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/reports/PercentBars.h"
#include "app/reports/TableTemplates.h"
#include "platform/image/PixelBuffer.h"
#include "platform/vcl/Pictures.h"

namespace {

namespace fs = std::filesystem;

// The folder is not created here, so a test that needs it beforehand makes it itself.
class PercentBars : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name together keep tests running at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("orv_bars_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run could otherwise satisfy the file
    // checks.
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Reads the picture back from disk, so the checks cover the encoded GIF and not just the
  // drawing.
  static PixelBuffer Load(const fs::path& file) {
    TGIFImage gif;
    gif.LoadFromFile(AnsiString(file.string()));
    PixelBuffer pixels;
    gif.GetPixels(pixels);
    return pixels;
  }

  fs::path dir;
};

constexpr TColor kRed = 0x000000FF;  // 0x00BBGGRR
// TColor keeps red in its low byte while PackArgb takes red first, so the same red is written both
// ways.
const uint32_t kRedPixel = PackArgb(0xFF, 0, 0);
const uint32_t kWhitePixel = PackArgb(0xFF, 0xFF, 0xFF);

TEST_F(PercentBars, NamesFollowTheFamilyPattern) {
  // Width is padded to three digits and step to two, but the percentage is not padded: 50, 10, 30
  // gives p050_10_30.
  EXPECT_EQ(PercentBarFileName(50, 10, 30).str(), "p050_10_30.gif");
  EXPECT_EQ(PercentBarFileName(100, 5, 0).str(), "p100_05_0.gif");
  // The names the table templates ask for are the ones made.
  EXPECT_EQ(MakePercentBar(AnsiString("bmps/p100_05_"), 35).str(), "<img src=\"bmps/p100_05_35.gif\">");
}

TEST_F(PercentBars, FrameInTheColourAndFillToTheShare) {
  // Step 10 gives 0, 10, ... 100, both ends included, hence 11 files.
  ASSERT_EQ(BuildPercentBars(AnsiString(dir.string()), 50, 8, 10, kRed), 11);
  for (int p = 0; p <= 100; p += 10) ASSERT_TRUE(fs::exists(dir / PercentBarFileName(50, 10, p).str())) << p;

  const PixelBuffer bar = Load(dir / "p050_10_30.gif");
  ASSERT_EQ(bar.Width(), 50);
  ASSERT_EQ(bar.Height(), 8);
  // The frame: all four edges.
  for (int x = 0; x < 50; ++x) {
    EXPECT_EQ(bar.Pixel(x, 0), kRedPixel) << x;
    EXPECT_EQ(bar.Pixel(x, 7), kRedPixel) << x;
  }
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(bar.Pixel(0, y), kRedPixel) << y;
    EXPECT_EQ(bar.Pixel(49, y), kRedPixel) << y;
  }
  // trunc(50 * 0.3) = 15 columns filled, the rest white inside the frame.
  EXPECT_EQ(bar.Pixel(14, 4), kRedPixel);
  EXPECT_EQ(bar.Pixel(15, 4), kWhitePixel);
  // Column 48 is the last one inside the frame; column 49 is red at any percentage.
  EXPECT_EQ(bar.Pixel(48, 4), kWhitePixel);

  const PixelBuffer empty = Load(dir / "p050_10_0.gif");
  EXPECT_EQ(empty.Pixel(1, 4), kWhitePixel);
  const PixelBuffer full = Load(dir / "p050_10_100.gif");
  EXPECT_EQ(full.Pixel(48, 4), kRedPixel);
}

TEST_F(PercentBars, StepsThatWouldNotEndOrMakeNothingAreRefused) {
  for (int step : {0, -5, 101}) {
    std::string error;
    // The error string is new for each step, so an earlier message cannot pass for this one.
    EXPECT_EQ(BuildPercentBars(AnsiString(dir.string()), 50, 8, step, kRed, &error), -1) << step;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(WritePercentBar(AnsiString((dir / "x.gif").string()), 0, 8, 10, kRed, &error));
  EXPECT_FALSE(WritePercentBar(AnsiString((dir / "x.gif").string()), 50, 8, 101, kRed, &error));
}

TEST_F(PercentBars, AnUnwritableFolderIsReported) {
  fs::create_directories(dir);
  // A regular file used as a parent folder fails even for root, which permission bits would not
  // stop.
  std::ofstream(dir / "file") << "x";
  std::string error;
  EXPECT_EQ(BuildPercentBars(AnsiString((dir / "file" / "sub").string()), 50, 8, 10, kRed, &error), -1);
  EXPECT_FALSE(error.empty());
}

}  // namespace
