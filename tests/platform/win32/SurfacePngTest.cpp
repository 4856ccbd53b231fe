/*
 * Writes surfaces to PNG files and reads them back with cairo, so the check does not lean on the
 * project's own decoding. The PNG tests share one path: build a small surface, mark telling
 * pixels, save to the temp directory, compare, delete the file. The other tests stay in memory and
 * pin how a surface resizes, refuses sizes and fills runs of pixels.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/Surface.h"

namespace {

std::string TempPng(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("orvt_surface_") + name + ".png")).string();
}

TEST(SurfacePng, SavedFileHasExactlyTheSizeAndPixels) {
  Surface surface(37, 21);
  surface.Fill(ColorToPixel(RGB(255, 255, 255)));
  surface.SetPixel(0, 0, ColorToPixel(RGB(255, 0, 0)));
  // (36, 20) is the last pixel of a 37 x 21 surface; together with (0, 0) it exposes a cropped,
  // shifted or flipped image.
  surface.SetPixel(36, 20, ColorToPixel(RGB(0, 0, 255)));
  std::string path = TempPng("size");
  std::string error;
  ASSERT_TRUE(SaveSurfaceToPng(surface, path, &error)) << error;

  cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 37);
  EXPECT_EQ(cairo_image_surface_get_height(back), 21);
  const auto* data = cairo_image_surface_get_data(back);
  int stride = cairo_image_surface_get_stride(back);
  // Rows are reached through the stride, which cairo may make larger than width * 4. The mask
  // drops the top byte, because cairo leaves it undefined in images without alpha.
  auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF; };
  EXPECT_EQ(pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(36, 20), 0x0000FFu);
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
  cairo_surface_destroy(back);
  std::filesystem::remove(path);
}

TEST(SurfacePng, BottomUpSurfaceSavesTopRowFirst) {
  Surface surface(2, 2, true);
  surface.Fill(ColorToPixel(RGB(0, 0, 0)));
  // Row 0 means the top row whatever the storage order. Writing the rows in plain memory order
  // would put this green pixel in the last row of the file.
  surface.SetPixel(0, 0, ColorToPixel(RGB(0, 255, 0)));
  std::string path = TempPng("bottomup");
  ASSERT_TRUE(SaveSurfaceToPng(surface, path));
  cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
  const auto* data = cairo_image_surface_get_data(back);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(data) & 0xFFFFFF, 0x00FF00u);
  cairo_surface_destroy(back);
  std::filesystem::remove(path);
}

TEST(SurfacePng, EmptySurfaceAndBadPathAreReported) {
  std::string error;
  EXPECT_FALSE(SaveSurfaceToPng(Surface(0, 5), TempPng("empty"), &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(SaveSurfaceToPng(Surface(3, 3), "/nonexistent-dir/x/y.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/x/y.png"), std::string::npos);
}

TEST(SurfaceTest, ResizeKeepsTheOverlap) {
  Surface s(3, 3);
  s.SetPixel(1, 1, 0xFF123456u);
  s.Resize(5, 2);
  EXPECT_EQ(s.Width(), 5);
  EXPECT_EQ(s.Pixel(1, 1), 0xFF123456u);
  // Column 4 is new after the resize and comes up opaque black, whereas a read outside the
  // surface, as at (9, 9), gives 0 with no alpha.
  EXPECT_EQ(s.Pixel(4, 1), 0xFF000000u);
  EXPECT_EQ(s.Pixel(9, 9), 0u);
  Surface bad(-4, 7);
  EXPECT_TRUE(bad.Empty());
  EXPECT_EQ(bad.Data(), nullptr);
  Surface huge(1 << 20, 1 << 20);  // beyond any screen: refused, not allocated
  EXPECT_TRUE(huge.Empty());
}

TEST(SurfaceTest, FillPixelsSetsExactlyTheGivenRun) {
  // Lengths around the seed and the pieces copied onward, in a colour whose
  // bytes differ and in one whose bytes are all alike.
  for (uint32_t pixel : {0xFF102030u, 0xFFFFFFFFu, 0u})
    for (ptrdiff_t n : {0, 1, 15, 16, 17, 31, 33, 4095, 4096, 4097, 8193, 70001}) {
      // One guard element stands on each side of the run, so a fill that starts early or runs long
      // changes 0xAB00CDEF.
      std::vector<uint32_t> row(size_t(n) + 2, 0xAB00CDEFu);
      FillPixels(row.data() + 1, n, pixel);
      EXPECT_EQ(row.front(), 0xAB00CDEFu) << n;
      EXPECT_EQ(row.back(), 0xAB00CDEFu) << n;
      for (ptrdiff_t i = 1; i <= n; ++i) ASSERT_EQ(row[size_t(i)], pixel) << n << " at " << i;
    }
  uint32_t untouched = 7;
  // A negative count must write nothing.
  FillPixels(&untouched, -3, 1);
  EXPECT_EQ(untouched, 7u);
  Surface s(70, 3);
  EXPECT_EQ(s.Pixel(69, 2), 0xFF000000u);
  s.Fill(0xFF00FF00u);
  EXPECT_EQ(s.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(s.Pixel(69, 2), 0xFF00FF00u);
}

}  // namespace
