// The book: sheets made, found, copied, deleted and switched, their names,
// the events the host hears, and the sheet lister kept in step.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "platform/win32/Drawing.h"
#include "platform/win32/Paint.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

using Codes = std::vector<int>;
using Names = std::vector<std::string>;

std::string Current(vBookEngine& b) { return b.SelectedSheet ? b.SelectedSheet->Name.c_str() : "(none)"; }

TEST(Book, ANewBookOwnsItsDriverAndHasNoSheet) {
  vBookEngine b;
  EXPECT_EQ(b.SheetCount(), 0);
  EXPECT_EQ(b.SelectedSheet, nullptr);
  ASSERT_NE(b.DisplayDriver, nullptr);
  EXPECT_EQ(b.DisplayDriver->CanvasSet, &b.CanvasSet);
  EXPECT_EQ(b.DisplayDriver->ImageSource, b.ImageSource.get());
  EXPECT_EQ(b.CanvasSet.TextFlags, 2);
  EXPECT_EQ(b.DisplayDriver->Brushes.count, 15);
  const uint8_t options[8] = {0, 0, 0, 0, 1, 0, 1, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.InplaceEditOptions[i], options[i]) << i;
  // Nothing to do without sheets or an informed object.
  b.Paint();
  b.DeleteSheet(zvar());
  EXPECT_EQ(b.CreateSheetCopy("Copy", true, false, false, false), nullptr);
}

TEST(Book, CreatingSheetsSelectsAndReportsByTheRules) {
  TestBook t;
  vBookEngine& b = t.book;
  // The first sheet becomes current even unasked.
  vCellEngine* a = b.CreateSheet("A", false, false, false, false);
  EXPECT_EQ(Current(b), "A");
  EXPECT_EQ(t.informer.Codes(), (Codes{ceSheetCreated, ceChange, cePageChange}));
  EXPECT_EQ(t.informer.events[0].sender, a);
  t.informer.Clear();
  // A later one only when asked.
  b.CreateSheet("B", false, false, false, false);
  EXPECT_EQ(Current(b), "A");
  EXPECT_EQ(t.informer.Codes(), (Codes{ceSheetCreated, ceChange}));
  t.informer.Clear();
  vCellEngine* c = b.CreateSheet("C", true, false, false, false);
  EXPECT_EQ(Current(b), "C");
  EXPECT_EQ(t.informer.Codes(), (Codes{ceSheetCreated, ceChange, cePageChange}));
  // An existing name gives the sheet back, links nothing, and still reports.
  t.informer.Clear();
  EXPECT_EQ(b.CreateSheet("C", false, false, false, false), c);
  EXPECT_EQ(SheetNames(b), (Names{"A", "B", "C"}));
  EXPECT_EQ(t.informer.Codes(), (Codes{ceSheetCreated, ceChange}));
  // Replacing deletes the old sheet and links the new one where the rule says.
  b.CreateSheet("A", false, false, false, true);
  EXPECT_EQ(SheetNames(b), (Names{"B", "C", "A"}));
  EXPECT_EQ(Current(b), "C");
}

TEST(Book, NewSheetsGoAfterTheCurrentOneWhenAsked) {
  TestBook t;
  vBookEngine& b = t.book;
  b.CreateSheet("A", true, false, true, false);
  b.CreateSheet("B", false, false, true, false);
  b.CreateSheet("C", false, false, true, false);
  EXPECT_EQ(SheetNames(b), (Names{"A", "C", "B"}));
  b.CreateSheet("D", true, false, false, false);
  b.CreateSheet("E", false, false, true, false);
  EXPECT_EQ(SheetNames(b), (Names{"A", "C", "B", "D", "E"}));
}

TEST(Book, SheetNamesTheListCannotHoldAreRefused) {
  TestBook t;
  t.AddSheet("A");
  t.informer.Clear();
  for (const char* bad : {"", "x;y", "say \"hi\"", ";"}) {
    EXPECT_EQ(t.book.CreateSheet(bad, true, false, false, false), nullptr) << bad;
    EXPECT_EQ(t.book.CreateSheetCopy(bad, true, false, false, false), nullptr) << bad;
  }
  EXPECT_EQ(SheetNames(t.book), (Names{"A"}));
  EXPECT_TRUE(t.informer.events.empty());
  // Any other text is a name, compared byte for byte.
  EXPECT_NE(t.book.CreateSheet("Ёлка 1", false, false, false, false), nullptr);
  EXPECT_NE(t.book.CreateSheet("a", false, false, false, false), nullptr);
  EXPECT_NE(t.book.CreateSheet("A ", false, false, false, false), nullptr);
  EXPECT_EQ(SheetNames(t.book), (Names{"A", "Ёлка 1", "a", "A "}));
}

TEST(Book, UniqueNamesCountFromTheNumberOfSheets) {
  TestBook t;
  EXPECT_EQ(std::string(t.book.GetUniqueSheetName().View()), "Лист0");
  t.AddSheet("Лист2");
  t.AddSheet("Лист5");
  EXPECT_EQ(std::string(t.book.GetUniqueSheetName().View()), "Лист3");
  t.AddSheet("Лист3");
  t.AddSheet("Лист4");
  EXPECT_EQ(std::string(t.book.GetUniqueSheetName().View()), "Лист6");
  // The generated name is UTF-8: the word is four two-byte letters.
  EXPECT_EQ(t.book.GetUniqueSheetName().Length(), 9);
}

struct DeleteCase {
  const char* name;   // deleted ("" the current sheet)
  int current;        // index of the current sheet before
  bool allow;         // the host's answer to page changing
  Names left;
  const char* after;  // current sheet after
  Codes codes;
};

TEST(Book, DeletingSheetsMakesANeighbourCurrent) {
  const DeleteCase cases[] = {
      {"A", 1, true, {"B", "C"}, "B", {ceSheetDeleting, ceChange, cePageChanging, cePageChange}},
      {"C", 1, true, {"A", "B"}, "B", {ceSheetDeleting, ceChange, cePageChanging, cePageChange}},
      {"C", 0, false, {"A", "B"}, "A", {ceSheetDeleting, ceChange, cePageChanging}},
      {"B", 1, false, {"A", "C"}, "A", {ceSheetDeleting, ceChange, cePageChange}},
      {"", 0, true, {"B", "C"}, "B", {ceSheetDeleting, ceChange, cePageChange}},
      {"Z", 1, true, {"A", "B", "C"}, "B", {}},
  };
  for (const DeleteCase& c : cases) {
    TestBook t;
    for (const char* n : {"A", "B", "C"}) t.AddSheet(n);
    t.book.CreateSheet(SheetNames(t.book)[size_t(c.current)].c_str(), true, false, false, false);
    t.informer.Clear();
    t.informer.allowPageChange = c.allow;
    t.book.DeleteSheet(zvar(c.name));
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SheetNames(t.book), c.left);
    EXPECT_EQ(Current(t.book), c.after);
    EXPECT_EQ(t.informer.Codes(), c.codes);
    if (!c.codes.empty()) {
      EXPECT_EQ(t.informer.events[0].arg1, std::string(c.name) == "C" ? 2 : std::string(c.name) == "B" ? 1 : 0);
      EXPECT_EQ(t.informer.events[0].sender, &t.book);
    }
    // The current sheet is linked to the book and nothing names a freed one.
    ASSERT_NE(t.book.SelectedSheet, nullptr);
    EXPECT_EQ(t.book.SelectedSheet->Book, &t.book);
    EXPECT_EQ(std::string(t.book.SelectedName.View()), c.after);
    if (!c.codes.empty() && c.codes.back() == cePageChange) {
      EXPECT_EQ(t.informer.events.back().sender, t.book.SelectedSheet);
    }
  }
}

TEST(Book, TheLastSheetIsNeverDeleted) {
  TestBook t;
  t.AddSheet("Only");
  t.informer.Clear();
  for (const char* name : {"", "Only", "Other"}) t.book.DeleteSheet(zvar(name));
  EXPECT_EQ(SheetNames(t.book), (Names{"Only"}));
  EXPECT_TRUE(t.informer.events.empty());
}

TEST(Book, DeletingTheCurrentSheetRepeatedlyLeavesNoFreedSheetBehind) {
  TestBook t;
  for (int i = 0; i < 6; ++i) t.AddSheet(("S" + std::to_string(i)).c_str());
  while (t.book.SheetCount() > 1) {
    vCellEngine* before = t.book.SelectedSheet;
    t.book.DeleteSheet(zvar());
    ASSERT_NE(t.book.SelectedSheet, nullptr);
    EXPECT_NE(t.book.SelectedSheet, before);
    // Painting and every sheet operation reach only live sheets.
    t.book.Paint();
    t.book.SizeChanged(300, 200);
  }
  EXPECT_EQ(SheetNames(t.book), (Names{"S0"}));
}

TEST(Book, ACopyHoldsTheCurrentSheetsCellsSizesAndSettings) {
  TestBook t;
  vCellEngine& src = t.AddSheet("Source");
  src.SetGridSize(4, 5);
  src.FixedRows = 1;
  src.NeedVGrid = false;
  src.ChangeColsWidth(45, 2, 2);
  src.ChangeRowsHidden(true, 3, 3);
  src.AllowVertMoving = true;
  src.InitVertMovingSystem(true);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 5; ++r) src.SetCellText(c, r, zvar(("c" + std::to_string(c) + "r" + std::to_string(r)).c_str()));
  src.SetCellText(1, 2, zvar("Ärger über Öl"));
  src.MoveColumn(3, 0);  // shows columns 3, 0, 1, 2

  vCellEngine* copy = t.book.CreateSheetCopy("Copy", false, false, false, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Current(t.book), "Source");
  EXPECT_EQ(std::string(src.Name.c_str()), "Source");
  EXPECT_EQ(copy->ColCount, 4);
  EXPECT_EQ(copy->RowCount, 5);
  EXPECT_EQ(copy->FixedRows, 1);
  EXPECT_FALSE(copy->NeedVGrid);
  EXPECT_TRUE(copy->IsRowHidden(3));
  for (vCellEngine* s : {&src, copy}) {
    SCOPED_TRACE(s->Name.c_str());
    EXPECT_EQ(Text(*s, 0, 4), "c3r4");
    EXPECT_EQ(Text(*s, 2, 2), "Ärger über Öl");
    EXPECT_EQ(s->ColWidth(3), 45);
    EXPECT_EQ(s->ColWidth(0), 20);
  }
  // The copy is a sheet of its own.
  copy->SetCellText(0, 0, zvar("changed"));
  EXPECT_EQ(Text(src, 0, 0), "c3r0");
}

// Two books, the second listing the first's sheets.
struct ListedPair {
  ListedPair() {
    lister.book.ListedBook = &listed.book;
    listed.book.SheetLister = &lister.book;
  }
  TestBook listed;
  TestBook lister;
};

TEST(Book, TheListerShowsTheSheetNamesAndFollowsTheCurrentSheet) {
  ListedPair p;
  for (const char* n : {"One", "Two", "Three"}) p.listed.book.CreateSheet(n, false, false, false, false);
  vCellEngine* strip = p.lister.book.SelectedSheet;
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(std::string(strip->Name.c_str()), "SheetList1");
  EXPECT_EQ(strip->ColCount, 3);
  EXPECT_EQ((std::vector<std::string>{Text(*strip, 0, 0), Text(*strip, 1, 0), Text(*strip, 2, 0)}),
            (Names{"One", "Two", "Three"}));
  EXPECT_EQ(strip->XPos, 0);
  EXPECT_EQ(strip->YPos, 0);

  // Switching in the book moves the lister's cursor.
  p.listed.book.CreateSheet("Three", true, false, false, false);
  EXPECT_EQ(strip->XPos, 2);

  // Choosing a name in the lister switches the book, asking first.
  p.listed.informer.Clear();
  strip->XPos = 1;
  p.lister.book.CheckBookProp(false);
  EXPECT_EQ(Current(p.listed.book), "Two");
  EXPECT_EQ(p.listed.informer.Codes(), (Codes{cePageChanging, cePageChange}));

  // A refused change keeps the sheet.
  p.listed.informer.allowPageChange = false;
  strip->XPos = 0;
  p.lister.book.CheckBookProp(false);
  EXPECT_EQ(Current(p.listed.book), "Two");

  // Deleting a sheet renumbers the strip.
  p.listed.informer.allowPageChange = true;
  p.listed.book.DeleteSheet(zvar("One"));
  EXPECT_EQ(strip->ColCount, 2);
  EXPECT_EQ(Text(*strip, 0, 0), "Two");
  EXPECT_EQ(strip->XPos, 0);
}

TEST(Book, ABookThatGoesLeavesNoLinkInItsPartner) {
  for (const bool listedFirst : {true, false}) {
    auto listed = std::make_unique<TestBook>();
    auto lister = std::make_unique<TestBook>();
    lister->book.ListedBook = &listed->book;
    listed->book.SheetLister = &lister->book;
    listed->book.CreateSheet("One", true, false, false, false);
    if (listedFirst) {
      listed.reset();
      EXPECT_EQ(lister->book.ListedBook, nullptr);
      lister->book.CheckBookProp(false);  // would reach the freed book
    } else {
      lister.reset();
      EXPECT_EQ(listed->book.SheetLister, nullptr);
      listed->book.CreateSheet("Two", true, false, false, false);
      listed->book.CheckBookProp(false);
    }
  }
}

TEST(Book, SizeAndDriverReachEverySheet) {
  TestBook t(320, 240);
  vCellEngine& a = t.AddSheet("A");
  vCellEngine& b = t.AddSheet("B");
  t.book.SizeChanged(500, 100);
  for (vCellEngine* s : {&a, &b}) {
    EXPECT_EQ(s->VisualWidth, 500);
    EXPECT_EQ(s->VisualHeight, 100);
  }
  // Once current, a sheet draws with the book's driver, which it does not own.
  EXPECT_EQ(b.DisplayDriver, t.book.DisplayDriver.get());
  EXPECT_EQ(t.book.DisplayDriver->OwnerEngine, &b);
  EXPECT_FALSE(b.OwnsDisplayDriver);
}

TEST(Book, PaintingTheCurrentSheetFillsItsEdgeCaches) {
  TestBook t(200, 100);
  vCellEngine& s = t.AddSheet("P");
  s.FixedCols = 1;
  t.book.Paint();
  // 200 pixels hold the fixed column and nine 21-pixel columns, the last cut.
  EXPECT_EQ(s.EdgeCache.ColEdgeCount, 9);
  EXPECT_EQ(s.EdgeCache.ColEdges.data[1].Start, 21);
  EXPECT_EQ(s.EdgeCache.RowEdgeCount, 5);  // 100 pixels: six 17-pixel rows, the last cut
  EXPECT_EQ(s.Detect.LastVisibleRow, 4);
  EXPECT_EQ(t.book.CanvasSet.PaintDepth, 0);
}

TEST(Book, PaintingDrawsGridLinesTextAndTheBackgroundOutside) {
  TestBook t(200, 100);
  t.UseFixedFace();
  vCellEngine& s = t.AddSheet("P");
  s.SetGridSize(3, 2);
  s.SetCellText(1, 1, zvar("x"));
  t.book.Paint();
  HDC dc = GetDC(t.window.hwnd);
  EXPECT_EQ(GetPixel(dc, 20, 5), RGB(192, 192, 192));   // the vertical grid line after column 0
  EXPECT_EQ(GetPixel(dc, 5, 16), RGB(192, 192, 192));   // the horizontal one below row 0
  EXPECT_EQ(GetPixel(dc, 150, 80), RGB(224, 224, 224));  // outside the cells
  int ink = 0;  // the text of (1, 1) starts 2 pixels into the cell at (21, 17)
  for (int y = 19; y < 33; ++y)
    for (int x = 23; x < 31; ++x) ink += GetPixel(dc, x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink, 20);
  EXPECT_EQ(GetPixel(dc, 35, 30), RGB(255, 255, 255));  // the rest of the cell is the window colour
  ReleaseDC(t.window.hwnd, dc);
}

}  // namespace
