// The tests' fixed-metrics face: the numbers later tests pin their carets,
// columns and rows on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/TestFixedFont.h"
#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

// A negative height asks for a character height, a positive one for a cell height. The zeroed
// struct and the limit of LF_FACESIZE - 1 keep the name terminated. The caller owns the font.
HFONT FixedFont(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

SIZE Extent(HDC dc, const std::string& s) {
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, s.data(), int(s.size()), &size));
  return size;
}

}  // namespace

TEST(TestFixedFont, EveryCharacterHasTheSameAdvanceWhateverTheFontAsks) {
  GdiTestCanvas canvas(10, 10);
  struct Case { const char* face; LONG height; LONG weight; BYTE italic; };
  // The second case spells the face with odd capitals and asks for another height, bold and
  // italic; the third leaves the height at 0. The metrics must not move for either.
  for (Case c : {Case{kTestFixedFace, -11, FW_NORMAL, 0}, Case{"orvanta test FIXED", 30, FW_BOLD, 1},
                 Case{kTestFixedFace, 0, FW_HEAVY, 0}}) {
    HFONT font = FixedFont(c.face, c.height, c.weight, c.italic);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
    EXPECT_EQ(tm.tmHeight, kTestFixedHeight) << c.face << " " << c.height;
    EXPECT_EQ(tm.tmAscent, kTestFixedAscent);
    EXPECT_EQ(tm.tmAveCharWidth, kTestFixedAdvance);
    EXPECT_EQ(Extent(canvas.dc, "iW ").cx, 3 * kTestFixedAdvance);
    EXPECT_EQ(Extent(canvas.dc, "iW ").cy, kTestFixedHeight);
    // A UTF-8 character is one character, whatever its byte count.
    EXPECT_EQ(Extent(canvas.dc, "\xC3\xA9\xD0\xB0\xE2\x82\xAC").cx, 3 * kTestFixedAdvance);
    INT widths[2] = {};
    // The range includes both ends, so two Cyrillic code points fill two widths.
    ASSERT_TRUE(GetCharWidth32A(canvas.dc, 0x430, 0x431, widths));
    EXPECT_EQ(widths[0], kTestFixedAdvance);
    EXPECT_EQ(widths[1], kTestFixedAdvance);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(canvas.dc, sizeof face, face);
    // The name comes back in the spelling that was asked for, odd capitals included.
    EXPECT_STREQ(face, c.face);
    // The old font goes back in before the delete, since a font must not be deleted while a
    // context has it selected.
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  }
  // The character extra still adds its pixels after each character.
  HFONT font = FixedFont(kTestFixedFace, -11);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  SetTextCharacterExtra(canvas.dc, 2);
  // The last character gets its extra too: 4 * 2 = 8 pixels on top of the plain width.
  EXPECT_EQ(Extent(canvas.dc, "abcd").cx, 4 * (kTestFixedAdvance + 2));
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

TEST(TestFixedFont, CharactersAreBoxesInsideTheirCellsAndSpacesAreBlank) {
  GdiTestCanvas canvas(40, 20);
  HFONT font = FixedFont(kTestFixedFace, -11);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutA(canvas.dc, 0, 0, "a b", 3);
  // Each box keeps one pixel clear on either side and stands on the baseline.
  const int boxTop = 3;
  // The right and bottom edges are exclusive, so the counted area is exactly the expected product
  // and the box has to be solid.
  EXPECT_EQ(canvas.CountIn(kBlack, 1, boxTop, kTestFixedAdvance - 1, kTestFixedAscent),
            (kTestFixedAdvance - 2) * (kTestFixedAscent - boxTop));
  EXPECT_EQ(canvas.CountIn(kBlack, kTestFixedAdvance, 0, 2 * kTestFixedAdvance, 20), 0) << "the space drew";
  EXPECT_EQ(canvas.CountIn(kBlack, 2 * kTestFixedAdvance + 1, boxTop, 3 * kTestFixedAdvance - 1, kTestFixedAscent),
            (kTestFixedAdvance - 2) * (kTestFixedAscent - boxTop));
  // Two boxes account for the whole canvas, so no ink lies outside them.
  EXPECT_EQ(canvas.Count(kBlack), 2 * (kTestFixedAdvance - 2) * (kTestFixedAscent - boxTop));
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}
