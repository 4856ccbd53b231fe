/*
 * Exercises vFont, which keeps readable fields, a LOGFONT record and a GDI handle side by side.
 * Setting a field changes neither the record nor the handle: VFontToVLOGFONT fills the record from
 * the fields, and CreateHandleFromLog then builds the handle from the record. Assignment does the
 * whole chain and works the height out from the size, while FastAssign and VLOGFONTToVFont without
 * a rebuild leave the parts out of step. The tests read handles back from GDI and count live
 * objects to catch stale or leaked fonts.
 */
#include "QolnLib/display/vFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Returns what GDI itself holds for the handle, so a test sees the real font object and not
// vFont's own copy. A short or failed read fails the size check and still returns a record, zeroed
// where nothing was written.
LOGFONTA RecordOf(HFONT handle) {
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(handle, sizeof lf, &lf), int(sizeof lf));
  return lf;
}

}  // namespace

TEST(vFont, DefaultFont) {
  vFont f;
  EXPECT_STREQ(f.faceName.c_str(), "Tahoma");
  EXPECT_EQ(f.size, 8);
  // 8 points at 99 pixels per inch is 8 * 99 / 72 = 11; the minus sign asks GDI for character
  // height rather than cell height.
  EXPECT_EQ(f.height, -11);
  EXPECT_EQ(f.charset, DEFAULT_CHARSET);
  EXPECT_EQ(f.pixelsPerInch, 99);
  EXPECT_EQ(f.pitch, 0);
  EXPECT_EQ(f.style, 0);
  EXPECT_EQ(f.ink, 0);
  EXPECT_EQ(f.paper, TColor(0x80000000u));
  EXPECT_STREQ(f.logFont.lfFaceName, "Tahoma");
  EXPECT_EQ(f.logFont.lfHeight, -11);
  EXPECT_EQ(f.logFont.lfWeight, FW_NORMAL);
  EXPECT_EQ(f.logFont.lfCharSet, 1);
  EXPECT_EQ(f.logFont.lfItalic + f.logFont.lfUnderline + f.logFont.lfStrikeOut, 0);
  ASSERT_EQ(GetObjectType(f.handle), OBJ_FONT);
  LOGFONTA made = RecordOf(f.handle);
  // The comparison covers all bytes, including those of the face name after its terminator.
  EXPECT_EQ(std::memcmp(&made, &f.logFont, sizeof made), 0);
}

TEST(vFont, HeightFollowsSizeTruncatedTowardZero) {
  struct Case { int32_t size; int32_t ppi; int32_t height; };
  // 10 * 99 / 72 is 13.75 and gives -13, and 7 points is 9.625 and gives -9; rounding to nearest
  // would give -14 and -10. A negative size turns the height positive.
  for (Case c : {Case{8, 99, -11}, Case{10, 99, -13}, Case{12, 99, -16}, Case{7, 99, -9}, Case{9, 96, -12},
                 Case{0, 99, 0}, Case{-8, 99, 11}}) {
    vFont src;
    src.size = c.size;
    src.pixelsPerInch = c.ppi;
    src.height = 12345;  // never copied: the target works its height out from the size
    vFont f;
    f = src;
    EXPECT_EQ(f.height, c.height) << "size " << c.size << " ppi " << c.ppi;
    EXPECT_EQ(f.logFont.lfHeight, c.height);
    EXPECT_EQ(RecordOf(f.handle).lfHeight, c.height);
  }
  // The product is far beyond 32 bits, so the result is clamped to the end of the range that has
  // the opposite sign to the size.
  EXPECT_EQ(VFontHeightFromSize(INT32_MAX, INT32_MAX), INT32_MIN);
  EXPECT_EQ(VFontHeightFromSize(INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST(vFont, AssignmentCopiesEveryFieldIntoANewHandle) {
  vFont src;
  src.faceName = "Courier New";
  src.size = 12;
  src.charset = RUSSIAN_CHARSET;
  src.pitch = FIXED_PITCH | FF_MODERN;
  src.style = vfsBold | vfsUnderline;
  src.ink = clRed;
  src.paper = clYellow;
  // The record must be filled before the handle is built from it; otherwise src's handle would
  // still be the default Tahoma.
  VFontToVLOGFONT(&src, &src.logFont);
  src.CreateHandleFromLog();

  vFont dst;
  const HFONT before = dst.handle;
  dst = src;
  EXPECT_STREQ(dst.faceName.c_str(), "Courier New");
  EXPECT_EQ(dst.size, 12);
  // 12 * 99 / 72 is 16.5, cut to 16; src's own height is still the default -11.
  EXPECT_EQ(dst.height, -16);
  EXPECT_EQ(dst.charset, RUSSIAN_CHARSET);
  EXPECT_EQ(dst.pitch, FIXED_PITCH | FF_MODERN);
  EXPECT_EQ(dst.style, vfsBold | vfsUnderline);
  EXPECT_EQ(dst.ink, clRed);
  EXPECT_EQ(dst.paper, clYellow);
  EXPECT_NE(dst.handle, src.handle);
  // GetObjectType gives 0 for a handle that is no longer a live object.
  EXPECT_EQ(GetObjectType(before), 0u) << "the old handle was not deleted";
  LOGFONTA made = RecordOf(dst.handle);
  EXPECT_STREQ(made.lfFaceName, "Courier New");
  EXPECT_EQ(made.lfWeight, FW_BOLD);
  EXPECT_EQ(made.lfUnderline, 1);
  EXPECT_EQ(made.lfItalic, 0);
  EXPECT_EQ(made.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
}

TEST(vFont, SelfAssignmentOnlyRenewsTheHandle) {
  vFont f;
  // Recomputing from 20 points would give -27, so a height still at -11 shows that self-assignment
  // skips the field copy.
  f.size = 20;  // deliberately out of step with the height
  f.style = vfsItalic;
  const size_t live = GdiLiveObjectCount();
  const HFONT before = f.handle;
  vFont& same = f;
  f = same;
  EXPECT_EQ(f.size, 20);
  EXPECT_EQ(f.height, -11);
  EXPECT_EQ(f.style, vfsItalic);
  EXPECT_NE(f.handle, before);
  EXPECT_EQ(GetObjectType(f.handle), OBJ_FONT);
  // One handle made and one deleted: an unchanged count rules out a leak.
  EXPECT_EQ(GdiLiveObjectCount(), live);
}

TEST(vFont, LongFaceNamesAreCut) {
  vFont f;
  f.faceName = std::string(40, 'F').c_str();
  VFontToVLOGFONT(&f, &f.logFont);
  // The field holds 32 bytes and the last is the terminator, which leaves 31 for the name.
  EXPECT_EQ(std::string(f.logFont.lfFaceName), std::string(31, 'F'));

  // A cut never splits a UTF-8 character: 30 bytes plus a 2-byte letter keeps the 30.
  f.faceName = (std::string(30, 'a') + "\xC3\xA9" + "zz").c_str();
  VFontToVLOGFONT(&f, &f.logFont);
  EXPECT_EQ(std::string(f.logFont.lfFaceName), std::string(30, 'a'));

  f.faceName = "";
  VFontToVLOGFONT(&f, &f.logFont);
  EXPECT_EQ(f.logFont.lfFaceName[0], 0);
}

TEST(vFont, ReadingALogFontSetsStylesFromItsBytes) {
  struct Case { LONG weight; BYTE italic; BYTE underline; BYTE strike; uint8_t style; };
  // Bold starts at weight 700 exactly, and a nonzero byte such as 5 or 255 turns its style on.
  for (Case c : {Case{699, 0, 0, 0, 0}, Case{700, 0, 0, 0, vfsBold}, Case{900, 0, 0, 0, vfsBold},
                 Case{400, 5, 0, 0, vfsItalic}, Case{0, 0, 1, 255, vfsUnderline | vfsStrikeOut}}) {
    vFont f;
    // Starting with all four styles set shows that reading also clears those the record lacks.
    f.style = vfsBold | vfsItalic | vfsUnderline | vfsStrikeOut;
    LOGFONTA lf{};
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    lf.lfUnderline = c.underline;
    lf.lfStrikeOut = c.strike;
    VLOGFONTToVFont(&lf, &f, false);
    EXPECT_EQ(f.style, c.style) << "weight " << c.weight;
  }
}

TEST(vFont, ReadingALogFontRebuildsOnlyWhenAsked) {
  LOGFONTA lf{};
  std::strcpy(lf.lfFaceName, "Arial");
  lf.lfHeight = -20;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lf.lfWeight = FW_BOLD;

  vFont f;
  f.ink = clBlue;
  const HFONT before = f.handle;
  VLOGFONTToVFont(&lf, &f, false);
  EXPECT_STREQ(f.faceName.c_str(), "Arial");
  EXPECT_EQ(f.height, -20);
  EXPECT_EQ(f.charset, ANSI_CHARSET);
  EXPECT_EQ(f.pitch, VARIABLE_PITCH | FF_SWISS);
  EXPECT_EQ(f.size, 8);  // the point size is not worked back from the height
  EXPECT_EQ(f.pixelsPerInch, 99);
  EXPECT_EQ(f.ink, clBlue);
  EXPECT_EQ(f.handle, before);
  // Without a rebuild the font's own record is left alone too, so fields and record now disagree.
  EXPECT_STREQ(f.logFont.lfFaceName, "Tahoma");

  VLOGFONTToVFont(&lf, &f, true);
  EXPECT_NE(f.handle, before);
  EXPECT_EQ(GetObjectType(before), 0u);
  LOGFONTA made = RecordOf(f.handle);
  EXPECT_STREQ(made.lfFaceName, "Arial");
  EXPECT_EQ(made.lfHeight, -20);
  EXPECT_EQ(made.lfWeight, FW_BOLD);

  // A face that fills all 32 bytes without a terminator is read up to the field's end.
  std::memset(lf.lfFaceName, 'q', sizeof lf.lfFaceName);
  VLOGFONTToVFont(&lf, &f, false);
  EXPECT_EQ(f.faceName.Length(), 32);
}

TEST(vFont, FastAssignCopiesColoursAndLogFontOnly) {
  vFont src;
  src.ink = clGreen;
  src.paper = clWhite;
  src.faceName = "Verdana";
  src.size = 14;
  // FastAssign takes src's record as it stands, so the new face name has to be written there
  // first.
  VFontToVLOGFONT(&src, &src.logFont);

  vFont f;
  const HFONT before = f.handle;
  f.FastAssign(src);
  EXPECT_EQ(f.ink, clGreen);
  EXPECT_EQ(f.paper, clWhite);
  EXPECT_STREQ(f.logFont.lfFaceName, "Verdana");
  EXPECT_STREQ(f.faceName.c_str(), "Tahoma");
  EXPECT_EQ(f.size, 8);
  // The handle still draws Tahoma although the record says Verdana; the two differ until the
  // handle is rebuilt.
  EXPECT_EQ(f.handle, before);
  EXPECT_STREQ(RecordOf(f.handle).lfFaceName, "Tahoma");
}

TEST(vFont, DeleteHandleLeavesTheFontWithoutOne) {
  const size_t live = GdiLiveObjectCount();
  {
    vFont f;
    EXPECT_EQ(GdiLiveObjectCount(), live + 1);
    EXPECT_EQ(f.DeleteHandle(), TRUE);
    EXPECT_EQ(f.handle, 0u);
    // A second delete finds no handle and reports 0 instead of freeing anything twice.
    EXPECT_EQ(f.DeleteHandle(), 0);
    EXPECT_EQ(GdiLiveObjectCount(), live);
    // The record survives DeleteHandle, so the font can be built again from it.
    f.CreateHandleFromLog();
    EXPECT_EQ(GdiLiveObjectCount(), live + 1);
  }
  EXPECT_EQ(GdiLiveObjectCount(), live);
}

TEST(vFont, OrderedByPointSize) {
  vFont small, large;
  // Both heights are still the default -11, so the order comes from size, compared as a signed
  // number.
  small.size = -3;
  large.size = 12;
  EXPECT_TRUE(large > small);
  EXPECT_TRUE(small < large);
  EXPECT_FALSE(small > large);
  EXPECT_FALSE(small < small);
}

TEST(vFont, ConvertersIgnoreNullPointers) {
  vFont f;
  LOGFONTA lf{};
  lf.lfHeight = 77;
  VFontToVLOGFONT(nullptr, &lf);
  VFontToVLOGFONT(&f, nullptr);
  VLOGFONTToVFont(nullptr, &f, true);
  VLOGFONTToVFont(&lf, nullptr, true);
  // The marker 77 and the default -11 both survive, so none of the four calls wrote to its
  // non-null argument.
  EXPECT_EQ(lf.lfHeight, 77);
  EXPECT_EQ(f.height, -11);
}
