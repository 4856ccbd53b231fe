// A sheet's state after construction, its settings reset and collected, and
// the order in which it is destroyed.
#include <gtest/gtest.h>

#include <climits>

#include "QolnLib/display/vEditEngine.h"
#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

// These values are the baseline for the other tests: the settings string further down repeats
// several of them, so a changed default has to be changed in both places.
TEST(Sheet, ANewSheetHasItsDefaults) {
  TestBook t;
  vCellEngine& s = t.AddSheet("Sheet");
  EXPECT_EQ(s.ColCount, 10);
  EXPECT_EQ(s.RowCount, 10);
  EXPECT_EQ(s.FixedCols, 0);
  EXPECT_EQ(s.FixedRows, 0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s.ColWidth(i), 20);
    EXPECT_EQ(s.RowHeight(i), 16);
    EXPECT_FALSE(s.IsColHidden(i));
    EXPECT_FALSE(s.IsRowHidden(i));
    EXPECT_EQ(Text(s, i, i), "");
  }
  EXPECT_EQ(s.XPos, 1);
  EXPECT_EQ(s.YPos, 1);
  EXPECT_EQ(s.LeftCol, 0);
  EXPECT_EQ(s.TopRow, 0);
  EXPECT_EQ(s.Selections.count, 0);
  EXPECT_EQ(s.Objects.count, 0);
  EXPECT_NE(s.Parser, nullptr);
  EXPECT_EQ(s.InplaceConfigurator, s.DefaultInplaceConfigurator.get());
  EXPECT_EQ(s.InplaceEdit, nullptr);
  EXPECT_EQ(s.YPosOfMarkedLine, -1);
  EXPECT_EQ(s.RememberedXPos, -1);
  EXPECT_EQ(s.OwnObjectIndex, -1);
  // Three slots for marked cells, where x = -1 means that nothing is marked. The grid's move marks
  // use the same slots and are back at -1 after a move.
  ASSERT_EQ(s.MarkedCells.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.MarkedCells.data[i].x, -1);
  EXPECT_EQ(s.AutoScrollDelay, 60);
  EXPECT_EQ(s.Detect.ResizeTolerance, 5);
  // The largest int as limit cannot be exceeded by any column index.
  EXPECT_EQ(s.Detect.PaintColLimit, INT_MAX);
  // The book's wiring.
  EXPECT_EQ(s.Name, AnsiString("Sheet"));
  EXPECT_EQ(s.BookProps, t.book.InplaceEditOptions);
  EXPECT_EQ(s.InformedObject, &t.informer);
  EXPECT_EQ(s.Book, &t.book);
  EXPECT_EQ(s.DisplayDriver, t.book.DisplayDriver.get());
  // The driver belongs to the book and is shared, so deleting a sheet must leave it alone.
  EXPECT_FALSE(s.OwnsDisplayDriver);
  // The value store's columns grow five at a time.
  EXPECT_EQ(s.Values.rows.growStep, 5);
  EXPECT_TRUE(s.Values.rows.flags & AdaptiveStep);
}

TEST(Sheet, ANeverPaintedSheetHasEmptyEdgeCaches) {
  TestBook t;
  vCellEngine& s = *t.book.CreateSheet("Quiet", false, false, false, false);
  // -1 stands for not yet computed, which differs from a computed count of 0. The deletion test
  // further down expects a count of at least 0 once the book has been painted.
  EXPECT_EQ(s.EdgeCache.ColEdgeCount, -1);
  EXPECT_EQ(s.EdgeCache.RowEdgeCount, -1);
  EXPECT_EQ(s.EdgeCache.LastCachedCol, -1);
  EXPECT_EQ(s.EdgeCache.LastCachedRow, -1);
}

TEST(Sheet, CollectingSettingsGivesEveryKeyInOrderAndChangesNothing) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  OBJEQU_HOLDER holder;
  // In record mode ConfigureFrom writes the sheet's settings into the holder instead of applying
  // the holder's entries to the sheet.
  holder.recordMode = true;
  s.ConfigureFrom(holder, false);
  // The comparison covers names, values, order and the closing semicolon, so a new setting has to
  // be added here at the place where it is collected.
  EXPECT_EQ(std::string(holder.GetAllAsText("=", ";").c_str()),
            "fixXCount=0;fixYCount=0;firstCellX=0;firstCellY=0;leftNumerate=false;topNumerate=false;"
            "needHGrid=true;needVGrid=true;allowVertMoving=false;allowHorzMoving=false;allowFixedSelect=true;"
            "allowFixedLProect=true;allowFixedTProect=true;allowFixedCLProect=true;allowFixedCTProect=true;"
            "allowColSizing=true;allowRowSizing=true;allowVSort=false;allowParser=true;allowSelect=true;"
            "autoResizeLastColumn=false;allowMultiSelect=true;allowMoveSelectionWithMouseDown=true;"
            "notifyClpPasteCell=true;allowTabGoing=true;allowEdit=true;allowF2Edit=true;allowKeybClipboard=true;"
            "lineSelect=false;rowCount=10;colCount=10;defaultCellH=16;defaultCellW=20;xPos=1;yPos=1;");

  // Collecting again with moved columns and a formula variable keeps both.
  OBJEQU_HOLDER moving;
  moving.AddBreaked("allowVertMoving=true;");
  s.ConfigureFrom(moving, false);
  // Column 0 lands before column 3, that is at position 2. That is why position 2 must still map
  // to stored column 0 at the end.
  s.MoveColumn(0, 3);
  // Only the address is compared: the same object must survive the collecting, not merely an equal
  // one.
  const ResourceManager* parser = s.Parser.get();
  OBJEQU_HOLDER again;
  again.recordMode = true;
  s.ConfigureFrom(again, false);
  EXPECT_EQ(s.Parser.get(), parser);
  EXPECT_EQ(s.Values.rows.GetOrderedIndex(2), 0u);
}

TEST(Sheet, ApplyingSettingsSetsOnlyTheKeysGiven) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  OBJEQU_HOLDER holder;
  // Keys that are left out, such as rowCount, keep their values, which is why RowCount is still 10
  // below.
  holder.AddBreaked("fixXCount=2;needHGrid=True;allowParser=false;colCount=5;defaultCellW=33;lineSelect=1;");
  s.ConfigureFrom(holder, false);
  EXPECT_EQ(s.FixedCols, 2);
  EXPECT_EQ(s.ColCount, 5);
  EXPECT_EQ(s.RowCount, 10);
  EXPECT_TRUE(s.NeedHGrid);
  EXPECT_FALSE(s.LineSelect);  // only "true" and "True" are true
  EXPECT_EQ(s.Parser, nullptr);
  // The new default width goes into the value used to fill new entries, so the widths already
  // stored stay at 20.
  EXPECT_EQ(*s.ColWidths.GetClearingValue(), 33);
  EXPECT_EQ(s.ColWidth(0), 20);  // existing columns keep their widths
}

TEST(Sheet, FormulaCellsAreEvaluatedInTheSheetsOwnEngine) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.SetCellText(0, 0, zvar("=2+3"));
  // An equals sign with nothing after it counts as plain text and comes back unchanged, while the
  // unfinished "=2+" is evaluated and gives an error text.
  s.SetCellText(1, 0, zvar("="));
  s.SetCellText(2, 0, zvar("=2+"));
  EXPECT_EQ(std::string(s.GetValue(0, 0).View()), "5");
  EXPECT_EQ(std::string(s.GetValue(1, 0).View()), "=");
  EXPECT_NE(s.GetValue(2, 0).View().find('#'), std::string_view::npos);  // an error shows as an error text
  // RawValues turns evaluation off and shows the stored text. Deleting the parser below has the
  // same effect on what is shown, and the formula text itself survives.
  s.RawValues = true;
  EXPECT_EQ(std::string(s.GetValue(0, 0).View()), "=2+3");
  s.RawValues = false;
  s.DeleteParser();
  EXPECT_EQ(std::string(s.GetValue(0, 0).View()), "=2+3");
  // Column -1 and row 10 lie just outside 0 to 9 and give an empty text.
  EXPECT_EQ(std::string(s.GetValue(-1, 0).View()), "");
  EXPECT_EQ(std::string(s.GetValue(0, 10).View()), "");
}

// An editor that notes what its sheet still held when it was destroyed.
class WatchedEditor : public vEditEngine {
public:
  // The results go through pointers to the test's own variables, because the editor no longer
  // exists when they are checked.
  WatchedEditor(vCellEngine* sheet, bool* parserAlive, bool* cellsAlive)
      : sheet_(sheet), parserAlive_(parserAlive), cellsAlive_(cellsAlive) {}
  // Runs while the sheet is being destroyed, so it can read the parser and the columns only if the
  // sheet closes its editor before it lets go of them. The count 10 is the full number of columns.
  ~WatchedEditor() override {
    *parserAlive_ = sheet_->Parser != nullptr;
    *cellsAlive_ = sheet_->Values.rows.count == 10;
  }

private:
  vCellEngine* sheet_;
  bool* parserAlive_;
  bool* cellsAlive_;
};

struct CountedObject : vCellObject {
  explicit CountedObject(int* deleted) : deleted_(deleted) {}
  // Counts into a variable outside the object, so that a second deletion would show as 2.
  ~CountedObject() override { ++*deleted_; }
  int* deleted_;
};

TEST(Sheet, DeletingASheetClosesItsEditorFirstAndFreesWhatItOwns) {
  TestBook t;
  // Leaves the book a sheet to select and paint after the other one has been deleted.
  t.AddSheet("Keep");
  vCellEngine& s = t.AddSheet("Gone");
  bool parserAlive = false, cellsAlive = false;
  s.InplaceEdit = new WatchedEditor(&s, &parserAlive, &cellsAlive);
  // Hands the editor over to the sheet, which then has to delete it; otherwise its destructor
  // would not run and both flags would stay false.
  s.InplaceEditNotOwned = false;
  int deleted = 0;
  s.Objects.Add(new CountedObject(&deleted));
  s.MarkingTypes.Add(new vCellEngine::vMarkingType);
  s.MarkingTypes.GetItem(0)->Rects.Add(vRect<int>(1, 1, 2, 2));

  // From here on s refers to a deleted sheet, so the checks below use only the test's variables,
  // the informer and the book.
  t.book.DeleteSheet(zvar("Gone"));
  EXPECT_TRUE(parserAlive);
  EXPECT_TRUE(cellsAlive);
  EXPECT_EQ(deleted, 1);
  // Neither the informed object nor the book's driver went with it.
  t.informer.Clear();
  t.book.Paint();
  EXPECT_GE(t.book.SelectedSheet->EdgeCache.ColEdgeCount, 0);
  EXPECT_FALSE(t.book.DisplayDriver->Pens.count == 0);
}

TEST(Sheet, GrowthStepsOfAStoreWithoutColumnsTuneOnlyTheOuterArray) {
  Array2d<zvar> store;
  // Returns the number of columns it tuned, 0 while the store has none.
  EXPECT_EQ(store.SetGrowthSteps(5, 1024, true, true), 0);
  EXPECT_EQ(store.rows.growStep, 5);
  // Columns added later start with their own step of 6: the 1024 from the earlier call is not
  // remembered for them, so the steps have to be set again once the columns exist.
  store.rows.SetSize(2);
  EXPECT_EQ(store.rows.data[0].growStep, 6);
  // Now both columns take the step 1024, and false as the third argument clears the adaptive flag
  // of the outer array.
  EXPECT_EQ(store.SetGrowthSteps(7, 1024, false, true), 2);
  EXPECT_EQ(store.rows.data[1].growStep, 1024);
  EXPECT_FALSE(store.rows.flags & AdaptiveStep);
}

}  // namespace
