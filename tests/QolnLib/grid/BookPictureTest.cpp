// A whole book on a form: sheet tabs between movement buttons in a lister
// grid, sort buttons, numerators, a formula column, a parameter array and
// rich text, written as a picture and carried through a package file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/Vgrid.h"
#include "fuzz/FuzzGridBook.h"
#include "fuzz/FuzzReplay.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/win32/Paint.h"
#include "showcase/SampleBook.h"
#include "tests/QolnLib/display/DriverTestSupport.h"
#include "tests/QolnLib/grid/GridTestSupport.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

// The middle of a cell in the grid's window.
LPARAM CellPoint(vCellEngine& s, int col, int row) {
  vRect<int> r;
  s.Cell2Rect(col, row, r);
  return LPARAM(MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

class BookPictureTest : public stdcontrols_test::FormFixture {
protected:
  // The sample book on the form, its sheet tabs below it, shown.
  void ShowSampleBook() {
    grid = Add<TVGrid>(10, 10, 400, 250);
    lister = Add<TVGrid>(10, 262, 400, 24);
    showcase::FillSampleBook(*grid, lister);
    ShowForm();
    Pump();
  }
  void Click(TVGrid* g, LPARAM at) {
    SendMessage(g->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(g->Handle(), WM_LBUTTONUP, 0, at);
    Pump();
  }
  // The tab in that column of the lister: its sheet becomes the grid's.
  void PickTab(int tab) { Click(lister, CellPoint(*lister->Sheet(), tab, 0)); }

  TVGrid* grid = nullptr;
  TVGrid* lister = nullptr;
};

int CountObjects(vBookEngine& book, const char* type) {
  int n = 0;
  for (int i = 0; i < book.Sheets.count; ++i) {
    vCellEngine* s = book.Sheets.GetItem(i);
    for (int k = 0; k < s->Objects.count; ++k) n += s->Objects.itemPtrs.data[k]->TypeName.View() == type;
  }
  return n;
}

TEST_F(BookPictureTest, TheSampleBookIsPicturedAndComesBackFromItsPackage) {
  auto* grid = Add<TVGrid>(10, 10, 400, 250);
  auto* lister = Add<TVGrid>(10, 262, 400, 24);
  showcase::FillSampleBook(*grid, lister);
  vBookEngine& book = *grid->BookEngine;
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Visitors", "Samples", "Notes"}));
  vCellEngine& tabs = *lister->Sheet();
  EXPECT_EQ(Text(tabs, 2, 0), "Visitors");
  EXPECT_EQ(Text(tabs, 4, 0), "Notes");
  vCellEngine& visitors = *grid->Sheet();
  EXPECT_EQ(std::string(visitors.GetValue(4, 1).View()), "20.5078125");  // 14 hits of 1500 bytes
  EXPECT_EQ(std::string(visitors.GetValue(0, 3).View()), "3");
  // Every row of the notes has its three cells, apostrophes and all.
  vCellEngine& notes = *book.FindSheet("Notes");
  EXPECT_EQ(Text(notes, 0, 1), "Sorting");
  EXPECT_EQ(Text(notes, 1, 1), "Click a head's button twice");
  EXPECT_EQ(Text(notes, 2, 1), "yes");
  EXPECT_EQ(Text(notes, 0, 2), "Editing");
  ShowForm();
  grid->Invalidate();
  lister->Invalidate();
  Pump();
  HDC dc = GetDC(form->Handle());
  EXPECT_TRUE(SaveScreenshot(dc, "grid_book.png"));
  ReleaseDC(form->Handle(), dc);

  // Through a package and back into a new grid: the same sheets and objects.
  FPACK pack(true);
  ASSERT_TRUE(pack.Open("book"));
  ASSERT_TRUE(book.SaveTo(pack, true));
  ASSERT_TRUE(pack.CommitCatalog());
  auto* copy = Add<TVGrid>(10, 10, 400, 250);
  ASSERT_TRUE(copy->BookEngine->LoadFrom(pack, true));
  EXPECT_EQ(SheetNames(*copy->BookEngine), SheetNames(book));
  for (const char* type : {"vCellButtonObject", "vCellNumeratorObject", "vCellCrArrayObject", "vCellImgDrawerObject"})
    EXPECT_EQ(CountObjects(*copy->BookEngine, type), CountObjects(book, type)) << type;
  EXPECT_EQ(Text(*copy->BookEngine->FindSheet("Visitors"), 1, 2), Text(visitors, 1, 2));

  // The package's bytes seed the fuzz target that loads books.
  const std::filesystem::path folder = std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const int64_t size = pack.memoryFile.stream ? pack.memoryFile.stream->Size() : 0;
  ASSERT_GT(size, 338);
  std::string bytes(size_t(size), '\0');
  pack.memoryFile.stream->SetPosition(0);
  pack.memoryFile.stream->Read(bytes.data(), int32_t(size));
  std::ofstream(folder / "grid_book.pak", std::ios::binary) << bytes;
  fuzz_gridbook::TestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Every kilobyte figure of the visitors and every word of the notes' last
// column is shown whole: each cell's column is at least as wide as the cell
// asks for, measured the way the sheet draws it.
TEST_F(BookPictureTest, EveryFigureAndNoteFitsItsColumn) {
  ShowSampleBook();
  struct Column {
    const char* sheet;
    int col, lastRow;
  };
  for (const Column& c : {Column{"Visitors", 4, 12}, Column{"Notes", 2, 4}}) {
    vCellEngine& s = *grid->BookEngine->FindSheet(c.sheet);
    vPainter<vEngineDisplayDriver> painter(s.DisplayDriver, grid->Handle());
    s.DisplayDriver->ActiveFont = -1;  // a new bracket's device context has no preset selected
    for (int row = 0; row <= c.lastRow; ++row) {
      s.MeasureCellValue(c.col, row, false, false, false, vCellEngine::FitLimits(), -2);
      EXPECT_LE(s.Detect.MeasuredWidth, s.ColWidth(c.col)) << c.sheet << " row " << row << ": " << Text(s, c.col, row);
    }
  }
  EXPECT_EQ(Text(*grid->BookEngine->FindSheet("Notes"), 2, 0), "Done");
  // The notes in a picture of their own.
  PickTab(4);
  ASSERT_STREQ(grid->Sheet()->Name.c_str(), "Notes");
  RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  HDC dc = GetDC(form->Handle());
  EXPECT_TRUE(SaveScreenshot(dc, "grid_book_notes.png"));
  ReleaseDC(form->Handle(), dc);
}

TEST_F(BookPictureTest, APersonSortsSwitchesSheetsAndEditsWithTheMouseAndKeys) {
  ShowSampleBook();
  vCellEngine& visitors = *grid->Sheet();
  // The "Host" head's button sorts ascending, then descending.
  Click(grid, CellPoint(visitors, 1, 0));
  EXPECT_EQ(Text(visitors, 1, 1), "alpha.example");
  EXPECT_EQ(Text(visitors, 1, 12), "lima.example");
  Click(grid, CellPoint(visitors, 1, 0));
  EXPECT_EQ(Text(visitors, 1, 1), "lima.example");
  EXPECT_EQ(Text(visitors, 2, 1), "33");  // whole rows move
  // The tab of "Notes" makes it the grid's sheet.
  Click(lister, CellPoint(*lister->Sheet(), 4, 0));
  ASSERT_NE(grid->Sheet(), nullptr);
  EXPECT_STREQ(grid->Sheet()->Name.c_str(), "Notes");
  // Shown, the sheet is in its book and measures the others.
  vCellEngine& notes = *grid->Sheet();
  EXPECT_EQ(std::string(notes.GetValue(1, 4).View()), "12");  // RowCount('Visitors') - 1
  // Typing into a cell and Enter store the text.
  grid->SetFocus();
  Click(grid, CellPoint(notes, 1, 2));
  Type("later");
  Key(VK_RETURN);
  EXPECT_EQ(Text(notes, 1, 2), "later");
}

TEST_F(BookPictureTest, AnEmptyCornerCellShowsNothingOfTheSheetBefore) {
  ShowSampleBook();
  PickTab(4);  // "Notes": its head "Topic" fills the top-left cell
  ASSERT_STREQ(grid->Sheet()->Name.c_str(), "Notes");
  PickTab(3);  // "Samples": the same cell is an empty corner
  vCellEngine& samples = *grid->Sheet();
  ASSERT_STREQ(samples.Name.c_str(), "Samples");
  ASSERT_EQ(Text(samples, 0, 0), "");
  RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  vRect<int> corner;
  samples.Cell2Rect(0, 0, corner);
  // Inside its frame the corner is one colour: no pixel of the old text is left.
  HDC dc = GetDC(grid->Handle());
  const COLORREF inside = GetPixel(dc, corner.left + 2, corner.top + 2);
  int others = 0;
  for (int y = corner.top + 2; y < corner.bottom - 1; ++y)
    for (int x = corner.left + 2; x < corner.right - 1; ++x) others += GetPixel(dc, x, y) != inside;
  ReleaseDC(grid->Handle(), dc);
  EXPECT_EQ(others, 0);
}

TEST(FuzzReplayGridBook, SeedsAndFindingsRunClean) {
  EXPECT_GT(FuzzReplayAll(ORVANTA_FIXTURES "/../../fuzz/seeds/gridbook", fuzz_gridbook::TestOneInput), 0u);
  FuzzReplayAll(ORVANTA_FIXTURES "/fuzz/gridbook", fuzz_gridbook::TestOneInput);
}

}  // namespace
