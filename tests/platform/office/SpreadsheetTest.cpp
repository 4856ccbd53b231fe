// The in-process spreadsheet driven by late binding: books added, saved and
// opened again; collections by index and by name; the search of a range in
// the spreadsheet's order; and the failures a driving program sees.
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/rtl/TempFolder.h"

namespace {

// gtest builds a new fixture for each test, so each one starts with an application object of its
// own and no books left from another test.
class SpreadsheetTest : public ::testing::Test {
protected:
  Variant app = CreateOleObject("Excel.Application");
  Variant Books() const { return app.OlePropertyGet("Workbooks"); }
  // Adds a book and returns its first sheet; collections count from 1. The book stays in
  // Workbooks, where a test can still fetch it as Item 1.
  Variant NewSheet() const {
    return Books().OleFunction("Add").OlePropertyGet("Worksheets").OlePropertyGet("Item", 1);
  }
  static void Put(const Variant& sheet, const char* address, const Variant& value) {
    sheet.OlePropertyGet("Range", address).OlePropertySet("Value", value);
  }
  // Row and column of a found cell, or (0, 0) for Nothing.
  static std::pair<int, int> Where(const Variant& cell) {
    // (0, 0) cannot be mistaken for a cell, as rows and columns start at 1.
    if (VarIsClear(cell)) return {0, 0};
    return {cell.OlePropertyGet("Row").AsInt(), cell.OlePropertyGet("Column").AsInt()};
  }
};

TEST_F(SpreadsheetTest, BooksAreAddedSavedAndOpenedAgain) {
  TempFolder tmp;
  const AnsiString path = AnsiString(tmp / "report.xlsx");
  Variant book = Books().OleFunction("Add");
  EXPECT_EQ(book.OlePropertyGet("Name").AsString(), "Book1");
  EXPECT_EQ(Books().OlePropertyGet("Count").AsInt(), 1);
  Variant sheet = book.OlePropertyGet("Worksheets").OlePropertyGet("Item", "sheet1");  // names are case-blind
  Put(sheet, "A1", "Name");
  Put(sheet, "B2", 2.5);
  sheet.OlePropertySet("Name", "Totals");
  // Saving renames the open book: Name becomes the file name and FullName the whole path.
  book.OleProcedure("SaveAs", path);
  EXPECT_EQ(book.OlePropertyGet("Name").AsString(), "report.xlsx");
  EXPECT_EQ(book.OlePropertyGet("FullName").AsString(), path);
  book.OleProcedure("Close");
  EXPECT_EQ(Books().OlePropertyGet("Count").AsInt(), 0);
  EXPECT_THROW(book.OlePropertyGet("Name"), EOleException);  // a closed book answers no more

  Variant again = Books().OleFunction("Open", path);
  EXPECT_EQ(again.OlePropertyGet("Name").AsString(), "report.xlsx");
  Variant totals = again.OlePropertyGet("Worksheets").OlePropertyGet("Item", "Totals");
  EXPECT_EQ(totals.OlePropertyGet("Range", "A1").OlePropertyGet("Text").AsString(), "Name");
  EXPECT_EQ(totals.OlePropertyGet("Cells", 2, 2).OlePropertyGet("Value").AsDouble(), 2.5);
  // A cell that was never written gives Empty, not empty text or zero.
  EXPECT_TRUE(VarIsEmpty(totals.OlePropertyGet("Range", "C3").OlePropertyGet("Value")));
  EXPECT_EQ(Books().OlePropertyGet("Item", 1).OlePropertyGet("Name").AsString(), "report.xlsx");
  EXPECT_EQ(app.OlePropertyGet("ActiveWorkbook").OlePropertyGet("Name").AsString(), "report.xlsx");
}

TEST_F(SpreadsheetTest, FindSearchesByRowsAfterTheStartCellAndWrapsAround) {
  Variant sheet = NewSheet();
  // Each of these texts begins with "x at", so each would match. D2 is added as a cell inside the
  // range that must be passed over.
  for (const char* address : {"A1", "C1", "B2", "A3", "E9"}) Put(sheet, address, AnsiString("x at ") + address);
  Put(sheet, "D2", "nothing here");
  Variant range = sheet.OlePropertyGet("Range", "A1:D5");

  // By default the search begins after the top-left cell, which comes last.
  std::vector<std::pair<int, int>> visited;
  // The search ignores case and accepts a part of the text: "X AT" finds "x at C1".
  Variant cell = range.OleFunction("Find", "X AT");
  // The search wraps, so it would go round for ever while a match exists. Five steps are one more
  // than the four matches, enough to see C1 come up a second time.
  for (int i = 0; i < 5 && !VarIsClear(cell); ++i) {
    visited.push_back(Where(cell));
    cell = range.OleFunction("Find", "x at", cell);
  }
  const std::vector<std::pair<int, int>> order = {{1, 3}, {2, 2}, {3, 1}, {1, 1}, {1, 3}};
  EXPECT_EQ(visited, order);  // E9 lies outside the range

  EXPECT_TRUE(VarIsClear(range.OleFunction("Find", "absent")));
  EXPECT_EQ(Where(range.OleFunction("Find", "here")), std::make_pair(2, 4));
  // Numbers are found by the text they show.
  Put(sheet, "B4", 1234.5);
  // The number is turned into the text "234.5", which is a part of the "1234.5" shown in B4.
  EXPECT_EQ(Where(range.OleFunction("Find", 234.5)), std::make_pair(4, 2));
  // The start cell must lie in the range.
  EXPECT_THROW(range.OleFunction("Find", "x", sheet.OlePropertyGet("Range", "E9")), EOleException);
}

TEST_F(SpreadsheetTest, CellsOfARange) {
  Variant sheet = NewSheet();
  Variant range = sheet.OlePropertyGet("Range", "B2:D3");
  // B2:D3 has two rows of three cells. Item counts along a row before going down, so Item 4 is the
  // first cell of the second row, B3, and Item 6 is D3. Cells(1, 2) is relative to the corner B2
  // and gives C2.
  EXPECT_EQ(range.OlePropertyGet("Count").AsInt(), 6);
  EXPECT_EQ(range.OlePropertyGet("Address").AsString(), "$B$2:$D$3");
  Variant last = range.OlePropertyGet("Item", 6);
  EXPECT_EQ(Where(last), std::make_pair(3, 4));
  EXPECT_EQ(Where(range.OlePropertyGet("Item", 4)), std::make_pair(3, 2));
  EXPECT_EQ(Where(range.OlePropertyGet("Cells", 1, 2)), std::make_pair(2, 3));
  // Setting a range's value fills each of its cells; Empty clears them.
  range.OlePropertySet("Value", 7);
  // The variable refers to the cell and holds no copy of its value, so it shows what was written
  // through the range after it was fetched.
  EXPECT_EQ(last.OlePropertyGet("Text").AsString(), "7");
  range.OlePropertySet("Value", Variant());
  EXPECT_EQ(last.OlePropertyGet("Text").AsString(), "");
}

TEST_F(SpreadsheetTest, NumbersShowInTheGeneralFormat) {
  // At most fifteen significant digits are shown, as 1/3 demonstrates. Twelve whole digits still
  // appear in full, while very large and very small numbers take an exponent of at least two
  // digits.
  const std::pair<double, const char*> cases[] = {{7, "7"},         {-2.5, "-2.5"},       {0.1, "0.1"},
                                                  {1e20, "1E+20"},  {1.5e-7, "1.5E-07"},  {123456789012, "123456789012"},
                                                  {1.0 / 3, "0.333333333333333"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(GeneralNumberText(v), text) << v;
}

TEST_F(SpreadsheetTest, FailuresADrivingProgramSees) {
  TempFolder tmp;
  try {
    Books().OleFunction("Open", AnsiString(tmp / "missing.xlsx"));
    // FAIL records the failure and leaves the test; without it a missing exception would pass
    // unnoticed.
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    // Pos counts from 1 and returns 0 when the text is absent, so any other value means the
    // message names the file.
    EXPECT_NE(e.Message.Pos("missing.xlsx"), 0) << e.Message.c_str();
  }
  // This also adds the book that the SaveAs check below fetches as Item 1; Item 5 stays out of
  // range.
  Variant sheet = NewSheet();
  EXPECT_THROW(sheet.OlePropertyGet("Range", "not an address"), EOleException);
  EXPECT_THROW(sheet.OlePropertyGet("NoSuchMember"), EOleException);
  EXPECT_THROW(Books().OlePropertyGet("Item", 5), EOleException);
  EXPECT_THROW(Books().OlePropertyGet("Item", "nobody"), EOleException);
  EXPECT_THROW(Books().OlePropertyGet("Item", 1).OleProcedure("SaveAs", AnsiString(tmp / "no/folder.xlsx")),
               EOleException);
  // A Variant that holds no object fails as EVariantError before any call is made; EOleException
  // is for failures of the object called or of its creation.
  EXPECT_THROW(Variant().OlePropertyGet("Workbooks"), EVariantError);
  EXPECT_THROW(Variant(DispatchPtr()).OlePropertyGet("Workbooks"), EVariantError);
  EXPECT_THROW(CreateOleObject("Word.Application"), EOleException);
  EXPECT_THROW(Variant("text").AsDouble(), EVariantError);
  // Text converts to a number when it reads as one, and blanks around it are ignored.
  EXPECT_EQ(Variant(" 4.5 ").AsDouble(), 4.5);
}

TEST(Variant, EmptyAndClear) {
  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_TRUE(VarIsClear(Variant()));
  // A null object counts as clear but not as Empty, because the Variant has a type. Zero and empty
  // text are real values and are neither.
  EXPECT_FALSE(VarIsEmpty(Variant(DispatchPtr())));
  EXPECT_TRUE(VarIsClear(Variant(DispatchPtr())));
  EXPECT_FALSE(VarIsClear(Variant(0)));
  EXPECT_FALSE(VarIsClear(Variant("")));
  EXPECT_FALSE(VarIsClear(CreateOleObject("excel.application")));
}

}  // namespace
