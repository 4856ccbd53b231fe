// What the grid relies on of the core, the services and the display layer,
// checked where the grid's use meets them.
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/core/QuickSort.h"
#include "QolnLib/data/Fpacket.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

TEST(Seams, PaintBracketsNestOnTheBooksLockAndDeviceContext) {
  TestBook t;
  t.AddSheet("S");
  CANVASCOMMONSET& set = t.book.CanvasSet;
  VCLDisplayDriver& d = *t.book.DisplayDriver;
  EXPECT_FALSE(set.PaintLock.Writing());
  d.BeginPaint(true, t.window.hwnd);
  const HDC dc = set.DC;
  EXPECT_NE(dc, HDC(0));
  EXPECT_TRUE(set.PaintLock.IsWriter());
  d.BeginPaint(true, t.window.hwnd);
  EXPECT_EQ(set.DC, dc);  // the inner bracket keeps the outer one's context
  EXPECT_EQ(set.PaintDepth, 2);
  d.BeginPaint(false, 0);
  EXPECT_EQ(set.DC, dc);
  EXPECT_TRUE(set.PaintLock.IsWriter());
  d.BeginPaint(false, 0);
  EXPECT_EQ(set.DC, HDC(0));
  EXPECT_EQ(set.PaintDepth, 0);
  EXPECT_FALSE(set.PaintLock.Writing());
  // The book's lock is another lock.
  EXPECT_NE(static_cast<void*>(t.book.Lock.get()), static_cast<void*>(&set.PaintLock));
}

TEST(Seams, TheBaseEventSinkAnswersYesAndChangesNothing) {
  vVariableValueSourcer sink;
  sink.IntArg1 = 7;
  sink.TextArg = "keep";
  for (int code = 0; code <= 24; ++code) EXPECT_TRUE(sink.SendCommandArg(code, nullptr)) << code;
  EXPECT_EQ(sink.IntArg1, 7);
  EXPECT_EQ(std::string(sink.TextArg.c_str()), "keep");
  // A sheet without an informed object sends nothing and gets yes.
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.InformedObject = nullptr;
  EXPECT_TRUE(s.Inform(ceChange));
  EXPECT_EQ(s.AskWindowHandle(), HWND(0));
}

TEST(Seams, IndexTablesGrowWithIdentityEntriesAndSortTextsInLocaleOrder) {
  ObjArray<zvar> texts;
  for (const char* s : {"b", "B", "a", "Ä", "ä", "Б", "а"}) texts.Add(zvar(s));
  EXPECT_EQ(texts.GetOrderedIndex(3), 3u);  // no table: the position itself
  texts.CreateIndexTable(VSORT_NONE, 0);
  EXPECT_EQ(texts.GetOrderedIndex(9), 9u);  // past the end: identity entries
  // The tail of a column sorted by itself, positions counted whole.
  unsigned int rows[] = {1, 2, 3, 4, 5, 6};
  QuickSortIndexAsc(texts.data, 6, rows, 0);
  std::string order;
  for (unsigned int r : rows) order += std::string(texts.data[r].View()) + " ";
  EXPECT_EQ(order, "a B ä Ä а Б ");  // "b" at position 0 is not in the range
}

TEST(Seams, SheetNamesAreFoundByteForByte) {
  TestBook t;
  for (const char* n : {"Data", "data", "Дата"}) t.AddSheet(n);
  EXPECT_EQ(std::string(t.book.FindSheet("data")->Name.c_str()), "data");
  EXPECT_EQ(t.book.FindSheet("DATA"), nullptr);
  EXPECT_EQ(t.book.FindSheet("Дата")->Name, AnsiString("Дата"));
}

TEST(Seams, AnEmptyTextVariableIsStoredAndReadBack) {
  FPACK pack(true);
  ASSERT_TRUE(pack.UpdateVarByTextValue("list", ""));
  ASSERT_NE(pack.GetObjectRecByName("list"), nullptr);
  EXPECT_EQ(pack.GetObjectRecByName("list")->valueType, ZVAR::STRING);
  EXPECT_TRUE(pack.GetStringValue("list").IsEmpty());
  EXPECT_EQ(pack.GetFloatValue("missing"), 0);
}

}  // namespace
