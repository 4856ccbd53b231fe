/*
 * Builds a sizeable form with a string grid and a separate vertical scroll bar beside it. One
 * table of widths and headers drives the column setup, and the grid is given the bar only after
 * that.
 */
#include "app/shell/TfrmMenuTune.h"

#include <iterator>

#include "QolnLib/controls/Vstringgrid.h"
#include "platform/vcl/ScrollBar.h"

namespace {

struct Column {
  int width;
  const char* header;
};
// The column count, the widths and the header row are all taken from this array, so a column is
// added or removed here alone.
constexpr Column kColumns[] = {{23, "N"},      {16, ""},          {16, ""},         {200, "Name"},
                               {240, "Description"}, {70, "Hot key"}, {150, "Key word"}};

}  // namespace

TfrmMenuTune::TfrmMenuTune(TComponent* owner) : TForm(owner) {
  SetName("frmMenuTune");
  SetCaption("Applications");
  SetPosition(poDesktopCenter);
  SetBorderStyle(bsSizeable);
  SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
  // The column widths add up to 715, which with the scroll bar's 17 stays under this width of 760.
  SetBounds(0, 0, 760, 300);

  ScrollBar1 = new TScrollBar(this);
  ScrollBar1->SetName("ScrollBar1");
  ScrollBar1->SetParent(this);
  ScrollBar1->SetKind(sbVertical);
  ScrollBar1->SetAlign(alRight);
  ScrollBar1->SetWidth(17);
  sgLList = new TVStringGrid(this);
  sgLList->SetName("sgLList");
  sgLList->SetParent(this);
  sgLList->SetAlign(alClient);
  sgLList->SetHint("All marked items will be accelerated");
  sgLList->SetShowHint(true);

  sgLList->SetAllowClipboard(false);
  sgLList->SetColCount(int(std::size(kColumns)));
  sgLList->SetRowCount(2);
  for (int col = 0; col < int(std::size(kColumns)); ++col) {
    sgLList->SetColWidths(col, kColumns[col].width);
    sgLList->SetCells(col, 0, kColumns[col].header);
  }
  // Attached once the grid has its rows: a bar's page may not exceed its range.
  sgLList->SetVertScrollBar(ScrollBar1);
}

TfrmMenuTune::~TfrmMenuTune() = default;
