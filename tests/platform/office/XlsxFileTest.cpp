// Books as .xlsx files: a book written by hand with shared strings, rich runs,
// inline strings and the other cell kinds; what is written reads back as it
// was; damaged books fail with a message naming the part and change nothing.
#include "platform/office/XlsxFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "XlsxTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

using xlsxtest::OneSheetBook;

// Keys are (row, column), counted from 1. The result points into the sheet, so it is good only
// while the sheet keeps that cell; null means there is no such cell, which differs from a cell
// with empty text.
const XlsxCell* At(const XlsxSheet& sheet, int row, int column) {
  const auto it = sheet.cells.find({row, column});
  return it == sheet.cells.end() ? nullptr : &it->second;
}

TEST(XlsxFile, ReadsAHandWrittenBookWithSharedStrings) {
  // Shared strings: plain, rich runs with a phonetic run that does not count,
  // an escaped carriage return, kept blanks, and an empty item.
  const std::string sst =
      "<si><t>Alpha</t></si>"
      "<si><r><rPr><b/></rPr><t>Be</t></r><r><t xml:space=\"preserve\">ta </t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
      "<si><t>one_x000D_two</t></si>"
      "<si/>"
      "<si><t>Кириллица &amp; &lt;tags&gt;</t></si>";
  // A cell without an address takes the place after the one before it: the nameless cell after F2
  // is G2. In the same way the row without a number is row 3, and its first cell is A3. String
  // indexes count from 0, so index 3 is the empty item and index 4 the Cyrillic text, placed in
  // AB3, column 28.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\"><v>3.5</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>inline</t></is></c>"
      "<c r=\"C2\" t=\"b\"><v>1</v></c><c r=\"D2\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"E2\" t=\"str\"><f>A1&amp;\"!\"</f><v>Alpha!</v></c><c r=\"F2\" s=\"3\"/><c t=\"s\"><v>3</v></c></row>"
      "<row><c><v>-1E-3</v></c><c r=\"AB3\" t=\"s\"><v>4</v></c></row>";
  XlsxBook book;
  std::string error;
  ASSERT_TRUE(ReadXlsx(OneSheetBook(rows, sst), book, error)) << error;
  ASSERT_EQ(book.sheets.size(), 1u);
  const XlsxSheet& sheet = book.sheets[0];
  EXPECT_EQ(sheet.name, "Data");

  // isText decides which of the two values is compared. Booleans and errors are read as text, so
  // C2 gives "TRUE", and a formula cell gives its stored result, not the formula.
  struct Expected {
    int row, column;
    bool isText;
    const char* text;
    double number;
  } expected[] = {
      {1, 1, true, "Alpha", 0},  {1, 2, true, "Beta ", 0},    {1, 3, false, "", 3.5},
      {2, 1, true, "one\rtwo", 0}, {2, 2, true, "inline", 0}, {2, 3, true, "TRUE", 0},
      {2, 4, true, "#DIV/0!", 0}, {2, 5, true, "Alpha!", 0},  {2, 7, true, "", 0},
      {3, 1, false, "", -0.001},  {3, 28, true, "Кириллица & <tags>", 0},
  };
  // The rows hold twelve cells and eleven are expected.
  EXPECT_EQ(sheet.cells.size(), std::size(expected));  // F2 holds only a style
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.column));
    const XlsxCell* cell = At(sheet, e.row, e.column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->isText, e.isText);
    if (e.isText) EXPECT_EQ(cell->text, e.text);
    else EXPECT_DOUBLE_EQ(cell->number, e.number);
  }
}

TEST(XlsxFile, FollowsTheRelationshipsToItsParts) {
  // The book lives in another folder and names its sheets by relationship,
  // not by position; a chart sheet holds no cells and is left out.
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"a\" Type=\"" + xlsxtest::kDocRels + "/worksheet\" Target=\"../sheets/second.xml\"/>"
      "<Relationship Id=\"b\" Type=\"" + xlsxtest::kDocRels + "/worksheet\" Target=\"./first.xml\"/>"
      "<Relationship Id=\"c\" Type=\"" + xlsxtest::kDocRels + "/chartsheet\" Target=\"chart.xml\"/>"
      "</Relationships>";
  // The elements carry the prefix x, so the reader has to go by namespace and not by the literal
  // tag name. Sheet order comes from this list, not from the relationships: First uses id b and
  // Second id a.
  const std::string workbook =
      "<x:workbook xmlns:x=\"" + xlsxtest::kMainNs + "\" xmlns:r=\"" + xlsxtest::kDocRels + "\"><x:sheets>"
      "<x:sheet name=\"First\" sheetId=\"1\" r:id=\"b\"/><x:sheet name=\"Chart\" sheetId=\"3\" r:id=\"c\"/>"
      "<x:sheet name=\"Second\" sheetId=\"2\" r:id=\"a\"/></x:sheets></x:workbook>";
  // Targets are resolved from the folder of the part that names them: from book/,
  // "../sheets/second.xml" is sheets/second.xml and "./first.xml" is book/first.xml. No chart.xml
  // is packed, so the book reads only if the chart sheet is skipped without opening its part.
  const std::string bytes = xlsxtest::ZipOf({{"_rels/.rels", xlsxtest::RootRels("/book/main.xml")},
                                             {"book/main.xml", workbook},
                                             {"book/_rels/main.xml.rels", rels},
                                             {"book/first.xml", xlsxtest::Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                                             {"sheets/second.xml", xlsxtest::Sheet("<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>")}});
  XlsxBook book;
  std::string error;
  ASSERT_TRUE(ReadXlsx(bytes, book, error)) << error;
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].name, "First");
  EXPECT_EQ(book.sheets[1].name, "Second");
  // The two sheets fill different cells, A1 and B2, so a mix-up of the parts would show.
  EXPECT_NE(At(book.sheets[0], 1, 1), nullptr);
  EXPECT_NE(At(book.sheets[1], 2, 2), nullptr);
}

TEST(XlsxFile, WhatIsWrittenReadsBackAsItWas) {
  XlsxBook book;
  XlsxSheet first{"Первый лист", {}};
  // These values lose something if written carelessly: the sign of negative zero, the last digits
  // of 0.1, or the smallest positive double, which would turn into 0 with too few digits.
  const double numbers[] = {0, -0.0, 0.1, 1e300, -123456789.125, std::numeric_limits<double>::denorm_min()};
  for (size_t i = 0; i < std::size(numbers); ++i) first.cells[{1, int32_t(i + 1)}] = XlsxCell::Number(numbers[i]);
  // Each text is altered by a plain XML round trip or lies close to one that is. A carriage return
  // is normalised to a line feed unless escaped, the bell character is not allowed in XML 1.0, and
  // "_x0041_" would come back as "A" if its underscore were not escaped too. Empty text must
  // remain a cell.
  const char* texts[] = {"plain", "  blanks kept  ", "tab\tand\nlines\r\n", "bell\x07", "_x0041_ stays literal",
                         "<&>\"'", "Ünïcødé ✓", ""};
  for (size_t i = 0; i < std::size(texts); ++i) first.cells[{2, int32_t(i + 1)}] = XlsxCell::Text(texts[i]);
  // The last row and column a sheet may have, XFD1048576, so the limits themselves are shown to be
  // allowed.
  first.cells[{1048576, 16384}] = XlsxCell::Text("far corner");
  book.sheets.push_back(first);
  book.sheets.push_back(XlsxSheet{"Empty", {}});

  std::string bytes, error;
  ASSERT_TRUE(EncodeXlsx(book, bytes, error)) << error;
  XlsxBook back;
  ASSERT_TRUE(ReadXlsx(bytes, back, error)) << error;
  ASSERT_EQ(back.sheets.size(), 2u);
  EXPECT_EQ(back.sheets[0].name, "Первый лист");
  EXPECT_EQ(back.sheets[1].name, "Empty");
  EXPECT_TRUE(back.sheets[1].cells.empty());
  ASSERT_EQ(back.sheets[0].cells.size(), first.cells.size());
  for (const auto& [key, cell] : first.cells) {
    SCOPED_TRACE(std::to_string(key.first) + "," + std::to_string(key.second));
    const XlsxCell* read = At(back.sheets[0], key.first, key.second);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, cell);
    if (!cell.isText) {
      // Negative zero equals zero when compared as a double, so a lost sign needs this separate
      // check.
      EXPECT_EQ(std::signbit(read->number), std::signbit(cell.number));
    }
  }
}

TEST(XlsxFile, WritesWhatTheFormatCannotHoldAsItCan) {
  XlsxBook book;
  book.sheets.push_back(XlsxSheet{"S", {}});
  // NaN has no number form in the file. It is written as an error value, and errors are read back
  // as text, so the cell changes its kind.
  book.sheets[0].cells[{1, 1}] = XlsxCell::Number(std::nan(""));
  // The lone byte E9 at the end is not valid UTF-8. It is taken as Latin-1, and the same letter
  // comes back as two bytes of UTF-8.
  book.sheets[0].cells[{1, 2}] = XlsxCell::Text("caf\xE9");  // Latin-1, not UTF-8
  std::string bytes, error;
  ASSERT_TRUE(EncodeXlsx(book, bytes, error)) << error;
  XlsxBook back;
  ASSERT_TRUE(ReadXlsx(bytes, back, error)) << error;
  EXPECT_EQ(*At(back.sheets[0], 1, 1), XlsxCell::Text("#NUM!"));
  EXPECT_EQ(*At(back.sheets[0], 1, 2), XlsxCell::Text("café"));

  // A book of no sheets is written with one empty sheet, as the format wants.
  ASSERT_TRUE(EncodeXlsx(XlsxBook{}, bytes, error)) << error;
  // The variable still holds sheet "S" from the read above; finding one sheet afterwards shows
  // that reading replaces the book and does not add to it.
  ASSERT_TRUE(ReadXlsx(bytes, back, error)) << error;
  ASSERT_EQ(back.sheets.size(), 1u);
  EXPECT_EQ(back.sheets[0].name, "Sheet1");
}

TEST(XlsxFile, DamagedBooksFailWithTheirPartNamedAndChangeNothing) {
  const std::string sheetPart = "xl/worksheets/sheet1.xml";
  // Each case breaks one thing and gives a piece of the message expected. Limits are tested one
  // step beyond: XFE is column 16385, row 1048577 follows the last row, and string index 1 fails
  // with a single string, whose index is 0. In the last case two sheets are listed but only one
  // has a relationship, so 'B' is named.
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // a piece of the error
  } cases[] = {
      {"no archive", "PK\x03\x04 not really", "not a book"},
      {"empty input", "", "xl/workbook.xml: the part is missing"},  // libzip reads it as an empty archive
      {"no workbook", xlsxtest::ZipOf({{"_rels/.rels", xlsxtest::RootRels()}}), "xl/workbook.xml: the part is missing"},
      {"malformed XML", OneSheetBook("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), sheetPart},
      {"undeclared entity", OneSheetBook("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&lol;</v></c></row>"), sheetPart},
      {"string index beyond the strings", OneSheetBook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si>"),
       "cell A1: no shared string 1"},
      {"negative string index", OneSheetBook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", "<si><t>a</t></si>"),
       "no shared string"},
      {"column beyond the sheet", OneSheetBook("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), "XFE1 outside the sheet"},
      {"row beyond the sheet", OneSheetBook("<row r=\"1048577\"><c><v>1</v></c></row>"), "outside the sheet"},
      {"row zero", OneSheetBook("<row r=\"0\"/>"), "outside the sheet"},
      {"no number", OneSheetBook("<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"), "not a number: 12abc"},
      {"unknown cell kind", OneSheetBook("<row r=\"1\"><c r=\"A1\" t=\"zz\"><v>1</v></c></row>"), "unknown type zz"},
      {"sheet without its part",
       xlsxtest::ZipOf({{"_rels/.rels", xlsxtest::RootRels()},
                        {"xl/workbook.xml", xlsxtest::Workbook({"A", "B"})},
                        {"xl/_rels/workbook.xml.rels", xlsxtest::WorkbookRels(1, false)},
                        {"xl/worksheets/sheet1.xml", xlsxtest::Sheet("")}}),
       "sheet 'B' names no part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XlsxBook book;
    // A sheet is put in beforehand so that a failed read can be seen to leave the caller's book as
    // it was, neither emptied nor half filled.
    book.sheets.push_back(XlsxSheet{"kept", {}});
    std::string error;
    EXPECT_FALSE(ReadXlsx(c.bytes, book, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "kept");
  }
}

TEST(XlsxFile, ARelationshipCannotClimbOutOfTheArchive) {
  // A target above the root is no part: the book then has no workbook to read.
  const std::string bytes = xlsxtest::ZipOf({{"_rels/.rels", xlsxtest::RootRels("../../etc/workbook.xml")},
                                             {"xl/workbook.xml", xlsxtest::Workbook({})}});
  XlsxBook book;
  std::string error;
  ASSERT_TRUE(ReadXlsx(bytes, book, error)) << error;  // falls back to the usual part
  // The usual part lists no sheets, so success with an empty book is what reading it gives.
  EXPECT_TRUE(book.sheets.empty());
}

TEST(XlsxFile, FilesAreReplacedWholeAndKeepTheirMode) {
  TempFolder tmp;
  const std::string path = tmp / "book.xlsx";
  XlsxBook book;
  book.sheets.push_back(XlsxSheet{"S", {{{1, 1}, XlsxCell::Text("one")}}});
  std::string error;
  ASSERT_TRUE(SaveXlsxFile(book, path, error)) << error;
  // The mode is set to one that a newly created file would not normally get, so the second save
  // shows whether the old mode is carried over to the new content.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  book.sheets[0].cells[{1, 1}] = XlsxCell::Text("two");
  ASSERT_TRUE(SaveXlsxFile(book, path, error)) << error;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  XlsxBook back;
  ASSERT_TRUE(LoadXlsxFile(path, back, error)) << error;
  EXPECT_EQ(back.sheets[0].cells.at({1, 1}).text, "two");
  // Counts the entries of the folder: the book alone must remain after two saves.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);  // no temporary left

  // Saving does not create the missing folder; it fails, and like a failed load it names the path
  // in the message.
  EXPECT_FALSE(SaveXlsxFile(book, tmp / "missing/book.xlsx", error));
  EXPECT_NE(error.find("missing/book.xlsx"), std::string::npos) << error;
  EXPECT_FALSE(LoadXlsxFile(tmp / "none.xlsx", back, error));
  EXPECT_NE(error.find("none.xlsx"), std::string::npos) << error;
}

}  // namespace
