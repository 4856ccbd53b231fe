// The VCL driver's GDI operations: what reaches the device context, and when.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/TestFixedFont.h"
#include "platform/win32/TextDraw.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

using Args = std::vector<int64_t>;

// Checks the driver from three sides: the GDI calls recorded in a GdiCallLog, the state read back
// from the device context and the driver's presets, and the pixels on a small bitmap. A test sets
// the driver's origin or active numbers, or selects tools of its own into the context, then makes
// a call and compares. The order matters at both ends: a log is opened or cleared after the setup
// it should not record, and a test's own pens and brushes are replaced by stock ones before they
// are deleted.
LOGFONTA CurrentLogFont(HDC dc) {
  LOGFONTA lf{};
  GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
  return lf;
}

// Selects a font the test owns into the driver's context, as a host would.
struct HostFont {
  HostFont(HDC dc_, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, const char* face = "Arial") : dc(dc_) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    // Copies at most 31 characters. The record was zeroed, so the last byte still ends a name that
    // fills the field.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    font = CreateFontIndirectA(&lf);
    SelectObject(dc, font);
  }
  // Only deletes. Selecting another font is left to the tests, several of which put SYSTEM_FONT
  // back as their last step.
  ~HostFont() { DeleteObject(font); }
  HDC dc;
  HFONT font;
};

}  // namespace

TEST(VCLDisplayDriver, TextOutIsShiftedByTheOriginButTextOutRectsRectangleIsNot) {
  DriverOnBitmap d(60, 40);
  d.driver.OriginX = 10;
  d.driver.OriginY = 20;
  GdiCallLog log;
  d.driver.TextOutA(5, 5, "abc", -1);
  d.driver.TextOutA(5, 5, "abcdef", 2);
  RECT r{1, 2, 30, 18};
  d.driver.TextOutRect(5, 5, "abc", &r, -1);
  const auto calls = log.Of("ExtTextOutA");
  ASSERT_EQ(calls.size(), 3u);
  const int64_t dc = d.canvas.dc;
  // The arguments are context, x, y, options and count, then the rectangle if there is one. The
  // origin turns 5,5 into 15,25, and a length of -1 means the whole text, here 3 characters.
  EXPECT_EQ(calls[0].args, (Args{dc, 15, 25, 2, 3}));
  EXPECT_EQ(calls[1].args, (Args{dc, 15, 25, 2, 2}));
  EXPECT_EQ(calls[2].args, (Args{dc, 15, 25, ETO_OPAQUE, 3, 1, 2, 30, 18}));

  // Text flags 1 (transparent) reach both the background mode and the options.
  log.Clear();
  d.driver.SetTextFlags(TRANSPARENT);
  EXPECT_EQ(GetBkMode(d.canvas.dc), TRANSPARENT);
  EXPECT_EQ(d.set.TextFlags, TRANSPARENT);
  d.driver.TextOutA(0, 0, "a");
  d.driver.TextOutRect(0, 0, "a", &r);
  // The text flag goes into the options as a number: TRANSPARENT is 1, and TextOutRect adds
  // ETO_OPAQUE, which is 2, to make 3.
  EXPECT_EQ(log.Of("ExtTextOutA")[0].args[3], 1);
  EXPECT_EQ(log.Of("ExtTextOutA")[1].args[3], 1 | ETO_OPAQUE);
  d.driver.SetTextFlags(OPAQUE);
  EXPECT_EQ(GetBkMode(d.canvas.dc), OPAQUE);
}

TEST(VCLDisplayDriver, TextOutRectFillsItsDeviceRectangle) {
  DriverOnBitmap d(40, 30);
  d.driver.OriginX = 10;
  d.driver.OriginY = 10;
  SetBkColor(d.canvas.dc, kBlue);
  RECT r{0, 0, 8, 6};
  // An empty text draws no glyphs, so only the opaque fill in the background colour is left: 8 by
  // 6 is 48 pixels.
  d.driver.TextOutRect(0, 0, "", &r);
  EXPECT_EQ(d.canvas.CountIn(kBlue, 0, 0, 8, 6), 48);
  EXPECT_EQ(d.canvas.Count(kBlue), 48) << "the rectangle was moved by the origin";
}

TEST(VCLDisplayDriver, TextRectOpaqueOrTransparent) {
  DriverOnBitmap d(40, 30);
  SetBkColor(d.canvas.dc, kRed);
  RECT r{2, 2, 20, 12};
  GdiCallLog log;
  d.driver.TextRect(r, 3, 3, zvar(""), false);
  EXPECT_EQ(GetBkMode(d.canvas.dc), OPAQUE);
  // Right and bottom are exclusive, so the fill covers 20 - 2 by 12 - 2 pixels.
  EXPECT_EQ(d.canvas.Count(kRed), 18 * 10);
  d.driver.TextRect(r, 3, 3, zvar("x"), true);
  EXPECT_EQ(GetBkMode(d.canvas.dc), TRANSPARENT) << "stays transparent afterwards";
  const auto calls = log.Of("ExtTextOutA");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args[3], ETO_OPAQUE | ETO_CLIPPED);
  // Without ETO_OPAQUE the rectangle is no longer filled, but it still clips the text.
  EXPECT_EQ(calls[1].args[3], ETO_CLIPPED);
  EXPECT_EQ(calls[1].args[4], 1);
  // A zvar without text is an empty text.
  d.driver.TextRect(r, 0, 0, zvar(), false);
  EXPECT_EQ(log.Of("ExtTextOutA").back().args[4], 0);
}

TEST(VCLDisplayDriver, TextRectClipsTheTextToItsRectangle) {
  DriverOnBitmap d(80, 20);
  HostFont host(d.canvas.dc, -11, FW_NORMAL, 0, kTestFixedFace);
  d.driver.OriginX = 4;
  // The rectangle is given in device pixels. A clip moved by the origin would end at 24 and could
  // let text into the columns from 20 on.
  RECT r{4, 0, 20, 20};
  d.driver.TextRect(r, 0, 0, zvar("a long line"), true);
  EXPECT_GT(d.canvas.CountIn(kBlack, 4, 0, 20, 20), 0);
  EXPECT_EQ(d.canvas.CountIn(kBlack, 20, 0, 80, 20), 0) << "the text ran past its rectangle";
  SelectObject(d.canvas.dc, GetStockObject(SYSTEM_FONT));
}

TEST(VCLDisplayDriver, MeasuringWithTheFixedFace) {
  DriverOnBitmap d(10, 10);
  HostFont host(d.canvas.dc, -11, FW_NORMAL, 0, kTestFixedFace);
  // Starting from -1 shows up a call that leaves the results untouched, above all where the
  // expected width is 0.
  int32_t w = -1, h = -1;
  d.driver.TextExtent(zvar("abcd"), w, h);
  EXPECT_EQ(w, 4 * kTestFixedAdvance);
  EXPECT_EQ(h, kTestFixedHeight);
  d.driver.TextExtent("abcd", w, h, 2);
  EXPECT_EQ(w, 2 * kTestFixedAdvance);
  d.driver.TextExtent(zvar(), w, h);
  EXPECT_EQ(w, 0);
  d.driver.TextExtent(static_cast<const char*>(nullptr), w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(d.driver.GetCharWidthA('m'), kTestFixedAdvance);
  GdiCallLog log;
  // As a signed char 0xE0 is -32. It has to be widened as an unsigned value, 224, or GDI would be
  // asked for a character that does not exist.
  d.driver.GetCharWidthA(char(0xE0));
  EXPECT_EQ(log.Of("GetCharWidth32A")[0].args, (Args{d.canvas.dc, 224, 224}));
  d.driver.SetTextCharacterExtra(3);
  EXPECT_EQ(d.driver.GetTextCharacterExtra(), 3);
  d.driver.TextExtent("ab", w, h);
  // The extra space is added after each character, the last one included, so two characters grow
  // by 6.
  EXPECT_EQ(w, 2 * (kTestFixedAdvance + 3));
  EXPECT_STREQ(d.driver.GetFontName().c_str(), kTestFixedFace);
}

TEST(VCLDisplayDriver, TheChangeFontFamilyRewritesFontZero) {
  DriverOnBitmap d(10, 10);
  HostFont host(d.canvas.dc, -20, FW_NORMAL, 0, "Verdana");
  vFont& f0 = *d.driver.FontPreset(0);
  // Taken after the host's font and the presets were made. Each change below replaces font 0's
  // handle, and the count at the end must be back at this number.
  const size_t fonts = GdiLiveObjectCount(OBJ_FONT);

  d.driver.ChangeFontSize(12);
  // 12 points at 96 dots an inch are 12 * 96 / 72 = 16 pixels. The minus sign is GDI's way of
  // asking for a character height instead of a cell height, and FontHeight holds the same value
  // without the sign.
  EXPECT_EQ(f0.height, -16);
  EXPECT_EQ(f0.size, 12);
  EXPECT_EQ(d.driver.FontHeight, 16);
  EXPECT_STREQ(f0.faceName.c_str(), "Verdana") << "the rest comes from the context's font";
  EXPECT_EQ(GetCurrentObject(d.canvas.dc, OBJ_FONT), f0.handle);
  EXPECT_EQ(CurrentLogFont(d.canvas.dc).lfHeight, -16);
  EXPECT_EQ(d.driver.GetFontSize(), -16) << "a LOGFONT height, not points";
  EXPECT_EQ(d.driver.ActiveFont, -1);

  // From here on the context's font is font 0 itself, and each change starts from it. The changes
  // therefore add up: bold keeps the height of -16, and italic and underline keep the bold.
  d.driver.ChangeFontBold(true);
  EXPECT_EQ(CurrentLogFont(d.canvas.dc).lfWeight, FW_BOLD);
  EXPECT_EQ(f0.style & vfsBold, vfsBold);
  EXPECT_EQ(CurrentLogFont(d.canvas.dc).lfHeight, -16);

  d.driver.ChangeFontItalic(true);
  d.driver.ChangeFontUnderline(true);
  LOGFONTA now = CurrentLogFont(d.canvas.dc);
  EXPECT_EQ(now.lfItalic, 1);
  EXPECT_EQ(now.lfUnderline, 1);
  EXPECT_EQ(now.lfWeight, FW_BOLD);
  EXPECT_EQ(f0.style, vfsBold | vfsItalic | vfsUnderline);

  d.driver.ChangeFont(zvar("Courier New"));
  EXPECT_STREQ(CurrentLogFont(d.canvas.dc).lfFaceName, "Courier New");
  EXPECT_EQ(CurrentLogFont(d.canvas.dc).lfItalic, 1);
  EXPECT_STREQ(d.driver.GetFontName().c_str(), "Courier New");
  // ChangeFont leaves font 0 active by its number, while ChangeFontSize left -1, though both
  // rewrite font 0.
  EXPECT_EQ(d.driver.ActiveFont, 0);

  d.driver.ChangeFontBold(false);
  d.driver.ChangeFontItalic(false);
  d.driver.ChangeFontUnderline(false);
  now = CurrentLogFont(d.canvas.dc);
  EXPECT_EQ(now.lfWeight, FW_NORMAL);
  EXPECT_EQ(now.lfItalic + now.lfUnderline, 0);
  EXPECT_EQ(f0.style, 0);
  // Every font that font 0 replaced went once the context let it go.
  EXPECT_EQ(GdiLiveObjectCount(OBJ_FONT), fonts);
}

TEST(VCLDisplayDriver, AChangeThatChangesNothingSelectsNothing) {
  DriverOnBitmap d(10, 10);
  HostFont host(d.canvas.dc, -13, FW_BOLD);
  // Only a marker: font 4 was never applied, so the number still being 4 afterwards shows that the
  // calls did not touch it.
  d.driver.ActiveFont = 4;
  const LOGFONTA before = d.driver.FontPreset(0)->logFont;
  GdiCallLog log;
  // The host's font is already bold and has no underline, so both requests ask for what is there.
  d.driver.ChangeFontBold(true);
  d.driver.ChangeFontUnderline(false);
  EXPECT_EQ(log.Count("SelectObject"), 0u);
  EXPECT_EQ(log.Count("CreateFontIndirectA"), 0u);
  EXPECT_EQ(d.driver.ActiveFont, 4);
  EXPECT_EQ(std::memcmp(&before, &d.driver.FontPreset(0)->logFont, sizeof before), 0) << "font 0 was left half-changed";

  // Italic off on a font that is not italic still resets the character extra.
  SetTextCharacterExtra(d.canvas.dc, 4);
  d.driver.ChangeFontItalic(false);
  EXPECT_EQ(GetTextCharacterExtra(d.canvas.dc), 0);
  EXPECT_EQ(log.Count("SelectObject"), 0u);
}

TEST(VCLDisplayDriver, WithoutACurrentFontTheFontOperationsDoNothing) {
  DriverOnBitmap d(10, 10);
  HFONT gone = CreateFontIndirectA(&d.driver.FontPreset(2)->logFont);
  SelectObject(d.canvas.dc, gone);
  DeleteObject(gone);  // still selected: its handle is dead, it has no record to read
  const vFont& f0 = *d.driver.FontPreset(0);
  const HFONT handle = f0.handle;
  SetTextColor(d.canvas.dc, kBlue);
  // Opened after the setup, so an empty log speaks only for the font operations below.
  GdiCallLog log;
  d.driver.ChangeFontSize(20);
  d.driver.ChangeFont(zvar("Arial"));
  d.driver.ChangeFontBold(true);
  d.driver.ChangeFontItalic(true);
  EXPECT_EQ(d.driver.GetFontSize(), 0);
  EXPECT_TRUE(log.Calls().empty());
  EXPECT_EQ(f0.handle, handle);
  // Still the preset's own size, not the 20 that was asked for.
  EXPECT_EQ(f0.size, 8);
  // Copying the font still takes the text colour.
  vFont copy;
  d.driver.CopyFontTo(copy);
  EXPECT_EQ(copy.ink, TColor(kBlue));
  EXPECT_STREQ(copy.faceName.c_str(), "Tahoma");
}

TEST(VCLDisplayDriver, ApplyFontSelectsOnlyWhenNeeded) {
  DriverOnBitmap d(10, 10);
  d.driver.ApplyFont(3);
  // Set after font 3 was applied, so a second ApplyFont that touched the background would wipe out
  // the red.
  SetBkColor(d.canvas.dc, kRed);
  GdiCallLog log;
  d.driver.ApplyFont(3);  // already selected: colours only
  EXPECT_EQ(log.Count("SelectObject"), 0u);
  EXPECT_EQ(log.Count("SetTextColor"), 1u);
  EXPECT_EQ(log.Count("SetBkColor"), 0u) << "paper none leaves the background alone";
  EXPECT_EQ(GetTextColor(d.canvas.dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(d.canvas.dc), kRed);
  EXPECT_EQ(d.driver.ActiveFont, 3);

  vFont own;
  own.size = 12;
  own.ink = clGreen;
  own.paper = clYellow;
  own = vFont(own);  // rebuilt with the height that size 12 gives
  log.Clear();
  d.driver.ApplyFont(own);
  d.driver.ApplyFont(own);
  EXPECT_EQ(log.Count("SelectObject"), 1u);
  EXPECT_EQ(d.driver.FontHeight, 16);
  EXPECT_EQ(GetBkColor(d.canvas.dc), COLORREF(clYellow));
  EXPECT_EQ(GetTextColor(d.canvas.dc), COLORREF(clGreen));
  // A font handed over as an object has no preset number, so ActiveFont becomes -1.
  EXPECT_EQ(d.driver.ActiveFont, -1);
  // Ink and paper changes: the ink forgets the active font, the paper does not.
  d.driver.ApplyFont(5);
  d.driver.ChangeFontPaper(kBlue);
  EXPECT_EQ(d.driver.ActiveFont, 5);
  d.driver.ChangeFontInk(kRed);
  EXPECT_EQ(d.driver.ActiveFont, -1);
  EXPECT_EQ(GetTextColor(d.canvas.dc), kRed);
  EXPECT_EQ(GetBkColor(d.canvas.dc), kBlue);
  SelectObject(d.canvas.dc, GetStockObject(SYSTEM_FONT));
}

TEST(VCLDisplayDriver, ApplyingPensAndBrushesByObject) {
  DriverOnBitmap d(10, 10);
  vPen pen;
  vBrush brush;
  // Gives both active numbers a value other than -1, so the checks below can see them being reset.
  d.driver.ApplyPen(2);
  d.driver.ApplyBrush(2);
  GdiCallLog log;
  d.driver.ApplyPen(pen);
  d.driver.ApplyPen(pen);
  d.driver.ApplyBrush(brush);
  d.driver.ApplyBrush(brush);
  // One for the pen and one for the brush: applying the same object a second time selects nothing.
  EXPECT_EQ(log.Count("SelectObject"), 2u);
  EXPECT_EQ(d.driver.ActivePen, -1);
  EXPECT_EQ(d.driver.ActiveBrush, -1);
  // The pen and the brush are destroyed before the bitmap's context, and GDI does not delete one
  // that is still selected, so stock objects take their place first.
  SelectObject(d.canvas.dc, GetStockObject(BLACK_PEN));
  SelectObject(d.canvas.dc, GetStockObject(WHITE_BRUSH));
}

TEST(VCLDisplayDriver, FillRectUsesTheActiveBrushElseTheContexts) {
  DriverOnBitmap d(20, 10);
  d.driver.OriginX = 2;
  HBRUSH red = CreateSolidBrush(kRed);
  // Selected directly into the context, without the driver, so no brush number is active and
  // FillRect has to fall back on the context's brush.
  SelectObject(d.canvas.dc, red);
  d.driver.FillRect(0, 0, 4, 4);  // no active brush: the context's red one
  EXPECT_EQ(d.canvas.CountIn(kRed, 2, 0, 6, 4), 16);
  EXPECT_EQ(d.canvas.Count(kRed), 16);
  // Set by hand without selecting anything, so the context still holds the red brush. Navy pixels
  // below prove that the number decides.
  d.driver.ActiveBrush = 6;  // known as selected: used by number
  d.driver.FillRect(10, 0, 12, 2);
  EXPECT_EQ(d.canvas.CountIn(kNavy, 12, 0, 14, 2), 4);
  d.driver.InvertRect(vRect<int>(0, 0, 1, 1));
  d.driver.InvertRect(1, 0, 2, 1);
  // Inverting red, 255,0,0, gives 0,255,255. Both forms of InvertRect add the origin, so columns 0
  // and 1 land at 2 and 3.
  EXPECT_EQ(d.At(2, 0), RGB(0, 255, 255));
  EXPECT_EQ(d.At(3, 0), RGB(0, 255, 255));
  // GDI does not delete a brush that is still selected, so the red one has to leave the context
  // first.
  SelectObject(d.canvas.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(VCLDisplayDriver, LinesMoveByTheOriginAndRememberThePreviousPosition) {
  DriverOnBitmap d(20, 20);
  d.driver.OriginX = 5;
  d.driver.OriginY = 5;
  // Gives the context a known position. PrevPos must report it as it is, in device pixels and
  // without the origin.
  MoveToEx(d.canvas.dc, 3, 4, nullptr);
  d.driver.ApplyPen(3);
  d.driver.Line(0, 0, 10, 0);
  EXPECT_EQ(d.driver.PrevPos.x, 3);
  EXPECT_EQ(d.driver.PrevPos.y, 4);
  // The origin moves the line to run from 5,5 towards 15,5, which paints columns 5 to 14.
  EXPECT_EQ(d.canvas.CountIn(kBlack, 5, 5, 15, 6), 10);
  EXPECT_EQ(d.At(15, 5), kWhite) << "the end point is left out";
  EXPECT_EQ(d.canvas.Count(kBlack), 10);
}

TEST(VCLDisplayDriver, SetCanvasTakesTheContextsToolsIntoPresetZero) {
  GdiTestCanvas canvas(10, 10);
  CANVASCOMMONSET set;
  VCLDisplayDriver driver;
  driver.CanvasSet = &set;
  HPEN pen = CreatePen(PS_DOT, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  LOGFONTA lf{};
  lf.lfHeight = -15;
  lf.lfItalic = 1;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  SelectObject(canvas.dc, pen);
  SelectObject(canvas.dc, brush);
  SelectObject(canvas.dc, font);
  SetTextColor(canvas.dc, kRed);
  const HPEN pen0Handle = driver.PenPreset(0)->handle;

  // The tools were selected into the context before this call, because SetCanvas reads them from
  // there. That is why the canvas, the set and the driver are put together by hand here.
  driver.SetCanvas(canvas.dc);
  EXPECT_EQ(set.DC, canvas.dc);
  const vPen& pen0 = *driver.PenPreset(0);
  EXPECT_EQ(pen0.color, TColor(kRed));
  EXPECT_EQ(pen0.style, int(PS_DOT));
  EXPECT_EQ(pen0.handle, pen0Handle) << "pen 0 only describes the context's pen";
  const vBrush& brush0 = *driver.BrushPreset(0);
  EXPECT_EQ(brush0.color, TColor(kBlue));
  LOGBRUSH made{};
  // Asks GDI about the handle itself, since the preset's colour field alone would not show that
  // the brush object was remade.
  GetObjectA(brush0.handle, sizeof made, &made);
  EXPECT_EQ(made.lbColor, kBlue) << "brush 0 draws with its new colour at once";
  const vFont& font0 = *driver.FontPreset(0);
  EXPECT_STREQ(font0.faceName.c_str(), "Arial");
  EXPECT_EQ(font0.height, -15);
  EXPECT_EQ(font0.style, vfsItalic);
  EXPECT_EQ(font0.ink, TColor(kRed));

  // BeforePaint keeps what the context held and selects it back.
  OLDCANVASSTATE state;
  // The flag picks the direction: false stores the context's tools in state, true selects them
  // back. State must be filled by a call with false before it is used with true.
  driver.BeforePaint(state, false);
  EXPECT_EQ(state.pen, pen);
  EXPECT_EQ(state.font, font);
  driver.ApplyPen(4);
  driver.ApplyBrush(6);
  driver.ApplyFont(2);
  driver.BeforePaint(state, true);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), font);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BITMAP), canvas.bitmap);

  // Detaches the driver from the context. The tools restored above stay selected there.
  driver.SetCanvas(0);
  EXPECT_EQ(set.DC, 0u);
  driver.BeforePaint(state, true);  // no context: nothing to restore
  // BeforePaint put the test's own tools back into the context, so stock ones must replace them
  // before they can be deleted.
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(font);
}

TEST(VCLDisplayDriver, TheBrushBehindTextTakesTheBackgroundColour) {
  DriverOnBitmap d(10, 10);
  SetBkColor(d.canvas.dc, kRed);
  d.driver.ApplyBrush(10);  // hollow
  d.driver.SetBrushColorAsFontPaper();
  const vBrush& brush0 = *d.driver.BrushPreset(0);
  // Two sources are combined in brush 0: the colour comes from the context's background and the
  // style from the brush that was active.
  EXPECT_EQ(brush0.color, TColor(kRed));
  EXPECT_EQ(brush0.style, int(BS_HOLLOW)) << "the active brush's style is kept";
  EXPECT_EQ(d.driver.ActiveBrush, 0);
  EXPECT_EQ(GetCurrentObject(d.canvas.dc, OBJ_BRUSH), brush0.handle);

  d.driver.ActiveBrush = -1;  // unknown: the context's brush gives the style
  // The stock brush gives only its solid style. Its white is not used, as the fill below comes out
  // blue on all 10 by 10 pixels.
  SelectObject(d.canvas.dc, GetStockObject(WHITE_BRUSH));
  SetBkColor(d.canvas.dc, kBlue);
  d.driver.SetBrushColorAsFontPaper();
  EXPECT_EQ(brush0.style, int(BS_SOLID));
  d.driver.FillRect(0, 0, 10, 10);
  EXPECT_EQ(d.canvas.Count(kBlue), 100);
}

TEST(VCLDisplayDriver, DrawTextDoesNotClip) {
  DriverOnBitmap d(60, 30);
  HostFont host(d.canvas.dc, -11, FW_NORMAL, 0, kTestFixedFace);
  SetBkMode(d.canvas.dc, TRANSPARENT);
  RECT r{0, 0, 10, 10};
  char text[] = "wide";
  GdiCallLog log;
  d.driver.DrawTextA(r, text);
  // The count of -1 makes GDI read up to the terminating zero, and DT_NOCLIP lets the text run on
  // past the rectangle.
  EXPECT_EQ(log.Of("DrawTextExA")[0].args, (Args{d.canvas.dc, -1, DT_NOCLIP}));
  // Looks only at the columns from 10 on, to the right of the rectangle, where ink can appear only
  // if the text was not clipped.
  EXPECT_GT(d.canvas.CountIn(kBlack, 10, 0, 60, 30), 0);
  SelectObject(d.canvas.dc, GetStockObject(SYSTEM_FONT));
}
