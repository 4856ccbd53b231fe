// Spreadsheet books as .xlsx files (Office Open XML): a zip archive of XML
// parts, read and written with libzip and libxml2. What is kept of a book:
// its sheets in order, each with its name and its cells' values (numbers and
// texts: shared, inline and formula results; booleans and errors come in as
// the texts the spreadsheet shows for them). Formats, formulas, styles and
// everything else are neither read nor written.
//
// Books come from outside, so the reader trusts nothing: a damaged archive,
// malformed XML, a part larger than kMaxXlsxPartBytes, a cell outside the
// sheet or a string index outside the shared strings fail the read with a
// message naming the part; no entity is expanded and nothing is fetched from
// the network.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XlsxCell {
  bool isText = false;
  double number = 0;
  std::string text;  // UTF-8

  static XlsxCell Number(double v) { return XlsxCell{false, v, std::string()}; }
  static XlsxCell Text(std::string v) { return XlsxCell{true, 0, std::move(v)}; }
  friend bool operator==(const XlsxCell&, const XlsxCell&) = default;
};

// Row, then column, both 1-based: the map runs through a sheet by rows.
using XlsxCellKey = std::pair<int32_t, int32_t>;

struct XlsxSheet {
  std::string name;
  std::map<XlsxCellKey, XlsxCell> cells;
};

struct XlsxBook {
  std::vector<XlsxSheet> sheets;
};

// The largest part the reader unpacks.
constexpr uint64_t kMaxXlsxPartBytes = uint64_t(1) << 30;

// book is replaced only when the read succeeds; error says what failed.
bool ReadXlsx(std::string_view bytes, XlsxBook& book, std::string& error);
bool LoadXlsxFile(const std::string& path, XlsxBook& book, std::string& error);

// The archive's bytes. Texts that are not valid UTF-8 are written as their
// Latin-1 reading; characters XML cannot hold are escaped the way the format
// provides (_xHHHH_), so they read back as they were.
bool EncodeXlsx(const XlsxBook& book, std::string& bytes, std::string& error);
// The file is written beside the target and renamed over it, so an existing
// book is replaced whole or not at all.
bool SaveXlsxFile(const XlsxBook& book, const std::string& path, std::string& error);
