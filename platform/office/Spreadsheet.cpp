/*
 * Runs a small spreadsheet behind the late-bound Invoke interface. The objects handed to callers
 * are thin: they share the application's state and, below the books collection, one book's state,
 * and add a sheet index or a rectangle. An Invoke on an object of a book first checks that the
 * book is open, then tells a property set from the rest by its flag, then compares the name with
 * the members it knows; NoMember ends an unknown one. Cell reads and writes go to the XlsxBook in
 * memory, and files are touched by Open, Save and SaveAs.
 */
#include "platform/office/Spreadsheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/office/CellAddress.h"
#include "platform/office/XlsxFile.h"
#include "platform/rtl/TextCase.h"

namespace {

// Shared by the workbook, sheet and range objects made for one book, so a change through one is
// seen through the others.
struct BookState {
  std::string name;      // "Book1", or the file's name once opened or saved
  std::string fullName;  // the file's path; the name while never saved
  XlsxBook data;
  // Objects the caller still holds outlive a close, so CheckOpen reads this flag to refuse their
  // later calls.
  bool open = true;
  // An index into data.sheets. It can lie past the end when a loaded file held no worksheet, which
  // ActiveSheet checks for.
  size_t activeSheet = 0;
};

struct AppState {
  std::vector<std::shared_ptr<BookState>> books;
  std::shared_ptr<BookState> active;
  // Not lowered on a close, so a second Add gives "Book2" even when "Book1" is gone.
  int nextBookNumber = 1;
};

// Setting bit 0x20 turns an ASCII capital into its small letter, so "VALUE" matches "Value". This
// suits member names made of letters; it is no general text comparison, as it would also equate
// "@" with the backquote.
bool Is(std::string_view name, std::string_view member) {
  if (name.size() != member.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if ((name[i] | 0x20) != (member[i] | 0x20)) return false;
  return true;
}

[[noreturn]] void Fail(std::string_view object, std::string_view member, std::string_view why) {
  throw EOleException(std::string(member) + " of " + std::string(object) + " failed: " + std::string(why));
}

[[noreturn]] void NoMember(std::string_view object, std::string_view member) {
  throw EOleException(std::string(object) + " has no member '" + std::string(member) + "'");
}

// An empty variant counts as an argument left out, so a caller can skip an optional one by passing
// Variant().
bool Given(std::span<const Variant> args, size_t i) { return i < args.size() && !VarIsEmpty(args[i]); }

const Variant& Arg(std::span<const Variant> args, size_t i, std::string_view object, std::string_view member) {
  if (!Given(args, i)) Fail(object, member, "an argument is missing");
  return args[i];
}

// The position (from 0) an "Item" argument names: a name, compared case-blind,
// or an index from 1.
template <class NameAt>
size_t ItemPosition(const Variant& key, size_t count, NameAt nameAt, std::string_view object, std::string_view member) {
  // A text is matched as a name even when it is made of digits: Item("2") looks for something
  // called "2", while Item(2) takes the second entry.
  if (key.VarType() == varString) {
    for (size_t i = 0; i < count; ++i)
      if (FoldedEquals(nameAt(i), key.AsString().view())) return i;
    Fail(object, member, "nothing named " + key.AsString().str());
  }
  const double index = key.AsDouble();
  // Written as a negated range test so that NaN, which fails the comparisons, is refused too. A
  // fraction is cut: 2.7 gives position 1, the second entry.
  if (!(index >= 1 && index <= double(count))) Fail(object, member, "subscript out of range");
  return size_t(index) - 1;
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void CheckOpen(const BookState& book, std::string_view object) {
  if (!book.open) throw EOleException(std::string(object) + ": the book has been closed");
}

std::string CellText(const XlsxCell& cell) { return cell.isText ? cell.text : GeneralNumberText(cell.number); }

std::string AbsoluteAddress(const CellRect& r) {
  std::string text = "$" + ColumnLetters(r.left) + "$" + std::to_string(r.top);
  if (r.top != r.bottom || r.left != r.right)
    text += ":$" + ColumnLetters(r.right) + "$" + std::to_string(r.bottom);
  return text;
}

// Declared ahead because ranges hand back sheets and collections hand back books, while the
// definitions need the complete classes.
Variant NewBookObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book);
Variant NewSheetObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, size_t sheet);

// A rectangle on one sheet, held as coordinates and not as pointers to cells. The sheet is kept by
// index because the sheet list may reallocate when one is added; sheets are appended and not
// removed here, so an index goes on meaning the same sheet.
class RangeObject : public IDispatch {
public:
  RangeObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, size_t sheet, CellRect rect)
      : app_(std::move(app)), book_(std::move(book)), sheet_(sheet), rect_(rect) {}

  const CellRect& rect() const { return rect_; }
  const BookState* book() const { return book_.get(); }
  size_t sheet() const { return sheet_; }

  Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) override {
    CheckOpen(*book_, "Range");
    if (flags & DISPATCH_PROPERTYPUT) {
      if (Is(name, "Value")) return SetValue(args);
      NoMember("Range", name);
    }
    if (Is(name, "Row")) return Variant(rect_.top);
    if (Is(name, "Column")) return Variant(rect_.left);
    // A whole sheet has 1048576 * 16384 = 17179869184 cells, beyond 32 bits but exact in a double.
    if (Is(name, "Count")) return Variant(double(rect_.Width() * rect_.Height()));
    if (Is(name, "Address")) return Variant(AnsiString(AbsoluteAddress(rect_)));
    if (Is(name, "Text")) {
      const XlsxCell* cell = Find(rect_.top, rect_.left);
      return Variant(AnsiString(cell ? CellText(*cell) : std::string()));
    }
    if (Is(name, "Value")) {
      // For a range of several cells the top-left one answers. A cell absent from the map reads as
      // an empty variant here, whereas Text gives "" for it.
      const XlsxCell* cell = Find(rect_.top, rect_.left);
      if (!cell) return Variant();
      return cell->isText ? Variant(AnsiString(cell->text)) : Variant(cell->number);
    }
    if (Is(name, "Worksheet")) return NewSheetObject(app_, book_, sheet_);
    if (Is(name, "Item") || Is(name, "Cells")) return Cell(name, args);
    if (Is(name, "Find")) return FindText(args);
    NoMember("Range", name);
  }

private:
  XlsxSheet& Sheet() const { return book_->data.sheets[sheet_]; }

  const XlsxCell* Find(int32_t row, int32_t column) const {
    const auto& cells = Sheet().cells;
    const auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it->second;
  }

  // The bounds are those of the sheet, not of the range, so Item and Cells may reach past the
  // range's own corners.
  Variant CellAt(int64_t row, int64_t column, std::string_view member) const {
    if (row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns)
      Fail("Range", member, "the cell lies outside the sheet");
    const CellRect one{int32_t(row), int32_t(column), int32_t(row), int32_t(column)};
    return Variant(std::make_shared<RangeObject>(app_, book_, sheet_, one));
  }

  // Item(index) counts by rows through the range's width; Item(row, column)
  // and Cells(row, column) count from the range's top-left cell.
  Variant Cell(std::string_view member, std::span<const Variant> args) const {
    const int64_t first = int64_t(Arg(args, 0, "Range", member).AsDouble());
    if (Given(args, 1)) {
      // Both positions count from 1 at the top-left cell: on B2:D5, Cells(2, 3) gives row 2 + 2 -
      // 1 = 3 and column 2 + 3 - 1 = 4, the cell D3.
      const int64_t column = int64_t(args[1].AsDouble());
      return CellAt(rect_.top + first - 1, rect_.left + column - 1, member);
    }
    // The division and remainder below need first - 1 to be zero or more; a negative remainder
    // would point left of the range.
    if (first < 1) Fail("Range", member, "the index lies outside the range");
    const int64_t width = rect_.Width();
    // On B2:D5 the width is 3, so Item(5) gives row 2 + 4 / 3 = 3 and column 2 + 4 % 3 = 3, the
    // cell C3. Item(13) carries on below the range, to B6.
    return CellAt(rect_.top + (first - 1) / width, rect_.left + (first - 1) % width, member);
  }

  Variant SetValue(std::span<const Variant> args) {
    if (args.empty()) Fail("Range", "Value", "no value given");
    const Variant& value = args.back();
    // Checked before the first write, so a refused range is left as it was. One whole column has
    // 1048576 cells and is already over the limit; a whole row of 16384 is not.
    if (rect_.Width() * rect_.Height() > 1000000) Fail("Range", "Value", "the range is too large");
    auto& cells = Sheet().cells;
    for (int32_t r = rect_.top; r <= rect_.bottom; ++r) {
      for (int32_t c = rect_.left; c <= rect_.right; ++c) {
        switch (value.VarType()) {
          // An empty cell is one absent from the map, so setting nothing removes the entry.
          case varEmpty: cells.erase({r, c}); break;
          case varDouble: cells[{r, c}] = XlsxCell::Number(value.AsDouble()); break;
          // Stored as text without looking for a number in it: "12" stays a text.
          case varString: cells[{r, c}] = XlsxCell::Text(value.AsString().str()); break;
          // The kind is the same for every cell, so an object is refused at the first one, before
          // anything is written.
          case varDispatch: Fail("Range", "Value", "an object is no value");
        }
      }
    }
    return Variant();
  }

  // Walks the sheet's filled cells in map order, by row and then column, in two passes. On A1:B3
  // with the start at A2 the order is B2, A3, B3, then A1, B1, A2. Empty cells are not in the map
  // and so are not visited.
  Variant FindText(std::span<const Variant> args) const {
    const std::string what = Arg(args, 0, "Range", "Find").AsString().str();
    XlsxCellKey after{rect_.top, rect_.left};
    if (Given(args, 1)) {
      // A variant holding no range casts to null and is refused, as is a range of another book or
      // sheet. Of a larger range, the top-left cell is the one that counts.
      const auto* cell = dynamic_cast<const RangeObject*>(args[1].AsDispatch());
      if (!cell || cell->book() != book_.get() || cell->sheet() != sheet_ ||
          !rect_.Contains(cell->rect().top, cell->rect().left))
        Fail("Range", "Find", "the cell to search after lies outside the range");
      after = {cell->rect().top, cell->rect().left};
    }
    const auto& cells = Sheet().cells;
    // The const key makes this the map's own element type; without it each call would copy the
    // entry into a temporary.
    const auto matches = [&](const std::pair<const XlsxCellKey, XlsxCell>& entry) {
      // Map order runs through whole rows, so cells left or right of the range have to be passed
      // over.
      return rect_.Contains(entry.first.first, entry.first.second) &&
             FindFolded(CellText(entry.second), what) != std::string::npos;
    };
    const auto hit = [&](const XlsxCellKey& key) { return CellAt(key.first, key.second, "Find"); };
    // After the start cell to the range's end, then from the range's start
    // round to the start cell itself.
    for (auto it = cells.upper_bound(after); it != cells.end() && it->first.first <= rect_.bottom; ++it)
      if (matches(*it)) return hit(it->first);
    // Column 0 sorts before every real column, so the pass begins with the first filled cell of
    // the top row.
    for (auto it = cells.lower_bound({rect_.top, 0}); it != cells.end() && it->first <= after; ++it)
      if (matches(*it)) return hit(it->first);
    return Variant(DispatchPtr());
  }

  std::shared_ptr<AppState> app_;
  std::shared_ptr<BookState> book_;
  size_t sheet_;
  CellRect rect_;
};

// One worksheet, addressed by book and index. Renaming it does not disturb objects already handed
// out, since none refers to it by name.
class SheetObject : public IDispatch {
public:
  SheetObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, size_t sheet)
      : app_(std::move(app)), book_(std::move(book)), sheet_(sheet) {}

  Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) override {
    CheckOpen(*book_, "Worksheet");
    XlsxSheet& sheet = book_->data.sheets[sheet_];
    if (flags & DISPATCH_PROPERTYPUT) {
      if (!Is(name, "Name")) NoMember("Worksheet", name);
      if (args.empty() || args.back().AsString().IsEmpty()) Fail("Worksheet", "Name", "a sheet needs a name");
      sheet.name = args.back().AsString().str();
      return Variant();
    }
    if (Is(name, "Name")) return Variant(AnsiString(sheet.name));
    if (Is(name, "Range")) {
      auto rect = ParseRangeAddress(Arg(args, 0, "Worksheet", name).AsString().view());
      // A second argument widens the first to the smallest rectangle holding both: "B5" and "D2"
      // give B2:D5. If either text fails to parse, rect is empty and the error below is raised.
      if (rect && Given(args, 1)) {
        const auto other = ParseRangeAddress(args[1].AsString().view());
        if (!other) rect.reset();
        else rect = CellRect{std::min(rect->top, other->top), std::min(rect->left, other->left),
                             std::max(rect->bottom, other->bottom), std::max(rect->right, other->right)};
      }
      if (!rect) Fail("Worksheet", name, "not a range address: " + args[0].AsString().str());
      return Variant(std::make_shared<RangeObject>(app_, book_, sheet_, *rect));
    }
    if (Is(name, "Cells")) {
      const CellRect all{1, 1, kMaxSheetRows, kMaxSheetColumns};
      // Borrows the range's indexing with a rectangle covering the sheet, so Cells(3, 2) is B3 and
      // Cells(16385) is A2. The temporary may end with this call because the cell object it makes
      // holds its own shared pointers.
      RangeObject whole(app_, book_, sheet_, all);
      return whole.Invoke("Cells", DISPATCH_PROPERTYGET, args);
    }
    if (Is(name, "Activate")) {
      // Sets what ActiveSheet reports for this book; it does not make the book the active one.
      book_->activeSheet = sheet_;
      return Variant();
    }
    NoMember("Worksheet", name);
  }

private:
  std::shared_ptr<AppState> app_;
  std::shared_ptr<BookState> book_;
  size_t sheet_;
};

class SheetsObject : public IDispatch {
public:
  SheetsObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book)
      : app_(std::move(app)), book_(std::move(book)) {}

  Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) override {
    CheckOpen(*book_, "Worksheets");
    if (flags & DISPATCH_PROPERTYPUT) NoMember("Worksheets", name);
    auto& sheets = book_->data.sheets;
    if (Is(name, "Count")) return Variant(int(sheets.size()));
    if (Is(name, "Item")) {
      const size_t at = ItemPosition(Arg(args, 0, "Worksheets", name), sheets.size(),
                                     [&](size_t i) -> std::string_view { return sheets[i].name; }, "Worksheets", name);
      return NewSheetObject(app_, book_, at);
    }
    if (Is(name, "Add")) {
      std::string fresh;
      // Starts at the count plus one and climbs until the name is free: with "Sheet1" and "Sheet3"
      // present it finds "Sheet3" taken and uses "Sheet4".
      for (size_t n = sheets.size() + 1;; ++n) {
        fresh = "Sheet" + std::to_string(n);
        if (std::none_of(sheets.begin(), sheets.end(), [&](const XlsxSheet& s) { return FoldedEquals(s.name, fresh); }))
          break;
      }
      sheets.push_back(XlsxSheet{fresh, {}});
      book_->activeSheet = sheets.size() - 1;
      return NewSheetObject(app_, book_, sheets.size() - 1);
    }
    NoMember("Worksheets", name);
  }

private:
  std::shared_ptr<AppState> app_;
  std::shared_ptr<BookState> book_;
};

void CloseBook(AppState& app, const std::shared_ptr<BookState>& book) {
  book->open = false;
  std::erase(app.books, book);
  if (app.active == book) app.active = app.books.empty() ? nullptr : app.books.back();
}

class BookObject : public IDispatch {
public:
  BookObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book)
      : app_(std::move(app)), book_(std::move(book)) {}

  Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) override {
    CheckOpen(*book_, "Workbook");
    if (flags & DISPATCH_PROPERTYPUT) NoMember("Workbook", name);
    if (Is(name, "Name")) return Variant(AnsiString(book_->name));
    if (Is(name, "FullName")) return Variant(AnsiString(book_->fullName));
    if (Is(name, "Worksheets") || Is(name, "Sheets")) return Variant(std::make_shared<SheetsObject>(app_, book_));
    if (Is(name, "ActiveSheet")) {
      // A file holding chart sheets alone loads with no sheets, and then the answer is Nothing.
      if (book_->activeSheet >= book_->data.sheets.size()) return Variant(DispatchPtr());
      return NewSheetObject(app_, book_, book_->activeSheet);
    }
    if (Is(name, "SaveAs")) return Save(Arg(args, 0, "Workbook", name).AsString().str(), name);
    // Before a first save fullName is the bare name, so the file goes to "Book1" in the working
    // directory.
    if (Is(name, "Save")) return Save(book_->fullName, name);
    if (Is(name, "Close")) {
      CloseBook(*app_, book_);
      return Variant();
    }
    NoMember("Workbook", name);
  }

private:
  Variant Save(const std::string& path, std::string_view member) {
    std::string error;
    if (!SaveXlsxFile(book_->data, path, error)) Fail("Workbook", member, error);
    // Changed once the file is written, so a failed SaveAs leaves the book with its former path
    // and name.
    book_->fullName = path;
    book_->name = FileNameOf(path);
    return Variant();
  }

  std::shared_ptr<AppState> app_;
  std::shared_ptr<BookState> book_;
};

class BooksObject : public IDispatch {
public:
  explicit BooksObject(std::shared_ptr<AppState> app) : app_(std::move(app)) {}

  Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) override {
    if (flags & DISPATCH_PROPERTYPUT) NoMember("Workbooks", name);
    auto& books = app_->books;
    if (Is(name, "Count")) return Variant(int(books.size()));
    if (Is(name, "Item")) {
      const size_t at = ItemPosition(Arg(args, 0, "Workbooks", name), books.size(),
                                     [&](size_t i) -> std::string_view { return books[i]->name; }, "Workbooks", name);
      return NewBookObject(app_, books[at]);
    }
    if (Is(name, "Add")) {
      auto book = std::make_shared<BookState>();
      book->name = book->fullName = "Book" + std::to_string(app_->nextBookNumber++);
      book->data.sheets.push_back(XlsxSheet{"Sheet1", {}});
      return Take(std::move(book));
    }
    if (Is(name, "Open")) {
      const std::string path = Arg(args, 0, "Workbooks", name).AsString().str();
      // A path already open yields that book again, with its unsaved changes, and makes it active;
      // loading it anew would give two states for one file. The paths are compared as exact text.
      for (const auto& book : books)
        if (book->fullName == path) return NewBookObject(app_, app_->active = book);
      auto book = std::make_shared<BookState>();
      std::string error;
      // The new state is not in the list yet, so a failed load leaves the books and the active one
      // as they were.
      if (!LoadXlsxFile(path, book->data, error)) Fail("Workbooks", name, error);
      book->fullName = path;
      book->name = FileNameOf(path);
      return Take(std::move(book));
    }
    NoMember("Workbooks", name);
  }

private:
  // The last step of both Add and Open: the list and active each take a copy of the pointer before
  // it is moved into the returned object.
  Variant Take(std::shared_ptr<BookState> book) {
    app_->books.push_back(book);
    app_->active = book;
    return NewBookObject(app_, std::move(book));
  }

  std::shared_ptr<AppState> app_;
};

class ApplicationObject : public IDispatch {
public:
  ApplicationObject() : app_(std::make_shared<AppState>()) {}
  ~ApplicationObject() override {
    while (!app_->books.empty()) CloseBook(*app_, app_->books.back());
  }

  Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) override {
    if (flags & DISPATCH_PROPERTYPUT) {
      // Switches a driving program commonly sets; nothing here shows or asks.
      if (Is(name, "Visible") || Is(name, "DisplayAlerts") || Is(name, "ScreenUpdating")) return Variant();
      NoMember("Application", name);
    }
    if (Is(name, "Name")) return Variant("Orvanta Spreadsheet");
    if (Is(name, "Workbooks")) return Variant(std::make_shared<BooksObject>(app_));
    if (Is(name, "ActiveWorkbook")) return app_->active ? NewBookObject(app_, app_->active) : Variant(DispatchPtr());
    if (Is(name, "ActiveSheet")) {
      if (!app_->active) return Variant(DispatchPtr());
      // A property set was turned away above, so the flags can go on unchanged to a temporary
      // workbook object.
      return BookObject(app_, app_->active).Invoke("ActiveSheet", flags, args);
    }
    if (Is(name, "Quit")) {
      while (!app_->books.empty()) CloseBook(*app_, app_->books.back());
      return Variant();
    }
    NoMember("Application", name);
  }

private:
  std::shared_ptr<AppState> app_;
};

Variant NewBookObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book) {
  return Variant(std::make_shared<BookObject>(std::move(app), std::move(book)));
}

Variant NewSheetObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, size_t sheet) {
  return Variant(std::make_shared<SheetObject>(std::move(app), std::move(book), sheet));
}

}  // namespace

DispatchPtr NewSpreadsheetApplication() { return std::make_shared<ApplicationObject>(); }

std::string GeneralNumberText(double v) {
  char buffer[64];
  // Precision 15 rounds away binary noise: 0.1 + 0.2 shows as "0.3". The general style drops
  // trailing zeros and turns to an exponent from 1E+15 up and below 0.0001, as in "1E-05".
  char* end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15).ptr;
  std::string text(buffer, end);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}
