// Fuzz entry over spreadsheet books (.xlsx): any bytes read as a book; a book
// that reads must write, and what it writes must read back, and once written
// a book must come back unchanged. Shared by the libFuzzer target and the
// replay test of the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/office/CellAddress.h"
#include "platform/office/XlsxFile.h"

namespace fuzz_xlsx {

inline bool SameBook(const XlsxBook& a, const XlsxBook& b) {
  if (a.sheets.size() != b.sheets.size()) return false;
  for (size_t i = 0; i < a.sheets.size(); ++i) {
    if (a.sheets[i].name != b.sheets[i].name || a.sheets[i].cells.size() != b.sheets[i].cells.size()) return false;
    auto x = a.sheets[i].cells.begin();
    for (auto y = b.sheets[i].cells.begin(); y != b.sheets[i].cells.end(); ++x, ++y) {
      if (x->first != y->first || x->second.isText != y->second.isText || x->second.text != y->second.text)
        return false;
      // NaN differs from itself; a written book holds none anyway.
      if (!x->second.isText && x->second.number != y->second.number) return false;
    }
  }
  return true;
}

// Mode bit 0: write and read back what was read. The rest of the input is the
// archive.
inline int TestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  const bool roundTrip = in.Bit(0);
  const std::string_view bytes = in.text;
  XlsxBook book;
  std::string error;
  if (!ReadXlsx(bytes, book, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(book.sheets.empty());
    return 0;
  }
  for (const XlsxSheet& sheet : book.sheets)
    for (const auto& [key, cell] : sheet.cells)
      FUZZ_CHECK(key.first >= 1 && key.first <= kMaxSheetRows && key.second >= 1 && key.second <= kMaxSheetColumns);
  if (!roundTrip) return 0;

  std::string written;
  FUZZ_CHECK(EncodeXlsx(book, written, error));
  XlsxBook again;
  FUZZ_CHECK(ReadXlsx(written, again, error));
  FUZZ_CHECK(again.sheets.size() == (book.sheets.empty() ? 1 : book.sheets.size()));
  std::string rewritten;
  FUZZ_CHECK(EncodeXlsx(again, rewritten, error));
  XlsxBook third;
  FUZZ_CHECK(ReadXlsx(rewritten, third, error));
  FUZZ_CHECK(SameBook(again, third));
  return 0;
}

}  // namespace fuzz_xlsx
