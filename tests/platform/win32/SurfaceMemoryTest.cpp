#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win32/Surface.h"

namespace {

// Large enough to be kept: a chart's picture.
constexpr int kWide = 640, kHigh = 360;

bool AllPixels(const Surface& s, uint32_t pixel) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) != pixel) return false;
  return true;
}

}  // namespace

TEST(SurfaceMemory, NothingIsKeptOutsideAReuse) {
  { Surface gone(kWide, kHigh); }
  EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 0u);
}

// A kept block comes back filled as asked, never with the old picture, and
// only to a surface of about its size; at most a few are kept, and all go
// back when the reuse ends.
TEST(SurfaceMemory, KeptPixelsServeTheNextSurfaceOfTheirSize) {
  {
    SurfaceMemoryReuse reuse;
    const uint8_t* oldPixels = nullptr;
    {
      Surface first(kWide, kHigh, false, 0xFFFFFFFFu);
      first.SetPixel(3, 4, 0xFF123456u);
      oldPixels = first.Data();
    }
    EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 1u);

    Surface small(100, 100);  // too small to be kept, and takes no large block
    EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 1u);
    Surface larger(kWide * 2, kHigh);
    EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 1u);

    Surface again(kWide, kHigh - 10, false, 0xFF00FF00u);
    EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 0u);
    EXPECT_EQ(again.Data(), oldPixels);
    EXPECT_TRUE(AllPixels(again, 0xFF00FF00u));

    std::vector<std::unique_ptr<Surface>> many;
    for (int i = 0; i < 6; ++i) many.push_back(std::make_unique<Surface>(kWide, kHigh));
    many.clear();
    EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 3u);

    // A surface given another's pixels keeps its own old ones aside.
    Surface moved(kWide, kHigh, false, kOpaqueBlack);
    moved = Surface(kWide, kHigh, false, 0xFFFFFFFFu);
    EXPECT_TRUE(AllPixels(moved, 0xFFFFFFFFu));
    EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 2u);
  }
  EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 0u);
}

TEST(SurfaceMemory, NestedReusesKeepUntilTheOuterEnds) {
  SurfaceMemoryReuse outer;
  {
    SurfaceMemoryReuse inner;
    Surface gone(kWide, kHigh);
  }
  EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 1u);
  Surface resized(kWide, kHigh);
  resized.Resize(kWide / 2, kHigh);  // the old pixels are set aside
  EXPECT_EQ(resized.Width(), kWide / 2);
  EXPECT_EQ(SurfaceMemoryReuse::KeptBlocks(), 1u);
}
