/*
 * Shows a collection of log sources as rows of a grid, with a property panel beside it for the
 * selected one. The constructor builds the controls and sets their first state; after that
 * RebuildRows copies the collection's item pointers into rowItems_, which links a grid row to its
 * source. shownItem_ and pageEdited track the item on the property page and its pending edit. That
 * edit is applied before a save and dropped before another list is read.
 */
#include "app/shell/TfrmLogLoc.h"

#include <chrono>
#include <cstdio>
#include <limits>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/controls/Vstringgrid.h"
#include "QolnLib/core/FOBJLIST.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr TColor kPanelColour = TColor(0xE7ECEF);

double SteadyDays() {
  using namespace std::chrono;
  // Days as a fraction, so 43200 seconds are 0.5. The steady clock does not jump when the system
  // time is set, but its start is arbitrary: only differences between two readings mean anything.
  return duration<double>(steady_clock::now().time_since_epoch()).count() / 86400.0;
}

}  // namespace

TfrmLogLoc::TfrmLogLoc(TComponent* owner) : TForm(owner), clock(SteadyDays) {
  SetName("frmLogLoc");
  SetBorderStyle(bsNone);
  SetColor(kPanelColour);
  SetBounds(0, 0, 640, 320);
  InstallLogLocPageExchange();
  pageCanvas = Canvas();
  BuildComponents();

  cellPicture_ = std::make_unique<TBitmap>();
  sg1->SetAllowClipboard(false);
  // The four property panels are each set to fill their parent, so they compete for the same
  // space; the next call asks for the disk one to begin with.
  for (TPanel* panel : {pnlDiskProp, pnlFtpProp, pnlHttpProp, pnlMailProp}) panel->SetAlign(alClient);
  ShowPropertyPanel("Disk");
  // Needs the menu items that BuildComponents made, so it cannot move above that call.
  UpdateAddMenu();
  pnlProp->SetVisible(false);
  sg1->SetInsertionLinePos(-1);
}

TfrmLogLoc::~TfrmLogLoc() {
  // The form's own OnDestroy would come after this class is gone.
  FormDestroy(this);
  // The grid paints through handlers that reach the cell picture and the
  // list; the controls must not call back once the frame is going.
  if (sg1) {
    sg1->OnDrawCell = nullptr;
    sg1->OnMiscChanged = nullptr;
    sg1->OnResize = nullptr;
  }
  OnItemSelected = nullptr;
}

// May run more than once: resetting an empty pointer does nothing.
void TfrmLogLoc::FormDestroy(TObject*) { cellPicture_.reset(); }

// The order matters. pnlHld must exist before pnlTop and sg1 are placed on it, pnlTop before its
// buttons, and popmSourceSel before its entries are added.
void TfrmLogLoc::BuildComponents() {
  pnlProp = new TPanel(this);
  pnlProp->SetName("pnlProp");
  pnlProp->SetCaption("");
  pnlProp->SetBevelOuter(bvNone);
  pnlProp->SetColor(kPanelColour);
  // With the form 640 wide the panel starts at 341 and takes the right 299 pixels.
  pnlProp->SetBounds(ClientWidth() - 299, 0, 299, ClientHeight());
  pnlProp->SetAlign(alRight);
  pnlProp->SetParent(this);

  pnlHld = new TPanel(this);
  pnlHld->SetName("pnlHld");
  pnlHld->SetCaption("");
  pnlHld->SetBevelOuter(bvNone);
  pnlHld->SetColor(kPanelColour);
  pnlHld->SetAlign(alClient);
  pnlHld->SetParent(this);

  pnlTop = new TImager(this);
  pnlTop->SetName("pnlTop");
  pnlTop->SetCaption("");
  pnlTop->SetBevelOuter(bvNone);
  pnlTop->SetBkColor(kPanelColour);
  pnlTop->SetColor(kPanelColour);
  pnlTop->SetImagerShowMode(tismManualPos);
  pnlTop->SetBounds(0, 0, pnlHld->ClientWidth(), 20);
  pnlTop->SetAlign(alTop);
  pnlTop->SetParent(pnlHld);

  // The form owns each button and pnlTop shows it, so the form frees it and no delete is needed.
  auto button = [this](const char* name, const char* caption, int left, int width) {
    auto* b = new TSpeedButton(this);
    b->SetName(name);
    b->SetCaption(caption);
    b->SetFlat(true);
    b->SetBounds(left, 0, width, 20);
    b->SetParent(pnlTop);
    return b;
  };
  sbAddSrc = button("sbAddSrc", "Add new", 2, 72);
  sbAddSrc->OnClick = [this](TObject* s) { sbAddSrcClick(s); };
  sbRemove = button("sbRemove", "Remove", 76, 72);
  sbRemove->OnClick = [this](TObject* s) { sbRemoveClick(s); };
  // The left edge is 82 from the right and the button is 80 wide, which leaves 2 pixels. The right
  // anchor set below keeps that gap when the bar is resized.
  sbMoreInfo = button("sbMoreInfo", "Options >>", pnlTop->Width() - 82, 80);
  sbMoreInfo->SetAnchors(TAnchors{akTop, akRight});
  sbMoreInfo->OnClick = [this](TObject* s) { sbMoreInfoClick(s); };

  sg1 = new TVStringGrid(this);
  sg1->SetName("sg1");
  sg1->SetAlign(alClient);
  sg1->SetParent(pnlHld);
  sg1->SetFixedCols(0);
  sg1->SetFixedRows(0);
  sg1->SetColCount(2);
  sg1->SetRowCount(1);
  sg1->SetDefaultRowHeight(48);
  sg1->SetColWidths(0, 39);
  sg1->SetColWidths(1, 280);
  // The grid paints no cell contents by itself; sg1DrawCell has to do it.
  sg1->SetDefaultDrawing(false);
  sg1->Font()->SetName("Tahoma");
  sg1->Font()->SetSize(8);
  sg1->SetGridLineWidth(0);
  sg1->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goDrawFocusSelected, goColSizing,
                               goRowSelect, goThumbTracking});
  sg1->SetScrollBars(ssVertical);
  sg1->SetDarkenCoef(-20);
  sg1->SetOutCellColor(clWhite);
  sg1->SetLineColor(TColor(0xB1B599));
  sg1->SetAllowClipboard(false);
  sg1->SetClientCol(1);
  sg1->SetAutoResizeColumns(true);
  sg1->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) { sg1DrawCell(s, c, r, rect, st); };
  sg1->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { sg1KeyDown(s, key, shift); };
  sg1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { sg1MouseDown(s, b, sh, x, y); };
  sg1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { sg1MouseMove(s, sh, x, y); };
  sg1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { sg1MouseUp(s, b, sh, x, y); };
  sg1->OnMouseLeave = [this](TObject* s, TShiftState sh, int x, int y) { sg1MouseLeave(s, sh, x, y); };
  sg1->OnMiscChanged = [this](TVStringGrid* s, MISCTVSTRINGGRIDITEM& item) { sg1MiscChanged(s, item); };
  sg1->OnResize = [this](TObject* s) { sg1Resize(s); };

  BuildKindIcons();
  BuildDiskPanel();
  BuildFtpPanel();
  BuildHttpPanel();
  BuildMailPanel();
  HookPropertyEvents();

  popmSourceSel = new TPopupMenu(this);
  popmSourceSel->SetName("popmSourceSel");
  auto entry = [this](const char* name, const char* caption) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(caption);
    // The four entries share one handler, which receives the clicked item as its sender.
    item->OnClick = [this](TObject* s) { Diskfile1Click(s); };
    popmSourceSel->Items()->Add(item);
    return item;
  };
  Diskfile1 = entry("Diskfile1", "Disk");
  FTP1 = entry("FTP1", "FTP");
  miHTTP = entry("miHTTP", "HTTP");
  miMail = entry("miMail", "Mail");

  dlgOpenLogFile = new TOpenDialog(this);
  dlgOpenLogFile->SetName("dlgOpenLogFile");
  dlgOpenLogFile->Title = "Open log file(s)";
  dlgOpenLogFile->DefaultExt = "gz";
  // Pairs of a caption and its masks, parted by "|": three choices, of which the first is the one
  // preselected.
  dlgOpenLogFile->Filter =
      "All Log files (*.gz;*.log;*.txt;*.1;...)|*.gz;*.log;*.txt;*.1;*.2;*.3|Compressed logs (*.gz)|*.gz|All files "
      "(*.*)|*.*";
  dlgOpenLogFile->Options = TOpenOptions{ofAllowMultiSelect, ofHideReadOnly, ofEnableSizing};
}

// Easy mode hides the bar with the Add, Remove and Options buttons; the result is true in both
// modes.
bool TfrmLogLoc::SetEasyMode(bool easy) {
  pnlTop->SetVisible(!easy);
  return true;
}

// The menu takes the two flags as they stand at this call. The disk and FTP entries are not
// touched.
void TfrmLogLoc::UpdateAddMenu() {
  miMail->SetVisible(!hideMail);
  miHTTP->SetVisible(!hideHttp);
}

bool TfrmLogLoc::LoadFromFile(const AnsiString& name, vLoadRefusal* refusal) {
  // Done before the load, because reading may replace the items and leave shownItem_ pointing at
  // one that is gone.
  ForgetShownItem();
  // Without a collection there is nothing to load and the result is true. The rows are rebuilt
  // after a failed load as well, so the grid matches whatever the collection then holds.
  const bool loaded = !collection || collection->LoadFromFile(name, refusal);
  RefreshList();
  return loaded;
}

bool TfrmLogLoc::SaveToFile(const AnsiString& name) {
  // Brings an edit still pending on the page into its item first; otherwise the file would get the
  // old values. Without a collection the result is false, unlike in LoadFromFile.
  ApplyChanges();
  return collection && collection->SaveToFile(name);
}

void TfrmLogLoc::RefreshList() {
  // The list may hold other items now (a project was read into it): an edit
  // still pending on the page belonged to the list that was.
  ForgetShownItem();
  RebuildRows();
}

// Drops the pointer and the edit mark without writing the edit to the item or deleting the item.
void TfrmLogLoc::ForgetShownItem() {
  shownItem_ = nullptr;
  pageEdited = false;
}

// Afterwards rowItems_[r] is the item of grid row r, in list order. The pointers are borrowed from
// the collection, so the rows must be rebuilt once items are added, removed or moved. Unlike
// RefreshList, this does not itself drop a pending edit.
void TfrmLogLoc::RebuildRows() {
  rowItems_.clear();
  if (collection)
    for (auto* n = collection->items.first; n; n = n->next) rowItems_.push_back(n->item);
  // A list without items still shows one empty row.
  sg1->SetRowCount(rowItems_.empty() ? 1 : int(rowItems_.size()));
  FitColumns();
  ShowSelectedItem();
}

vOneLogSource* TfrmLogLoc::GetSelectedItem() {
  const int row = sg1->Row();
  // The empty row of a list without items is row 0 while rowItems_ has size 0, so it gives null
  // here and not an access past the end.
  if (row < 0 || row >= int(rowItems_.size())) return nullptr;
  return rowItems_[size_t(row)];
}

// Tries 1, 2, 3 and so on and returns the first name not in the list: with "Disk%d" and the names
// Disk1 and Disk3 taken, the result is Disk2. The format must hold exactly one conversion, for an
// int.
AnsiString MakeUniqueItemName(const char* format, FOBJLIST<vOneLogSource>& list) {
  // The counter is 64 bits wide so that it can step past the largest 32-bit value and end the
  // loop; a 32-bit one would overflow there.
  for (int64_t i = 1; i <= std::numeric_limits<int32_t>::max(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, format, int(i));
    bool taken = false;
    // Stops at the first match and passes over nodes without an item.
    for (auto* n = list.first; n && !taken; n = n->next) taken = n->item && n->item->name == name;
    if (!taken) return AnsiString(name);
  }
  // Reached when each number up to the limit is taken; the caller then gets an empty name.
  return AnsiString();
}
