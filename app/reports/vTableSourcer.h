// Table sourcers turn one statistic collection into a table of text lines
// whose cells are separated by TAB: a header, the rows (0, 1, ...), the total
// line (-1) and the grand-total line (-2). An empty row text ends a table; the
// text "#" marks a row that is not shown. The template renderer and the plain
// text table read tables only through this interface.
#pragma once
#include <cstdint>
#include <iterator>
#include <vector>

#include "app/statistics/vAInfo.h"
#include "app/statistics/vCustomCollection.h"
#include "platform/rtl/AnsiString.h"

class vTableTotals {
public:
  int32_t firstCount = 0;
  int32_t secondCount = 0;
  int64_t outBytes = 0;
  int64_t inBytes = 0;

  virtual ~vTableTotals() = default;
  virtual void Reset() { *this = vTableTotals(); }
  vTableTotals& operator=(const vTableTotals&) = default;
  vTableTotals() = default;
  vTableTotals(const vTableTotals&) = default;

  void AddRow(vCustomCollection* collection, int row);
  void Add(const vTableTotals& other);
  bool IsZero() const { return firstCount == 0 && secondCount == 0 && outBytes == 0 && inBytes == 0; }
  bool SameAs(const vTableTotals& o) const {
    return firstCount == o.firstCount && secondCount == o.secondCount && outBytes == o.outBytes &&
           inBytes == o.inBytes;
  }
};

class vCustomTableSourcer {
public:
  static constexpr VTABCOLS kDefaultColumns[3] = {tcKey, tcFirstCount, tcSecondCount};
  std::vector<VTABCOLS> columns = std::vector<VTABCOLS>(std::begin(kDefaultColumns), std::end(kDefaultColumns));
  AnsiString nameTitle;  // title of column 1; empty: the collection's title
  int periodIndex = 0;
  vCustomCollection* collection = nullptr;  // not owned
  vIntervalSeries* series = nullptr;        // not owned

  virtual ~vCustomTableSourcer() = default;
  virtual void Reset() {}
  // A collection's top-row limit must be set before it is bound: the shown
  // totals of a popularity table are summed here.
  virtual void SetCollection(vCustomCollection* bound);
  // After SetCollection: the time sums look up the bound collection's kind.
  virtual void SetSeries(vIntervalSeries* bound, int period);
  virtual AnsiString GetHeaderText();
  virtual AnsiString GetRowText(int row) { (void)row; return AnsiString(); }
  virtual AnsiString GetTotalText() { return AnsiString(); }
  virtual AnsiString GetGrandTotalText() { return AnsiString(); }
  virtual bool IsEmpty() { return true; }

protected:
  // Share cell: empty on the total line, else "%2.2f%%".
  static AnsiString ShareCell(int row, long double part, long double whole);
  static void AppendCell(AnsiString& line, const AnsiString& cell);
  // A cell whose text came from a log (a path, referrer, agent, phrase,
  // host): its TAB, CR and LF show as blanks, so no text can add a cell or a
  // line to the table.
  static void AppendTextCell(AnsiString& line, const AnsiString& text);
  // Cells of codes 2 to 9 from a group of values and the shares' denominators.
  static bool AppendValueCell(AnsiString& line, VTABCOLS code, int row, const vTableTotals& values,
                              const vTableTotals& whole, bool byDisplayUnit, int32_t unit);
};

// The collection's rows over the whole range, the largest first.
class vPopTableSourcer : public vCustomTableSourcer {
public:
  vTableTotals shownTotals;  // the rows a rendered table shows (top-row limit)
  vTableTotals grandTotals;  // all rows

  void Reset() override;
  void SetCollection(vCustomCollection* bound) override;
  AnsiString GetRowText(int row) override;
  AnsiString GetTotalText() override { return GetRowText(-1); }
  AnsiString GetGrandTotalText() override { return GetRowText(-2); }
  bool IsEmpty() override { return shownTotals.IsZero() && grandTotals.IsZero(); }
};

// One row per interval of a period series, summing the interval's collection
// of the bound kind.
class vTimeDiapsTableSourcer : public vCustomTableSourcer {
public:
  vTableTotals totals;
  std::vector<vTableTotals> intervalTotals;  // one per interval, series order
  int firstInterval = 1;
  int lastInterval = 0;

  void Reset() override;
  void SetSeries(vIntervalSeries* bound, int period) override;
  AnsiString GetRowText(int row) override;
  AnsiString GetTotalText() override { return GetRowText(-1); }
  bool IsEmpty() override { return lastInterval < firstInterval; }
};

class vTableCreator {
public:
  vCustomTableSourcer* current = nullptr;
  vPopTableSourcer popSourcer;
  vTimeDiapsTableSourcer timeSourcer;

  vTableCreator() = default;
  vTableCreator(const vTableCreator&) = delete;
  vTableCreator& operator=(const vTableCreator&) = delete;

  // Without a series the popularity table, else the time table of that period.
  vCustomTableSourcer* SelectSourcer(vCustomCollection* collection, vIntervalSeries* series, int period);
};
