// vExcel over the in-process spreadsheet: books opened, created and deleted
// by path, objects found in collections, and the cell-by-cell search with
// its wrap detection; and the spreadsheet's column names.
#include "QolnLib/controls/Voffice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/platform/rtl/TempFolder.h"

namespace {

class Messages : public vExcelMessageReceiver {
public:
  void ExcelMessage(const AnsiString& text, int a, int b) override {
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    texts.push_back(text);
  }
  std::vector<AnsiString> texts;
};

class VofficeTest : public ::testing::Test {
protected:
  VofficeTest() {
    excel.excel = CreateOleObject("Excel.Application");
    excel.receiver = &messages;
  }
  AnsiString Path(const char* name) const { return AnsiString(tmp / name); }
  // A new book whose first sheet is the current one, holding the texts at the addresses.
  void SheetWith(std::initializer_list<std::pair<const char*, const char*>> cells) {
    ASSERT_TRUE(excel.OpenBook(Path("search.xlsx"), true));
    excel.sheet = excel.FindObjectInCollection("book", "Worksheets", "Sheet1");
    ASSERT_FALSE(VarIsClear(excel.sheet));
    for (const auto& [address, text] : cells)
      excel.sheet.OlePropertyGet("Range", address).OlePropertySet("Value", text);
  }

  TempFolder tmp;
  Messages messages;
  vExcel excel;
};

TEST(Voffice, ColumnNames) {
  const std::pair<int, const char*> cases[] = {{1, "A"},  {26, "Z"},  {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                               {702, "ZZ"}, {0, ""}, {-5, ""},   {703, ""}};
  for (const auto& [n, name] : cases) EXPECT_EQ(ConverToNamedExcelColumn(n), name) << n;
}

TEST_F(VofficeTest, OpenBookCreatesSavesAndReopens) {
  const AnsiString path = Path("book.xlsx");
  ASSERT_TRUE(excel.OpenBook(path, false));
  EXPECT_TRUE(std::filesystem::exists(path.c_str()));  // saved at once
  EXPECT_EQ(excel.book.OlePropertyGet("Name").AsString(), "book.xlsx");
  excel.sheet = excel.FindObjectInCollection("book", "Worksheets", "Sheet1");
  excel.sheet.OlePropertyGet("Range", "B3").OlePropertySet("Value", "kept");
  excel.book.OleProcedure("Save");
  excel.book.OleProcedure("Close");

  vExcel again;
  again.excel = CreateOleObject("Excel.Application");
  ASSERT_TRUE(again.OpenBook(path, false));
  again.sheet = again.FindObjectInCollection("book", "Worksheets", "Sheet1");
  EXPECT_EQ(again.sheet.OlePropertyGet("Range", "B3").OlePropertyGet("Text").AsString(), "kept");
  again.book.OleProcedure("Close");

  // With the delete flag the old book goes and a new, empty one takes its place.
  ASSERT_TRUE(again.OpenBook(path, true));
  again.sheet = again.FindObjectInCollection("book", "Worksheets", "Sheet1");
  EXPECT_EQ(again.sheet.OlePropertyGet("Range", "B3").OlePropertyGet("Text").AsString(), "");
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(VofficeTest, OpenBookReportsFailures) {
  // A file that is no book.
  const AnsiString broken = Path("broken.xlsx");
  tmp.Write("broken.xlsx", "not a zip");
  EXPECT_FALSE(excel.OpenBook(broken, false));
  // No spreadsheet to talk to.
  vExcel none;
  none.receiver = &messages;
  EXPECT_FALSE(none.OpenBook(Path("x.xlsx"), false));
  // A file that cannot be deleted is reported, not opened.
  EXPECT_FALSE(excel.OpenBook("/proc/self/status", true));
  const std::vector<AnsiString> expected = {"[GC ERROR] {excel} Ошибка при открытии книги:" + broken,
                                            "[GC ERROR] {excel} Ошибка при открытии книги:" + Path("x.xlsx"),
                                            "[GC ERROR] {excel} Ошибка при удалении книги:/proc/self/status"};
  EXPECT_EQ(messages.texts, expected);
  // Without a receiver a failure is only the result.
  excel.receiver = nullptr;
  EXPECT_FALSE(excel.OpenBook(broken, false));
}

TEST_F(VofficeTest, FindObjectInCollectionByKind) {
  SheetWith({});
  excel.book.OlePropertyGet("Worksheets").OleFunction("Add");
  EXPECT_EQ(excel.FindObjectInCollection("book", "Worksheets", "Sheet2").OlePropertyGet("Name").AsString(), "Sheet2");
  EXPECT_EQ(excel.FindObjectInCollection("excel", "Workbooks", "search.xlsx").OlePropertyGet("Name").AsString(),
            "search.xlsx");
  EXPECT_TRUE(VarIsClear(excel.FindObjectInCollection("book", "Worksheets", "sheet2")));  // names match exactly
  EXPECT_TRUE(VarIsClear(excel.FindObjectInCollection("Sheet", "Worksheets", "Sheet1")));  // kinds are lower case
  EXPECT_TRUE(VarIsClear(excel.FindObjectInCollection("table", "Worksheets", "Sheet1")));
  EXPECT_THROW(excel.FindObjectInCollection("cell", "Worksheets", "Sheet1"), EVariantError);  // no current cell
}

TEST_F(VofficeTest, FindCellVisitsEveryHitOnceThenStartsAgain) {
  SheetWith({{"A1", "total: 1"}, {"C2", "Total: 2"}, {"B5", "no match"}, {"D9", "total outside"}});
  struct Step {
    bool found;
    const char* text;
    int column, row;
  } steps[] = {
      {true, "total: 1", 1, 1},  // the top-left cell counts too
      {true, "Total: 2", 3, 2},
      {false, "Total: 2", 3, 2},  // the end: the outputs keep the last hit
      {true, "total: 1", 1, 1},  // a new search
  };
  for (const Step& s : steps) {
    AnsiString text = "untouched";
    int column = -1, row = -1;
    EXPECT_EQ(excel.FindCell("TOTAL", &text, &column, &row, "A1:D8"), s.found);
    if (s.found) {
      EXPECT_EQ(text, s.text);
    } else {
      EXPECT_EQ(text, "untouched");
      EXPECT_TRUE(VarIsClear(excel.lastFound));
    }
    EXPECT_EQ(column, s.column);
    EXPECT_EQ(row, s.row);
  }
  EXPECT_EQ(excel.cell.OlePropertyGet("Text").AsString(), "total: 1");
}

TEST_F(VofficeTest, FindCellWithOneHitOrNoneAndWithoutOutputs) {
  SheetWith({{"B2", "alone"}});
  EXPECT_TRUE(excel.FindCell("alone", nullptr, nullptr, nullptr, "A1:C3"));
  EXPECT_FALSE(excel.FindCell("alone", nullptr, nullptr, nullptr, "A1:C3"));  // not the same cell again
  EXPECT_FALSE(excel.FindCell("absent", nullptr, nullptr, nullptr, "A1:C3"));
  EXPECT_THROW(excel.FindCell("alone", nullptr, nullptr, nullptr, "nonsense"), EOleException);
}

}  // namespace
