/*
 * These tests check the GDI block transfers pixel by pixel on small in-memory canvases: raster
 * operations, pattern fills, scaling, overlapping copies, colour keys, clipping and scrolling.
 * Each one paints known colours, runs a transfer and compares single pixels, counts or whole
 * snapshots with values worked out by hand. Many expectations rely on a new canvas being white, so
 * white marks the pixels a call must not touch. Brushes are selected into a context for the
 * transfer, and the old object is put back before the brush is deleted.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

// The three colours differ in their bit patterns so that the combinations can be told apart. In
// the red byte, 0xF0, 0xCC and 0x55 give 0xC0 for source AND destination, 0xFC for OR and 0x3C for
// XOR.
constexpr COLORREF kSrc = RGB(0xF0, 0x0F, 0x33);
constexpr COLORREF kDst = RGB(0xCC, 0xAA, 0x0F);
constexpr COLORREF kPat = RGB(0x55, 0xFF, 0x00);

struct RopCase {
  const char* name;
  DWORD rop;
  COLORREF expected;
};

class BlitRopTest : public ::testing::TestWithParam<RopCase> {};

TEST_P(BlitRopTest, CombinesSourcePatternAndDestination) {
  const RopCase& c = GetParam();
  GdiTestCanvas src(4, 4), dst(4, 4);
  src.Clear(kSrc);
  dst.Clear(kDst);
  HBRUSH brush = CreateSolidBrush(kPat);
  HGDIOBJ old = SelectObject(dst.dc, brush);
  // The 2x2 target sits inside the 4x4 canvas and covers x and y from 1 to 2. That leaves a border
  // on which (0, 0) and (3, 3) show any write outside the rectangle.
  ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop));
  EXPECT_EQ(dst.At(1, 1), c.expected);
  EXPECT_EQ(dst.At(2, 2), c.expected);
  EXPECT_EQ(dst.At(3, 3), kDst);
  EXPECT_EQ(dst.At(0, 0), kDst);
  // GDI does not delete a brush that is still selected into a context, so the old object goes back
  // first.
  SelectObject(dst.dc, old);
  DeleteObject(brush);
}

// Inverts the three colour bytes and masks off the top one, which a plain ~ would set and which
// the pixel values compared here have as zero. For example, Not(kDst) is RGB(0x33, 0x55, 0xF0).
constexpr COLORREF Not(COLORREF c) { return ~c & 0xFFFFFF; }

INSTANTIATE_TEST_SUITE_P(
    Rops, BlitRopTest,
    ::testing::Values(RopCase{"SRCCOPY", SRCCOPY, kSrc}, RopCase{"SRCPAINT", SRCPAINT, kSrc | kDst},
                      RopCase{"SRCAND", SRCAND, kSrc & kDst}, RopCase{"SRCINVERT", SRCINVERT, kSrc ^ kDst},
                      RopCase{"SRCERASE", SRCERASE, kSrc & Not(kDst)}, RopCase{"NOTSRCCOPY", NOTSRCCOPY, Not(kSrc)},
                      RopCase{"NOTSRCERASE", NOTSRCERASE, Not(kSrc | kDst)},
                      RopCase{"MERGECOPY", MERGECOPY, kSrc & kPat}, RopCase{"MERGEPAINT", MERGEPAINT, Not(kSrc) | kDst},
                      RopCase{"PATCOPY", PATCOPY, kPat}, RopCase{"PATINVERT", PATINVERT, kPat ^ kDst},
                      RopCase{"PATPAINT", PATPAINT, kPat | Not(kSrc) | kDst},
                      RopCase{"DSTINVERT", DSTINVERT, Not(kDst)}, RopCase{"BLACKNESS", BLACKNESS, kBlack},
                      RopCase{"WHITENESS", WHITENESS, kWhite}),
    [](const ::testing::TestParamInfo<RopCase>& info) { return std::string(info.param.name); });

TEST(Blits, PatBltInvertTwiceRestoresAndRefusesSourceRops) {
  GdiTestCanvas canvas(10, 10);
  SetPixel(canvas.dc, 3, 3, kRed);
  auto before = canvas.Snapshot();
  HBRUSH brush = CreateSolidBrush(kBlue);
  HGDIOBJ old = SelectObject(canvas.dc, brush);
  PatBlt(canvas.dc, 2, 2, 5, 5, PATINVERT);
  // White XOR blue clears the blue byte and leaves yellow. Repeating the same XOR cancels it,
  // which is why the second PatBlt brings back the snapshot, the red pixel included.
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 0));
  EXPECT_EQ(canvas.At(7, 7), kWhite);
  PatBlt(canvas.dc, 2, 2, 5, 5, PATINVERT);
  EXPECT_EQ(canvas.Snapshot(), before);
  // PatBlt has no source, so an operation that needs one must be refused.
  EXPECT_FALSE(PatBlt(canvas.dc, 0, 0, 5, 5, SRCCOPY));
  SelectObject(canvas.dc, old);
  DeleteObject(brush);
}

TEST(Blits, PatternPixelsOfAChequer) {
  // A 2x2 source pattern blitted onto a 2x2 destination pattern.
  GdiTestCanvas src(2, 2), dst(2, 2);
  SetPixel(src.dc, 0, 0, kWhite);
  SetPixel(src.dc, 1, 0, kBlack);
  SetPixel(src.dc, 0, 1, kBlack);
  SetPixel(src.dc, 1, 1, kWhite);
  dst.Clear(kRed);
  SetPixel(dst.dc, 1, 1, kBlue);
  // AND with white keeps the destination and AND with black clears it, so the chequer works as a
  // mask: red and blue survive on one diagonal, black fills the other.
  BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCAND);
  EXPECT_EQ(dst.At(0, 0), kRed);
  EXPECT_EQ(dst.At(1, 0), kBlack);
  EXPECT_EQ(dst.At(0, 1), kBlack);
  EXPECT_EQ(dst.At(1, 1), kBlue);
  // Runs on the result of the AND: red XOR white gives (0, 255, 255), and black XOR black stays
  // black.
  BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(dst.At(0, 0), RGB(0, 255, 255));
  EXPECT_EQ(dst.At(1, 0), kBlack);
}

TEST(Blits, StretchBltScalesToTheAskedSize) {
  GdiTestCanvas src(2, 2), dst(10, 10);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 0, kBlue);
  SetPixel(src.dc, 0, 1, kBlack);
  // Each source pixel becomes a block 8/2 = 4 wide and 6/2 = 3 high. Source pixel (1, 1) stays
  // white, so the ink bounds come from blue on the right and black at the bottom, with right and
  // bottom exclusive: 1 + 8 = 9 and 1 + 6 = 7.
  ASSERT_TRUE(StretchBlt(dst.dc, 1, 1, 8, 6, src.dc, 0, 0, 2, 2, SRCCOPY));
  RECT ink = dst.Ink(kWhite);
  EXPECT_EQ(ink.left, 1);
  EXPECT_EQ(ink.top, 1);
  EXPECT_EQ(ink.right, 9);
  EXPECT_EQ(ink.bottom, 7);
  EXPECT_EQ(dst.CountIn(kRed, 0, 0, 10, 10), 4 * 3);
  EXPECT_EQ(dst.CountIn(kBlue, 0, 0, 10, 10), 4 * 3);
  EXPECT_EQ(dst.CountIn(kBlack, 0, 0, 10, 10), 4 * 3);
  // Columns 4 and 5 are the two sides of the seam between the red block, 1 to 4, and the blue one,
  // 5 to 8.
  EXPECT_EQ(dst.At(4, 3), kRed);
  EXPECT_EQ(dst.At(5, 3), kBlue);
  // A negative width mirrors.
  dst.Clear(kWhite);
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 1, 0, -2, 2, SRCCOPY);  // source columns 1, 0
  EXPECT_EQ(dst.At(0, 0), kBlue);
  EXPECT_EQ(dst.At(3, 0), kRed);
  // Shrinking keeps the asked size too.
  GdiTestCanvas big(8, 8);
  big.Clear(kRed);
  dst.Clear(kWhite);
  StretchBlt(dst.dc, 0, 0, 3, 2, big.dc, 0, 0, 8, 8, SRCCOPY);
  // 3 x 2 pixels, however large the source was.
  EXPECT_EQ(dst.Count(kRed), 6);
}

TEST(Blits, OverlappingBlitWithinOneSurfaceReadsTheOldPicture) {
  GdiTestCanvas canvas(10, 1);
  for (int x = 0; x < 10; ++x) SetPixel(canvas.dc, x, 0, RGB(x, 0, 0));
  // Columns 0 to 5 move to 2 to 7, so source and target share columns 2 to 5. A plain
  // left-to-right copy would overwrite column 2 before reading it, and column 4 would end up with
  // value 0 instead of 2.
  BitBlt(canvas.dc, 2, 0, 6, 1, canvas.dc, 0, 0, SRCCOPY);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(canvas.At(x, 0), RGB(x - 2, 0, 0));
}

// Whole-row copies must read the old picture in every direction of overlap,
// and a source partly off its surface copies only what it has.
TEST(Blits, RowCopiesWithinOneSurfaceInEveryDirection) {
  struct Case {
    int dx, dy;
  } cases[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 2}, {-2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    GdiTestCanvas canvas(12, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) SetPixel(canvas.dc, x, y, RGB(x, y, 7));
    // The source covers columns 3 to 8 and rows 2 to 5. Even the largest shifts stay on the 12x8
    // canvas, for instance dx = 3 ends at column 11, so each copied pixel can be checked.
    BitBlt(canvas.dc, 3 + c.dx, 2 + c.dy, 6, 4, canvas.dc, 3, 2, SRCCOPY);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.At(3 + c.dx + x, 2 + c.dy + y), RGB(3 + x, 2 + y, 7));
  }
  GdiTestCanvas src(4, 4), dst(6, 6);
  src.Clear(kRed);
  // Target (x, y) reads source (x - 2, y + 1). Only columns 2 to 5 and rows 0 to 2 fall on the 4x4
  // source, which gives the 4 * 3 red pixels.
  BitBlt(dst.dc, 0, 0, 6, 6, src.dc, -2, 1, SRCCOPY);
  EXPECT_EQ(dst.At(1, 0), kWhite);  // left of the source
  EXPECT_EQ(dst.At(2, 0), kRed);
  EXPECT_EQ(dst.At(5, 2), kRed);
  EXPECT_EQ(dst.At(2, 3), kWhite);  // below the source
  EXPECT_EQ(dst.Count(kRed), 4 * 3);
}

TEST(Blits, PatternFillsMatchTheBrushSolidOrHatched) {
  GdiTestCanvas solid(8, 8), hatched(8, 8);
  HBRUSH red = CreateSolidBrush(kRed);
  const LOGBRUSH hatch{BS_HATCHED, kBlue, HS_CROSS};
  HBRUSH cross = CreateBrushIndirect(&hatch);
  HGDIOBJ old1 = SelectObject(solid.dc, red);
  HGDIOBJ old2 = SelectObject(hatched.dc, cross);
  // In transparent mode the gaps between hatch lines are left unpainted instead of being filled
  // with the background colour.
  SetBkMode(hatched.dc, TRANSPARENT);
  PatBlt(solid.dc, 1, 1, 5, 4, PATCOPY);
  PatBlt(hatched.dc, 0, 0, 8, 8, PATCOPY);
  EXPECT_EQ(solid.Count(kRed), 20);
  // The fill starts at column 1 and is 5 wide, so column 6 is the first one outside it.
  EXPECT_EQ(solid.At(6, 1), kWhite);
  EXPECT_GT(hatched.Count(kBlue), 0);
  EXPECT_LT(hatched.Count(kBlue), 64);  // the gaps of the hatch
  PatBlt(solid.dc, 0, 0, 2, 2, BLACKNESS);
  PatBlt(solid.dc, 6, 6, 2, 2, WHITENESS);
  EXPECT_EQ(solid.At(1, 1), kBlack);
  EXPECT_EQ(solid.At(7, 7), kWhite);
  SelectObject(solid.dc, old1);
  SelectObject(hatched.dc, old2);
  DeleteObject(red);
  DeleteObject(cross);
}

TEST(Blits, TransparentBltSkipsTheKeyColour) {
  GdiTestCanvas src(3, 1), dst(3, 1);
  src.Clear(kRed);
  SetPixel(src.dc, 1, 0, kBlack);
  dst.Clear(kBlue);
  // Red is the key, so the two red source pixels leave blue showing and only the black middle one
  // is copied.
  TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, kRed);
  EXPECT_EQ(dst.At(0, 0), kBlue);
  EXPECT_EQ(dst.At(1, 0), kBlack);
}

TEST(Blits, BlitsRespectTheClipAndBadHandles) {
  GdiTestCanvas src(10, 10), dst(10, 10);
  src.Clear(kRed);
  IntersectClipRect(dst.dc, 0, 0, 5, 5);
  BitBlt(dst.dc, 0, 0, 10, 10, src.dc, 0, 0, SRCCOPY);
  // The 10x10 blit is cut to the 5x5 clip. The white left outside it is what the reverse blit
  // further down reads from.
  EXPECT_EQ(dst.Count(kRed), 25);
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 10, 10, 0, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(0, 0, 0, 10, 10, src.dc, 0, 0, SRCCOPY));
  // Source pixels outside the source surface leave the destination alone.
  BitBlt(src.dc, 0, 0, 10, 10, dst.dc, 5, 5, SRCCOPY);
  // Pixel (4, 4) reads (9, 9), still white because of the clip. Pixel (6, 6) would read (11, 11),
  // which is off the surface, so it keeps its red.
  EXPECT_EQ(src.At(4, 4), kWhite);
  EXPECT_EQ(src.At(6, 6), kRed);
}

TEST(Blits, ScrollDCMovesPixelsAndReportsTheUncovered) {
  GdiTestCanvas canvas(10, 10);
  SetPixel(canvas.dc, 2, 2, kRed);
  RECT update;
  // Scrolling down by 3 uncovers the top three rows, reported as 0 to 3 with the bottom exclusive,
  // over the full width.
  ASSERT_TRUE(ScrollDC(canvas.dc, 0, 3, nullptr, nullptr, 0, &update));
  EXPECT_EQ(canvas.At(2, 5), kRed);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 3);
  EXPECT_EQ(update.right, 10);
}

// Without a clip rectangle the whole context takes the moved pixels, also
// where they leave the scrolled rectangle.
TEST(Blits, ScrollDCWithoutAClipPaintsTheWholeContext) {
  GdiTestCanvas canvas(10, 10);
  SetPixel(canvas.dc, 3, 2, kRed);
  SetPixel(canvas.dc, 3, 6, kBlue);
  const RECT band{0, 0, 10, 4};
  RECT update{};
  ASSERT_TRUE(ScrollDC(canvas.dc, 0, 5, &band, nullptr, 0, &update));
  EXPECT_EQ(canvas.At(3, 7), kRed);  // rows 0..3 moved to 5..8, past the band
  // The blue pixel lay below the band but inside its target, so white from row 1 replaces it.
  EXPECT_EQ(canvas.At(3, 6), kWhite);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 4);  // what the band lost
  // A clip still limits where pixels land.
  GdiTestCanvas clipped(10, 10);
  SetPixel(clipped.dc, 3, 2, kRed);
  // With the band also given as the clip, row 7 is out of bounds and the red pixel moved there is
  // dropped.
  ASSERT_TRUE(ScrollDC(clipped.dc, 0, 5, &band, &band, 0, nullptr));
  EXPECT_EQ(clipped.At(3, 7), kWhite);
}

}  // namespace
