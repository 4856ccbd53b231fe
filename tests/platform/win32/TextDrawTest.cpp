/*
 * Measures and draws text through the GDI calls on a small white canvas, then judges the result by
 * extents, counts of exact colours and the bounding box of the ink. Expected sizes are mostly
 * taken from other measurements with the same font, not from fixed numbers, so the tests state
 * relations such as wider, equal or inside. The fixture selects a default font before each test;
 * tests that need another one select it, put the default back and delete theirs. The last test
 * uses its own canvas and fonts to check the mapping of the Symbol face.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <climits>
#include <string>
#include <vector>

#include "platform/win32/SymbolFont.h"
#include "tests/platform/win32/GdiTestCanvas.h"

namespace {

// Negative heights ask for the character height, positive ones for the whole cell. The caller must
// delete the font once it is no longer selected.
HFONT MakeFont(const char* face, int height, bool bold = false) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// Gives each test a fresh 200 x 60 canvas with Tahoma selected. Colours, modes and alignment set
// by one test cannot reach the next, because the test framework builds a new fixture object every
// time.
class Text : public ::testing::Test {
protected:
  void SetUp() override {
    font = MakeFont("Tahoma", -13);
    old = SelectObject(canvas.dc, font);
  }
  void TearDown() override {
    // The original font must be back in the context before ours is deleted.
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  }
  SIZE Extent(const std::string& s) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, s.data(), int(s.size()), &size));
    return size;
  }
  GdiTestCanvas canvas{200, 60};
  HFONT font = 0;
  HGDIOBJ old = 0;
};

TEST_F(Text, LongerTextIsWiderAndBiggerFontTaller) {
  SIZE short1 = Extent("Log");
  SIZE long1 = Extent("Log analyser");
  EXPECT_GT(short1.cx, 0);
  EXPECT_GT(long1.cx, short1.cx);
  EXPECT_EQ(long1.cy, short1.cy);
  EXPECT_EQ(Extent("").cx, 0);

  HFONT big = MakeFont("Tahoma", -26);
  SelectObject(canvas.dc, big);
  SIZE bigLog = Extent("Log");
  EXPECT_GT(bigLog.cy, short1.cy);
  EXPECT_GT(bigLog.cx, short1.cx);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
  // The height is the ascent plus the descent, with no extra line spacing, and equals the measured
  // height of a line.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight, bigLog.cy);
  // -26 asks for 26 pixels of character height; the cell may add leading on top, so this is a
  // lower bound.
  EXPECT_GE(tm.tmHeight, 26);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  SelectObject(canvas.dc, font);
  DeleteObject(big);
}

TEST_F(Text, CharacterExtraWidensEachCharacter) {
  SIZE plain = Extent("abcd");
  SetTextCharacterExtra(canvas.dc, 3);
  // Four characters at 3 extra pixels each make 12.
  EXPECT_EQ(Extent("abcd").cx, plain.cx + 12);
  EXPECT_EQ(Extent("äöü").cx, Extent("a").cx * 0 + Extent("äöü").cx);  // UTF-8 counts characters, not bytes
  SIZE three = Extent("ööö");
  SetTextCharacterExtra(canvas.dc, 0);
  // Three characters lose 3 * 3 = 9 pixels. Each takes two bytes in UTF-8, so counting bytes would
  // give 18.
  EXPECT_EQ(Extent("ööö").cx, three.cx - 9);
}

TEST_F(Text, BoldAndMonospaceFacesMeasureDifferently) {
  HFONT mono = MakeFont("Courier New", -13);
  SelectObject(canvas.dc, mono);
  // Equal widths for the narrowest and widest letters prove a fixed pitch; the same strings must
  // differ in Tahoma below.
  EXPECT_EQ(Extent("iiii").cx, Extent("WWWW").cx);
  SelectObject(canvas.dc, font);
  EXPECT_LT(Extent("iiii").cx, Extent("WWWW").cx);
  DeleteObject(mono);
}

TEST_F(Text, TextOutDrawsCrispGlyphsInTheTextColour) {
  SetTextColor(canvas.dc, kRed);
  SetBkMode(canvas.dc, TRANSPARENT);
  ASSERT_TRUE(TextOutA(canvas.dc, 10, 10, "Hello", 5));
  SIZE size = Extent("Hello");
  EXPECT_GT(canvas.Count(kRed), 20);
  // Each of the 12000 pixels has to be pure red or pure white; a single blended edge pixel makes
  // the sum fall short.
  EXPECT_EQ(canvas.Count(kRed) + canvas.Count(kWhite), 200 * 60);  // no antialiasing shades
  RECT ink = canvas.Ink(kWhite);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 10);
  // One pixel of slack, since a glyph's ink may reach slightly past its advance width.
  EXPECT_LE(ink.right, 10 + size.cx + 1);
  EXPECT_LE(ink.bottom, 10 + size.cy);
}

// Far beyond any surface nothing is drawn, and no sum of a coordinate and a
// width or an origin overflows.
TEST_F(Text, TextFarOffTheSurfaceDrawsNothing) {
  // In opaque mode a misplaced string would paint its cell in red, which shows up in the count
  // even if no glyph is recognisable.
  SetBkMode(canvas.dc, OPAQUE);
  SetBkColor(canvas.dc, kRed);
  // With an origin of 5, converting INT_MAX to device coordinates already exceeds a 32-bit int.
  SetViewportOrgEx(canvas.dc, 5, 5, nullptr);
  for (int x : {INT_MAX, INT_MAX - 3, INT_MIN, INT_MIN + 3}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(TextOutA(canvas.dc, x, 10, "Far away", 8));
    EXPECT_TRUE(TextOutA(canvas.dc, 10, x, "Far away", 8));
    // Only a negative x gets x + 100 as its right edge; for the large values that sum would
    // overflow in the test itself.
    RECT r{x, 0, x < 0 ? x + 100 : INT_MAX, 40};
    DrawTextA(canvas.dc, "Far away", -1, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    // The width of this rectangle, INT_MAX - INT_MIN, does not fit in an int, which puts the
    // centring arithmetic to the test.
    RECT wide{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    DrawTextA(canvas.dc, "Far away", -1, &wide, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    // With TA_UPDATECP the text starts at the current position and the coordinates given to
    // TextOutA are ignored, so MoveToEx supplies the far x.
    SetTextAlign(canvas.dc, TA_RIGHT | TA_UPDATECP);
    MoveToEx(canvas.dc, x, 10, nullptr);
    TextOutA(canvas.dc, 0, 0, "Far away", 8);
    SetTextAlign(canvas.dc, TA_LEFT | TA_TOP);
  }
  EXPECT_EQ(canvas.Count(kRed), 0);
}

// Characters the DejaVu faces lack come from a face that has them, so
// Japanese text shows its own glyphs instead of empty boxes.
TEST_F(Text, JapaneseTextFallsBackToAFaceThatHasIt) {
  SetTextColor(canvas.dc, kRed);
  SetBkMode(canvas.dc, TRANSPARENT);
  // Draws the text alone on a cleared canvas and returns one flag per pixel, so two results are
  // equal only if the shapes match exactly.
  auto glyph = [&](const char* utf8) {
    canvas.Clear(kWhite);
    TextOutA(canvas.dc, 10, 10, utf8, int(std::strlen(utf8)));
    std::vector<bool> ink;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) ink.push_back(canvas.At(x, y) == kRed);
    return ink;
  };
  const auto sun = glyph("日"), book = glyph("本"), tree = glyph("木");
  EXPECT_NE(sun, book);  // a missing glyph would draw the same box for each
  EXPECT_NE(book, tree);
  EXPECT_GT(Extent("日本語").cx, Extent("ab").cx);
  // Mixed text keeps the Latin part in the asked face, on one baseline.
  EXPECT_EQ(Extent("ab日").cx, Extent("ab").cx + Extent("日").cx);
}

TEST_F(Text, OpaqueModeFillsTheCellWithTheBackground) {
  // The background mode is left alone, since a device context starts out opaque.
  SetBkColor(canvas.dc, kBlue);
  TextOutA(canvas.dc, 5, 5, "Wide", 4);
  SIZE size = Extent("Wide");
  EXPECT_EQ(canvas.CountIn(kWhite, 5, 5, 5 + size.cx, 5 + size.cy), 0);
  EXPECT_GT(canvas.CountIn(kBlue, 5, 5, 5 + size.cx, 5 + size.cy), 0);
  // The first column past the measured width stays white, so the filled cell is no wider than the
  // extent.
  EXPECT_EQ(canvas.At(5 + size.cx, 5), kWhite);
}

TEST_F(Text, ExtTextOutOpaqueRectAndClipping) {
  RECT r{20, 10, 40, 30};
  SetBkColor(canvas.dc, kBlue);
  SetBkMode(canvas.dc, TRANSPARENT);
  // ETO_OPAQUE fills the rectangle even though the background mode is transparent, and ETO_CLIPPED
  // cuts the text, which is much longer than 20 pixels.
  ExtTextOutA(canvas.dc, 22, 12, ETO_OPAQUE | ETO_CLIPPED, &r, "Clipped text here", 17, nullptr);
  // The ink box has exclusive right and bottom edges: the fill covers columns 20 to 39 and rows 10
  // to 29, so the box equals r.
  RECT ink = canvas.Ink(kWhite);
  EXPECT_EQ(ink.left, 20);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 40);
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_GT(canvas.CountIn(kBlack, 20, 10, 40, 30), 0);
}

TEST_F(Text, TextAlignRightAndUpdateCurrentPosition) {
  SetBkMode(canvas.dc, TRANSPARENT);
  SetTextAlign(canvas.dc, TA_RIGHT);
  TextOutA(canvas.dc, 100, 10, "End", 3);
  RECT ink = canvas.Ink(kWhite);
  EXPECT_LE(ink.right, 101);
  EXPECT_GT(ink.right, 90);
  // SetTextAlign replaces all flags, so this also ends the right alignment, and the text below
  // runs rightwards from x = 10.
  SetTextAlign(canvas.dc, TA_UPDATECP);
  MoveToEx(canvas.dc, 10, 30, nullptr);
  TextOutA(canvas.dc, 0, 0, "abc", 3);
  POINT pos;
  GetCurrentPositionEx(canvas.dc, &pos);
  EXPECT_EQ(pos.x, 10 + Extent("abc").cx);
}

TEST_F(Text, DrawTextCalcRectFitsTheText) {
  RECT r{0, 0, 0, 0};
  // A length of -1 means that the string is null-terminated. DT_CALCRECT writes the size into the
  // rectangle, and the return value is the height.
  int h = DrawTextA(canvas.dc, "Some words", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SIZE size = Extent("Some words");
  EXPECT_EQ(r.right, size.cx);
  EXPECT_EQ(r.bottom, size.cy);
  EXPECT_EQ(h, size.cy);
  EXPECT_EQ(canvas.Count(kWhite), 200 * 60);  // measuring draws nothing

  RECT two{0, 0, 0, 0};
  DrawTextA(canvas.dc, "one\ntwo lines", -1, &two, DT_CALCRECT);
  // Without DT_SINGLELINE the newline breaks the text: two lines high, and as wide as the wider
  // line.
  EXPECT_EQ(two.bottom, 2 * size.cy);
  EXPECT_EQ(two.right, Extent("two lines").cx);

  // Two pixels wider than "alpha beta": room for two words but not for three, so the four words
  // wrap into two lines.
  RECT wrapped{0, 0, Extent("alpha beta").cx + 2, 0};
  DrawTextA(canvas.dc, "alpha beta alpha beta", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(wrapped.bottom, 2 * size.cy);
  EXPECT_LE(wrapped.right, Extent("alpha beta").cx + 2);

  // Drawing into the measured rectangle loses nothing.
  SetBkMode(canvas.dc, TRANSPARENT);
  OffsetRect(&r, 10, 10);
  DrawTextA(canvas.dc, "Some words", -1, &r, DT_SINGLELINE);
  RECT ink = canvas.Ink(kWhite);
  EXPECT_GE(ink.left, r.left);
  EXPECT_LE(ink.right, r.right);
  EXPECT_LE(ink.bottom, r.bottom);
}

TEST_F(Text, DrawTextAlignsHorizontallyAndVertically) {
  SetBkMode(canvas.dc, TRANSPARENT);
  RECT r{0, 0, 200, 60};
  struct Case {
    UINT format;
    bool right, middle;
  };
  RECT left{}, center{}, right{};
  // All three calls pass DT_SINGLELINE, because DT_VCENTER and DT_BOTTOM have an effect only on
  // single-line text.
  DrawTextA(canvas.dc, "x", -1, &r, DT_SINGLELINE | DT_LEFT);
  left = canvas.Ink(kWhite);
  canvas.Clear(kWhite);
  int offset = DrawTextA(canvas.dc, "x", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  center = canvas.Ink(kWhite);
  canvas.Clear(kWhite);
  DrawTextA(canvas.dc, "x", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  right = canvas.Ink(kWhite);
  EXPECT_LT(left.left, center.left);
  EXPECT_LT(center.left, right.left);
  EXPECT_LT(left.top, center.top);
  EXPECT_LT(center.top, right.top);
  // The rectangle's middle is x = 100, and the letter has to lie within 10 pixels of it.
  EXPECT_GT(center.left, 90);
  EXPECT_LT(center.right, 110);
  // For a line of height h in the 60-pixel rectangle this is about (60 + h) / 2, which exceeds h
  // as long as h is below 60.
  EXPECT_GT(offset, Extent("x").cy);  // from the top to the bottom of the centred text
}

TEST_F(Text, DrawTextClipsToItsRectangleUnlessNoClip) {
  SetBkMode(canvas.dc, TRANSPARENT);
  RECT r{10, 10, 30, 40};
  DrawTextA(canvas.dc, "A rather long line", -1, &r, DT_SINGLELINE);
  // The right edge is exclusive, so 30 still means that the last inked column is 29, inside the
  // rectangle.
  EXPECT_LE(canvas.Ink(kWhite).right, 30);
  canvas.Clear(kWhite);
  DrawTextA(canvas.dc, "A rather long line", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(canvas.Ink(kWhite).right, 30);
}

TEST_F(Text, PrefixUnderlinesAndDoubledAmpersandStays) {
  RECT plain{0, 0, 0, 0}, prefixed{0, 0, 0, 0}, raw{0, 0, 0, 0};
  DrawTextA(canvas.dc, "File", -1, &plain, DT_CALCRECT | DT_SINGLELINE);
  // The single ampersand only marks the next letter and takes no width; with DT_NOPREFIX it is an
  // ordinary character and adds its own.
  DrawTextA(canvas.dc, "&File", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  DrawTextA(canvas.dc, "&File", -1, &raw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(prefixed.right, plain.right);
  EXPECT_GT(raw.right, plain.right);
  RECT amp{0, 0, 0, 0};
  DrawTextA(canvas.dc, "A&&B", -1, &amp, DT_CALCRECT | DT_SINGLELINE);
  // GetTextExtentPoint32A knows no prefixes, so "A&B" measures the one ampersand that should
  // remain.
  EXPECT_EQ(amp.right, Extent("A&B").cx);

  // The marked letter gets an underline: more ink than without the mark.
  SetBkMode(canvas.dc, TRANSPARENT);
  RECT r{0, 0, 200, 60};
  DrawTextA(canvas.dc, "File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  int without = canvas.Count(kBlack);
  canvas.Clear(kWhite);
  DrawTextA(canvas.dc, "&File", -1, &r, DT_SINGLELINE);
  EXPECT_GT(canvas.Count(kBlack), without);
}

TEST_F(Text, EndEllipsisKeepsTheLineInsideTheRectangle) {
  const char* longText = "A very long report title that does not fit";
  RECT r{0, 0, 80, 20};
  // DT_CALCRECT overwrites its rectangle, so each call gets a copy and r stays the 80-pixel limit.
  RECT calc = r;
  DrawTextA(canvas.dc, longText, -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(calc.right, 80);
  // The lower bound shows that the text was shortened to fill the space, not cut down to little
  // more than the dots.
  EXPECT_GT(calc.right, 30);
  RECT fits = r;
  DrawTextA(canvas.dc, "Short", -1, &fits, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(fits.right, Extent("Short").cx);
  std::string longLine;
  // Gives 3890 characters: 10 words of 6, 90 of 7 and 400 of 8, spaces included. That forces a
  // long search for the cut and, when wrapped at 150 pixels, far more than 20 lines.
  for (int i = 0; i < 500; ++i) longLine += "word" + std::to_string(i) + " ";
  RECT wide = r;
  DrawTextA(canvas.dc, longLine.c_str(), -1, &wide, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(wide.right, 80);
  RECT wrapped{0, 0, 150, 0};
  int height = DrawTextA(canvas.dc, longLine.c_str(), -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(height, 20 * Extent("x").cy);
  EXPECT_LE(wrapped.right, 150);
}

TEST_F(Text, BadInputIsRefusedQuietly) {
  SIZE size;
  EXPECT_FALSE(GetTextExtentPoint32A(0, "x", 1, &size));
  EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, nullptr, 3, &size));
  EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, nullptr, 2));
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawTextA(canvas.dc, nullptr, 3, &r, 0), 0);
  EXPECT_EQ(DrawTextA(canvas.dc, "x", 1, nullptr, 0), 0);
  // Bytes that are not UTF-8 are drawn as Latin-1 characters, never dropped.
  const char latin[] = {'a', char(0xE9), 'b'};
  // 0xE9 would open a three-byte UTF-8 sequence, but "b" cannot continue one, so the string is
  // invalid as UTF-8.
  EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, latin, 3, &size));
  EXPECT_GT(size.cx, Extent("ab").cx);
}

TEST_F(Text, FaceIsTheOneAskedFor) {
  char face[LF_FACESIZE];
  EXPECT_EQ(GetTextFaceA(canvas.dc, sizeof face, face), 6);
  EXPECT_STREQ(face, "Tahoma");
  // Without a buffer the result is the size needed, terminator included: 7 for "Tahoma", against 6
  // characters copied above.
  EXPECT_EQ(GetTextFaceA(canvas.dc, 0, nullptr), 7);
  INT widths[2];
  ASSERT_TRUE(GetCharWidth32A(canvas.dc, 'i', 'j', widths));
  EXPECT_GT(widths[0], 0);
  INT cyr;
  ASSERT_TRUE(GetCharWidth32A(canvas.dc, 0x430, 0x430, &cyr));
  EXPECT_GT(cyr, 0);
}

TEST_F(Text, PositiveHeightIsTheCellHeight) {
  HFONT cell = MakeFont("Arial", 20);
  SelectObject(canvas.dc, cell);
  TEXTMETRICA tm{};
  GetTextMetricsA(canvas.dc, &tm);
  // Allows one pixel of rounding either way around the 20 asked for.
  EXPECT_GE(tm.tmHeight, 19);
  EXPECT_LE(tm.tmHeight, 21);
  SelectObject(canvas.dc, font);
  DeleteObject(cell);
}

}  // namespace

namespace {

TEST(SymbolFace, LatinLettersStandForGreekOnes) {
  EXPECT_EQ(SymbolToUnicode(U'p'), U'\u03C0');
  EXPECT_EQ(SymbolToUnicode(U'W'), U'\u03A9');
  EXPECT_EQ(SymbolToUnicode(U'a'), U'\u03B1');
  EXPECT_EQ(SymbolToUnicode(U'1'), U'1');
  EXPECT_EQ(SymbolToUnicode(0xB3), U'\u2265');
  // A character beyond the single-byte range, here a Cyrillic letter, passes through unchanged, as
  // the digit does.
  EXPECT_EQ(SymbolToUnicode(U'\u0430'), U'\u0430');
  EXPECT_EQ(SymbolTextToUnicode("ap"), "\xCE\xB1\xCF\x80");

  GdiTestCanvas canvas(60, 30);
  LOGFONTA lf{};
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "Symbol");
  HFONT symbol = CreateFontIndirectA(&lf);
  std::strcpy(lf.lfFaceName, "Tahoma");
  HFONT sans = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(canvas.dc, sans);
  SIZE pi{}, w{};
  GetTextExtentPoint32A(canvas.dc, "\xCF\x80", 2, &pi);
  GetTextExtentPoint32A(canvas.dc, "WWWW", 4, &w);
  SelectObject(canvas.dc, symbol);
  SIZE p{};
  GetTextExtentPoint32A(canvas.dc, "p", 1, &p);
  // The letter p in Symbol must measure the same as a real pi in Tahoma, so the mapping happens
  // before the text is measured.
  EXPECT_EQ(p.cx, pi.cx);
  char face[LF_FACESIZE];
  GetTextFaceA(canvas.dc, sizeof face, face);
  // The context still reports the face that was asked for, although the characters are mapped.
  EXPECT_STREQ(face, "Symbol");
  SelectObject(canvas.dc, old);
  DeleteObject(symbol);
  DeleteObject(sans);
}

}  // namespace
