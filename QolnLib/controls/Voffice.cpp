#include "QolnLib/controls/Voffice.h"

#include "platform/office/CellAddress.h"
#include "platform/rtl/FileSystem.h"

namespace {

constexpr const char* kOpenError = "[GC ERROR] {excel} Ошибка при открытии книги:";
constexpr const char* kDeleteError = "[GC ERROR] {excel} Ошибка при удалении книги:";

}  // namespace

bool vExcel::OpenBook(const AnsiString& path, bool deleteFirst) {
  // Opening the old file after a failed delete would hand out the wrong book.
  if (deleteFirst && FileExists(path) && !DeleteFile(path)) {
    if (receiver) receiver->ExcelMessage(kDeleteError + path, 0, 0);
    return false;
  }
  try {
    Variant books = excel.OlePropertyGet("Workbooks");
    if (FileExists(path)) {
      book = books.OleFunction("Open", path);
    } else {
      book = books.OleFunction("Add");
      book.OleProcedure("SaveAs", path);
    }
    return true;
  } catch (...) {
    if (receiver) receiver->ExcelMessage(kOpenError + path, 0, 0);
    return false;
  }
}

Variant vExcel::FindObjectInCollection(const AnsiString& kind, const AnsiString& collection, const AnsiString& name) {
  const Variant* owner = kind == "excel" ? &excel : kind == "book" ? &book : kind == "sheet" ? &sheet
                                                    : kind == "cell" ? &cell : nullptr;
  if (!owner) return Variant();
  Variant items = owner->OlePropertyGet(collection.view());
  const int count = items.OlePropertyGet("Count").AsInt();
  for (int i = 1; i <= count; ++i) {
    Variant item = items.OleFunction("Item", i);
    if (item.OlePropertyGet("Name").AsString() == name) return item;
  }
  return Variant();
}

bool vExcel::FindCell(const AnsiString& text, AnsiString* cellText, int* column, int* row, const AnsiString& rangeText) {
  Variant candidate;
  if (VarIsClear(lastFound)) {
    findRange = sheet.OlePropertyGet("Range", rangeText);
    // Searching after the range's last cell makes the top-left cell the first
    // looked at; by default it would come last, and the wrap test below would
    // then drop a hit there.
    const Variant last = findRange.OlePropertyGet("Item", findRange.OlePropertyGet("Count"));
    candidate = findRange.OleFunction("Find", text, last);
  } else {
    const int previousRow = lastFound.OlePropertyGet("Row").AsInt();
    const int previousColumn = lastFound.OlePropertyGet("Column").AsInt();
    if (column) *column = previousColumn;
    if (row) *row = previousRow;
    candidate = findRange.OleFunction("Find", text, lastFound);
    if (!VarIsClear(candidate)) {
      const int r = candidate.OlePropertyGet("Row").AsInt();
      const int c = candidate.OlePropertyGet("Column").AsInt();
      // The search wrapped: a hit before the previous one, or the previous one
      // itself when it is the range's only hit, was visited already.
      if (r < previousRow || (r == previousRow && c <= previousColumn)) candidate = Variant();
    }
  }
  if (VarIsClear(candidate)) {
    lastFound = Variant();
    findRange = Variant();
    return false;
  }
  lastFound = candidate;
  cell = candidate;
  if (cellText) *cellText = cell.OlePropertyGet("Text").AsString();
  if (column) *column = cell.OlePropertyGet("Column").AsInt();
  if (row) *row = cell.OlePropertyGet("Row").AsInt();
  return true;
}

AnsiString ConverToNamedExcelColumn(int column) {
  if (column < 1 || column > 702) return AnsiString();
  return AnsiString(ColumnLetters(column));
}
