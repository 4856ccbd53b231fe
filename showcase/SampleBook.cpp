#include "showcase/SampleBook.h"

#include <string>

#include "QolnLib/grid/Vgrid.h"
#include "QolnLib/grid/vBookEngine.h"

namespace showcase {

namespace {

zvar Z(const std::string& text) { return zvar(text); }

void FillVisitors(vCellEngine& s) {
  // Heads with sort buttons; the first column carries the row numbers.
  s.CreateHeadedColumns(zvar("#;28;40;-;|Host;90;160;SORTBUTTON;|Hits;44;80;SORTBUTTON;|"
                             "Bytes;56;90;SORTBUTTON;|KB;48;80;-;"),
                        true, 1);
  const char* hosts[] = {"alpha.example", "bravo.example", "charlie.example", "delta.example",
                         "echo.example",  "foxtrot.example", "golf.example",  "hotel.example",
                         "india.example", "juliet.example", "kilo.example",   "lima.example"};
  const int n = int(sizeof hosts / sizeof hosts[0]);
  s.SetGridSize(5, n + 1);
  s.FixedRows = 1;
  s.AllowVSort = true;
  for (int i = 0; i < n; ++i) {
    const int r = i + 1;
    const int hits = (i * 37 + 11) % 97 + 3;
    const int bytes = hits * (1500 + i * 211);
    s.SetCellText(1, r, Z(hosts[i]));
    s.SetCellText(2, r, Z(std::to_string(hits)));
    s.SetCellText(3, r, Z(std::to_string(bytes)));
    s.SetCellText(4, r, Z("=" + std::to_string(bytes) + "/1024"));
    s.RowVNames.data[r] = AnsiString(hosts[i]);
  }
  s.SetLeftNumerate(true, 0);
  // The kilobytes have as many digits as their quotients give: the column
  // takes the width its widest figure needs.
  s.AutocorrectCellsSizeInRange(vRect<int>(4, 0, 4, n), true, false);
}

void FillSamples(vCellEngine& s) {
  s.SetGridSize(6, 8);
  s.FixedRows = 1;
  s.FixedCols = 1;
  s.SetTopNumerate(true, 0);
  s.SetLeftNumerate(true, 0);
  s.ChangeColsWidth(56, 1, 5);
  for (int c = 1; c < 5; ++c)
    for (int r = 1; r < 5; ++r) s.SetCellText(c, r, Z(std::to_string((c * 7 + r * 13) % 50 - 10)));
  vRect<int> range(1, 1, 4, 4);
  s.CreateCrArrayObject(zvar("adc"), zvar("type=INT16;size=2;unit='mV';"), TColor(0xB0F0FF), zvar(), &range);
  s.CreateExtDrawCell(1, 6, zvar("rich"), zvar("[Bold#1]:|Rich :|[Bold#0]:|[Int#70]:|[Width#40]:|{#hbar}"));
  s.ChangeColsWidth(90, 1, 1);
}

void FillNotes(vCellEngine& s) {
  s.SetGridSize(3, 6);
  s.FixedRows = 1;
  // Cell by cell: a list of values would read the apostrophe in "head's" as
  // the start of a quoted part and keep the rest of its row in one cell.
  const char* rows[][3] = {{"Topic", "Note", "Done"},
                           {"Sorting", "Click a head's button twice", "yes"},
                           {"Editing", "Type or press F2", "yes"},
                           {"Sheets", "Pick a tab below", "yes"},
                           {"Visitors", "=RowCount('Visitors')-1", "hosts"}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) s.SetCellText(c, r, Z(rows[r][c]));
  s.ChangeColsWidth(80, 0, 0);
  s.ChangeColsWidth(200, 1, 1);
  s.AutocorrectCellsSizeInRange(vRect<int>(2, 0, 2, 4), true, false);
}

}  // namespace

void FillSampleBook(TVGrid& grid, TVGrid* lister) {
  vBookEngine& book = *grid.BookEngine;
  vCellEngine* first = book.CreateSheet("Visitors", true, false, false, true);
  // The grid's own first sheet goes; the book keeps the three.
  while (book.SheetCount() > 1 && book.Sheets.GetItem(0) != first) book.DeleteSheet(zvar(book.Sheets.GetItem(0)->Name));
  if (first) FillVisitors(*first);
  if (vCellEngine* s = book.CreateSheet("Samples", false, false, false, true)) FillSamples(*s);
  if (vCellEngine* s = book.CreateSheet("Notes", false, false, false, true)) FillNotes(*s);
  if (lister) grid.SetSheetLister(lister);
  book.CheckBookProp(false);
  book.ApplyProperty(false);
}

}  // namespace showcase
