/*
 * Tests the life of pens, brushes and fonts as handles: creation from a record, reading the record
 * back with GetObject, deletion, and what stale or invalid handles do. Leaks show in
 * GdiLiveObjectCount, which the tests compare with a value taken earlier instead of a fixed
 * number, since other objects may be alive. Stock objects follow rules of their own: they are
 * shared and outlive DeleteObject.
 */
#include "platform/win32/GdiObjects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The record starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name keeps
// its terminator and the bytes after it are known. That allows a bytewise comparison of whole
// records.
LOGFONTA FontNamed(const char* face, LONG height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

TEST(GdiObjects, CreatedObjectsReportTheirKindAndRecord) {
  LOGPEN lp{PS_DOT, {3, 0}, RGB(1, 2, 3)};
  LOGBRUSH lb{BS_HATCHED, RGB(4, 5, 6), HS_CROSS};
  LOGFONTA lf = FontNamed("Tahoma", -11);
  HPEN pen = CreatePenIndirect(&lp);
  HBRUSH brush = CreateBrushIndirect(&lb);
  HFONT font = CreateFontIndirect(&lf);
  ASSERT_NE(pen, 0u);
  ASSERT_NE(brush, 0u);
  ASSERT_NE(font, 0u);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);

  LOGPEN gotPen{};
  // GetObject returns the number of bytes it copied.
  EXPECT_EQ(GetObject(pen, sizeof gotPen, &gotPen), int(sizeof gotPen));
  EXPECT_EQ(gotPen.lopnStyle, PS_DOT);
  EXPECT_EQ(gotPen.lopnWidth.x, 3);
  EXPECT_EQ(gotPen.lopnColor, RGB(1, 2, 3));
  LOGBRUSH gotBrush{};
  EXPECT_EQ(GetObject(brush, sizeof gotBrush, &gotBrush), int(sizeof gotBrush));
  EXPECT_EQ(gotBrush.lbStyle, BS_HATCHED);
  EXPECT_EQ(gotBrush.lbColor, RGB(4, 5, 6));
  EXPECT_EQ(gotBrush.lbHatch, ULONG_PTR(HS_CROSS));
  LOGFONTA gotFont{};
  // Five 4-byte fields, eight single bytes and a 32-byte name make 60, so this also pins the
  // layout of the record.
  EXPECT_EQ(GetObject(font, sizeof gotFont, &gotFont), 60);
  EXPECT_EQ(std::memcmp(&gotFont, &lf, sizeof lf), 0);

  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiObjects, GetObjectSizesAndPartialCopies) {
  LOGFONTA lf = FontNamed("Arial", 20);
  HFONT font = CreateFontIndirectA(&lf);
  // With a null buffer the call returns the size needed and copies nothing.
  EXPECT_EQ(GetObjectA(font, 0, nullptr), int(sizeof(LOGFONTA)));
  LONG height = 0;
  // A short buffer gets the leading bytes only, and lfHeight is the first field.
  EXPECT_EQ(GetObjectA(font, sizeof height, &height), int(sizeof height));
  EXPECT_EQ(height, 20);
  // A real buffer of size zero is different from the null one: nothing is copied and the result is
  // 0.
  EXPECT_EQ(GetObjectA(font, 0, &height), 0);
  DeleteObject(font);
}

TEST(GdiObjects, LiveCountFollowsCreationAndDeletion) {
  const size_t before = GdiLiveObjectCount();
  const size_t pensBefore = GdiLiveObjectCount(OBJ_PEN);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  EXPECT_EQ(GdiLiveObjectCount(), before + 2);
  EXPECT_EQ(GdiLiveObjectCount(OBJ_PEN), pensBefore + 1);
  DeleteObject(pen);
  DeleteObject(brush);
  EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST(GdiObjects, BadHandlesAreRejectedWithoutEffect) {
  HPEN pen = CreatePen(PS_SOLID, 2, 0);
  // Taken while the pen is alive, so one successful deletion must give live - 1 and the failed
  // ones must not lower it further.
  const size_t live = GdiLiveObjectCount();
  EXPECT_EQ(DeleteObject(pen), TRUE);
  EXPECT_EQ(GdiLiveObjectCount(), live - 1);
  // A second delete, the null handle and an id never issued all fail alike.
  EXPECT_EQ(DeleteObject(pen), FALSE);
  EXPECT_EQ(DeleteObject(0), FALSE);
  EXPECT_EQ(DeleteObject(0xFFFFFFF0u), FALSE);
  EXPECT_EQ(GdiLiveObjectCount(), live - 1);
  EXPECT_EQ(GetObjectType(pen), 0u);
  LOGPEN lp{};
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 0);
  EXPECT_EQ(GetObject(0, sizeof lp, &lp), 0);
}

TEST(GdiObjects, HandlesOfDeletedObjectsAreNotReissued) {
  HBRUSH first = CreateSolidBrush(1);
  DeleteObject(first);
  HBRUSH second = CreateSolidBrush(2);
  // If a handle were reused at once, code still holding the old one could delete or draw with an
  // object that is not its own.
  EXPECT_NE(first, second);
  // The stale handle must not reach the new brush.
  EXPECT_EQ(DeleteObject(first), FALSE);
  EXPECT_EQ(GetObjectType(second), OBJ_BRUSH);
  DeleteObject(second);
}

TEST(GdiObjects, RecordsThatCannotBeDrawnMakeNoObject) {
  const size_t live = GdiLiveObjectCount();
  struct PenCase { UINT style; bool ok; };
  // Style 7 is one past PS_INSIDEFRAME. 0x10000 has zero in its low 16 bits, so a check that
  // looked only at those would take it for PS_SOLID.
  for (PenCase c : {PenCase{PS_SOLID, true}, PenCase{PS_NULL, true}, PenCase{PS_INSIDEFRAME, true},
                    PenCase{7, false}, PenCase{0xFFFFFFFFu, false}, PenCase{0x10000u, false}}) {
    LOGPEN lp{c.style, {1, 0}, 0};
    HPEN pen = CreatePenIndirect(&lp);
    EXPECT_EQ(pen != 0, c.ok) << "pen style " << c.style;
    // For a refused style the handle is 0, which DeleteObject rejects without effect.
    DeleteObject(pen);
  }
  struct BrushCase { UINT style; ULONG_PTR hatch; bool ok; };
  // Hatch 6 is one past HS_DIAGCROSS, and BS_PATTERN comes with no bitmap to draw from.
  for (BrushCase c : {BrushCase{BS_SOLID, 0, true}, BrushCase{BS_HOLLOW, 0, true},
                      BrushCase{BS_HATCHED, HS_DIAGCROSS, true}, BrushCase{BS_HATCHED, 6, false},
                      BrushCase{BS_PATTERN, 0, false}, BrushCase{0xFFFFFFFFu, 0, false}}) {
    LOGBRUSH lb{c.style, 0, c.hatch};
    HBRUSH brush = CreateBrushIndirect(&lb);
    EXPECT_EQ(brush != 0, c.ok) << "brush style " << c.style << " hatch " << c.hatch;
    DeleteObject(brush);
  }
  EXPECT_EQ(CreatePenIndirect(nullptr), 0u);
  EXPECT_EQ(CreateBrushIndirect(nullptr), 0u);
  EXPECT_EQ(CreateFontIndirectA(nullptr), 0u);
  // Refused records must leave no half-made object in the count.
  EXPECT_EQ(GdiLiveObjectCount(), live);
}

TEST(GdiObjects, FaceNameFillingTheWholeFieldIsCut) {
  LOGFONTA lf{};
  // All 32 bytes are filled, so the name has no terminator. The stored copy must end after 31
  // characters, or strlen below would run past the field.
  std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);
  HFONT font = CreateFontIndirectA(&lf);
  LOGFONTA got{};
  GetObjectA(font, sizeof got, &got);
  EXPECT_EQ(std::strlen(got.lfFaceName), size_t(LF_FACESIZE - 1));
  DeleteObject(font);
}

TEST(GdiObjects, StockObjectsAreSharedAndSurviveDeletion) {
  const size_t live = GdiLiveObjectCount();
  struct StockCase { int index; DWORD type; };
  for (StockCase c : {StockCase{WHITE_BRUSH, OBJ_BRUSH}, StockCase{NULL_BRUSH, OBJ_BRUSH},
                      StockCase{BLACK_PEN, OBJ_PEN}, StockCase{NULL_PEN, OBJ_PEN},
                      StockCase{SYSTEM_FONT, OBJ_FONT}, StockCase{DEFAULT_GUI_FONT, OBJ_FONT}}) {
    HGDIOBJ h = GetStockObject(c.index);
    ASSERT_NE(h, 0u) << c.index;
    EXPECT_EQ(GetStockObject(c.index), h);
    EXPECT_EQ(GetObjectType(h), c.type);
    // Deleting a stock object reports success but does nothing, so callers need not know where a
    // handle came from.
    EXPECT_EQ(DeleteObject(h), TRUE);
    EXPECT_EQ(GetObjectType(h), c.type) << "stock object " << c.index << " was deleted";
  }
  EXPECT_EQ(GdiLiveObjectCount(), live);
  LOGBRUSH lb{};
  GetObject(GetStockObject(WHITE_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
  GetObject(GetStockObject(NULL_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, BS_NULL);
  // Negative, unused and far too large indexes give the null handle.
  for (int missing : {-1, 9, 15, 18, 1000}) EXPECT_EQ(GetStockObject(missing), 0u) << missing;
}
