// TVGrid: the windowed control that hosts one book of sheets and shows its
// current sheet. It owns no grid logic: it turns window messages into the
// current sheet's input operations under the book's write lock, runs a change
// check after each (cursor, scroll bars, sheet lister, OnMiscItemChanged),
// publishes the sheet's settings, colours and six fonts as properties, keeps
// two optional external scroll bars in step and binds popup menu items by
// their tags 100 to 109 to ready commands.
//
// Where the code lives:
//   Vgrid.cpp             construction, Loaded, destruction, the book, painting, registration
//   VgridProperties.cpp   the published properties and their registry
//   VgridMessages.cpp     the message routing, the handlers, the change check, the cursor
//   VgridScrollBars.cpp   the external scroll bars
//   VgridFonts.cpp        the six fonts into the driver's font presets 1 to 6
//   VgridPopup.cpp        the popup commands and the removal notices
//   VgridInformator.cpp   the event sink the book and its sheets report to
//   VgridLister.cpp       the link to a grid that lists this grid's sheets
#pragma once

#include <cstdint>
#include <functional>

#include "QolnLib/grid/VgridInformator.h"
#include "QolnLib/controls/SimpleSaveConfig.h"
#include "QolnLib/grid/vBookEngine.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ScrollBar.h"

class TFont;
class TPopupMenu;

// What changed of the current sheet over one input: a one-byte bit set.
using vCellEngineChangeItem = uint8_t;
constexpr vCellEngineChangeItem kChangedTopRow = 2;
constexpr vCellEngineChangeItem kChangedLeftCol = 4;
constexpr vCellEngineChangeItem kChangedXPos = 8;
constexpr vCellEngineChangeItem kChangedYPos = 16;

// The tags of the popup menu items the control binds to its commands.
enum TVGridPopupTag : int32_t {
  kGridCopyTag = 100,
  kGridCutTag = 101,
  kGridPasteTag = 102,
  kGridMultiPasteTag = 103,
  kGridClearTag = 104,
  kGridCreatePageTag = 105,
  kGridDeletePageTag = 106,
  kGridCopyFormulasTag = 107,
  kGridCreatePageCopyTag = 108,
  kGridCopyAllTag = 109,
};

// The grid's own events; `sheet` is the sheet that raised the event.
using TVGridCellEvent = std::function<void(TObject* Sender, vCellEngine* sheet, int x, int y)>;
using TVGridMouseCellEvent = std::function<void(TObject* Sender, vCellEngine* sheet, TMouseButton Button,
                                                TShiftState Shift, int X, int Y, int cx, int cy)>;
using TVGridKeyCellEvent = std::function<void(TObject* Sender, vCellEngine* sheet, WORD& Key, TShiftState Shift)>;
using TVGridSizingBeginEvent =
    std::function<void(TObject* Sender, vCellEngine* sheet, TMouseButton Button, TShiftState Shift, bool isColSizing,
                       bool& allowSizing, int X, int Y, int cx, int cy)>;
using TVGridApplyTextEvent = std::function<void(TObject* Sender, vCellEngine* sheet, AnsiString& text,
                                                bool& allowChange, int cx, int cy)>;
using TVGridSheetEvent = std::function<void(TObject* Sender, vCellEngine* sheet)>;
using TVGridMiscItemEvent = std::function<void(TObject* Sender, vCellEngine* sheet, vCellEngineChangeItem& item)>;
using TVGridAllowEvent = std::function<void(TObject* Sender, vCellEngine* sheet, bool& allow)>;
using TVGridAllowCellEvent =
    std::function<void(TObject* Sender, vCellEngine* sheet, bool& allow, int cx, int cy)>;
using TVGridWheelEvent = std::function<void(TObject* Sender, vCellEngine* sheet, TShiftState Shift, int WheelDelta,
                                            const TPoint& MousePos, bool& Handled)>;

class TVGrid : public TCustomPanel, public vBookHolder {
  VCL_DECLARE_CLASS(TVGrid, TCustomPanel)

public:
  using EventInformator = TVGridEventInformator;

  // The window timer of the auto-scroll while a drag is outside the control.
  static constexpr UINT_PTR kAutoScrollTimer = 1;
  // The range of the external scroll bars, on which the sheet maps its first cell.
  static constexpr int kScrollBarRange = 1000000;

  // designing: show the small sample sheet a form designer shows (there is
  // no designer here, so the flag stands in for its state).
  explicit TVGrid(TComponent* owner, bool designing = false);
  ~TVGrid() override;

  // ---- members ----
  vCellEngine* ChangedSheet = nullptr;
  TVGrid* ListedGrid = nullptr;  // on a lister: the grid whose sheets it lists
  TVGridCellEvent OnClickCell;
  TVGridCellEvent OnDblClickCell;
  TVGridMouseCellEvent OnMouseUpCell;
  TVGridMouseCellEvent OnMouseDownCell;
  TVGridMouseCellEvent OnMouseMoveCell;
  TVGridKeyCellEvent OnKeyUpCell;
  TVGridKeyCellEvent OnKeyDownCell;
  TVGridSizingBeginEvent OnSizingBegin;
  TVGridMouseCellEvent OnSizingEnd;
  TVGridSizingBeginEvent OnMovingBegin;
  TVGridMouseCellEvent OnMovingEnd;
  TVGridApplyTextEvent OnApplyEditText;
  TVGridApplyTextEvent OnApplyClpText;
  TVGridSheetEvent OnChange;
  TVGridSheetEvent OnPageChange;
  TVGridMiscItemEvent OnMiscItemChanged;
  TVGridAllowEvent OnPageChanging;
  TVGridAllowCellEvent OnAllowChangeCell;
  TVGridWheelEvent OnMouseWheelCell;
  int16_t NormalCursor = crDefault;
  int16_t CrossCursor = crDefault;
  EventInformator Informator{this};
  int32_t ChangedLeftCol = 2147483647;
  int32_t ChangedTopRow = 2147483647;
  int32_t ChangedXPos = 2147483647;
  int32_t ChangedYPos = 2147483647;
  vBookEngine* BookEngine = nullptr;  // owned
  // Waits after keys and characters; tests put in one that does not wait.
  std::function<void(uint32_t ms)> Sleeper;

  // The book's current sheet, or null.
  vCellEngine* Sheet() const { return BookEngine ? BookEngine->SelectedSheet : nullptr; }
  // The whole book, cells included, for a form's saved state.
  bool SaveBookTo(FPACK& package) override;
  bool LoadBookFrom(FPACK& package) override;

  // ---- published properties (VgridProperties.cpp) ----
  bool GetLeftNumerate() const;
  void SetLeftNumerate(bool v);
  bool GetTopNumerate() const;
  void SetTopNumerate(bool v);
  bool GetNeedHGrid() const;
  void SetNeedHGrid(bool v);
  bool GetNeedVGrid() const;
  void SetNeedVGrid(bool v);
  int GetXPos() const;
  void SetXPos(int v);
  int GetYPos() const;
  void SetYPos(int v);
  int GetYPosOfMarkedLine() const;
  void SetYPosOfMarkedLine(int v);
  int GetColCount() const;
  void SetColCount(int v);
  int GetRowCount() const;
  void SetRowCount(int v);
  int GetDefaultCellH() const;
  void SetDefaultCellH(int v);
  int GetDefaultCellW() const;
  void SetDefaultCellW(int v);
  bool GetLineSelect() const;
  void SetLineSelect(bool v);
  bool GetAutoResizeLastColumn() const;
  void SetAutoResizeLastColumn(bool v);
  bool GetAllowSelect() const;
  void SetAllowSelect(bool v);
  bool GetAllowMultiSelect() const;
  void SetAllowMultiSelect(bool v);
  bool GetAllowVertMoving() const;
  void SetAllowVertMoving(bool v);
  bool GetAllowHorzMoving() const;
  void SetAllowHorzMoving(bool v);
  bool GetAllowFixedLProect() const;
  void SetAllowFixedLProect(bool v);
  bool GetAllowFixedTProect() const;
  void SetAllowFixedTProect(bool v);
  bool GetAllowFixedCLProect() const;
  void SetAllowFixedCLProect(bool v);
  bool GetAllowFixedCTProect() const;
  void SetAllowFixedCTProect(bool v);
  bool GetAllowFixedSelect() const;
  void SetAllowFixedSelect(bool v);
  bool GetAllowEdit() const;
  void SetAllowEdit(bool v);
  bool GetAllowMoveSelectionWithMouseDown() const;
  void SetAllowMoveSelectionWithMouseDown(bool v);
  bool GetAllowF2Edit() const;
  void SetAllowF2Edit(bool v);
  bool GetAllowKeybClipboard() const;
  void SetAllowKeybClipboard(bool v);
  bool GetAllowColSizing() const;
  void SetAllowColSizing(bool v);
  bool GetAllowRowSizing() const;
  void SetAllowRowSizing(bool v);
  bool GetNotifyClpPasteCell() const;
  void SetNotifyClpPasteCell(bool v);
  bool GetAllowVSort() const;
  void SetAllowVSort(bool v);
  bool GetAllowParser() const;
  void SetAllowParser(bool v);
  int GetLeftCol() const;
  void SetLeftCol(int v);
  int GetTopRow() const;
  void SetTopRow(int v);
  int GetFixedCols() const;
  void SetFixedCols(int v);
  int GetFixedRows() const;
  void SetFixedRows(int v);
  TColor GetColorOfSelection() const;
  void SetColorOfSelection(TColor c);
  TColor GetColorOfFocus() const;
  void SetColorOfFocus(TColor c);
  TColor GetColorOfOutBk() const;
  void SetColorOfOutBk(TColor c);
  TColor GetColorOfBk() const;
  void SetColorOfBk(TColor c);
  TColor GetColorOfVGrid() const;
  void SetColorOfVGrid(TColor c);
  TColor GetColorOfHGrid() const;
  void SetColorOfHGrid(TColor c);

  // ---- fonts (VgridFonts.cpp): the control's own objects; a write copies
  // the given font into the driver's font preset and keeps the own object ----
  TFont* FontOfFixNormal() const { return fontOfFixNormal_; }
  void SetFontOfFixNormal(TFont* font);
  TFont* FontOfFixBold() const { return fontOfFixBold_; }
  void SetFontOfFixBold(TFont* font);
  TFont* FontOfFixInvBold() const { return fontOfFixInvBold_; }
  void SetFontOfFixInvBold(TFont* font);
  TFont* FontOfDefault() const { return fontOfDefault_; }
  void SetFontOfDefault(TFont* font);
  TFont* FontOfSelected() const { return fontOfSelected_; }
  void SetFontOfSelected(TFont* font);
  TFont* FontOfSelectedFocused() const { return fontOfSelectedFocused_; }
  void SetFontOfSelectedFocused(TFont* font);
  void hFontOfFixNormal(TObject* sender);
  void hFontOfFixBold(TObject* sender);
  void hFontOfFixInvBold(TObject* sender);
  void hFontOfDefault(TObject* sender);
  void hFontOfSelected(TObject* sender);
  void hFontOfSelectedFocused(TObject* sender);

  // ---- popup commands (VgridPopup.cpp) ----
  TPopupMenu* PopupedMenu() const { return PopupMenu(); }
  // Null keeps the menu there is; items tagged 100 to 109 get their commands.
  void SetPopupedMenu(TPopupMenu* menu);
  void hDataCopyClick(TObject* sender);
  void hDataCutClick(TObject* sender);
  void hDataPasteClick(TObject* sender);
  void hDataMultiPasteClick(TObject* sender);
  void hDataClearClick(TObject* sender);
  void hCreatePage(TObject* sender);
  void hDeletePage(TObject* sender);
  void hDataCopyFClick(TObject* sender);
  void hCreatePageCopyClick(TObject* sender);
  void hDataCopyAllClick(TObject* sender);

  // ---- external scroll bars (VgridScrollBars.cpp) ----
  TScrollBar* ScrollBarHorz() const { return scrollBarHorz_; }
  void SetScrollBarHorz(TScrollBar* bar);
  TScrollBar* ScrollBarVert() const { return scrollBarVert_; }
  void SetScrollBarVert(TScrollBar* bar);
  void ScrollBarHorzScroll(TObject* sender, TScrollCode code, int& position);
  void ScrollBarVertScroll(TObject* sender, TScrollCode code, int& position);
  void SyncScrollBars();
  void SyncScrollPages();

  // ---- the sheet lister (VgridLister.cpp) ----
  TVGrid* SheetLister() const { return sheetLister_; }
  void SetSheetLister(TVGrid* lister);
  bool IsSheetListerNowLoading() const;
  // Undoes both sides of the link to the present lister.
  void ForgetSheetLister();

  // ---- the book ----
  void CreateBookEngine();
  void DeleteBookEngine();
  void CreateSheet(const AnsiString& name, bool select);

  // ---- input (VgridMessages.cpp) ----
  void BeforeChanges();
  void CheckChanges();
  void CheckCursor();
  // A click made by program, in client pixels.
  void DoMouseClick(int x, int y, vShiftState& shift, bool dbl);

  void Loaded() override;
  void SetParent(TWinControl* parent) override;
  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  // Runs work under the book's write (read) lock, with its depth counted.
  template <class F>
  void UnderWriteLock(F&& work);
  template <class F>
  void UnderReadLock(F&& work);
  // Gives the control the focus, the sheet knowing first.
  void FocusFromInput(vCellEngine* sheet);
  void Pause(uint32_t ms);
  // OnKeyDown or OnKeyUp with the message's key and the sheet's shift state.
  void RaiseKeyEvent(const TKeyEvent& event, TMessage& m);

  void WMSize(TMessage& m);
  void WMSetFocus(TMessage& m);
  void WMKillFocus(TMessage& m);
  void WMKeyDown(TMessage& m);
  void WMKeyUp(TMessage& m);
  void WMChar(TMessage& m);
  void WMTimer(TMessage& m);
  void WMMouseMove(TMessage& m);
  void WMMouseDown(TMessage& m);
  void WMMouseUp(TMessage& m);
  void WMMouseDblClick(TMessage& m);
  void WMMouseWheel(TMessage& m);
  void WMMouseLeave(TMessage& m);
  void CMWantSpecialKey(TMessage& m);

  // The common path of the two scroll-bar handlers.
  void ScrollBarScroll(bool vertical, TScrollCode code, int& position);
  void SyncBar(TScrollBar* bar, bool vertical, bool withPosition);
  // A font object copied into the driver's font preset n (1 to 6).
  void CopyFontToPreset(const TFont* font, int preset);
  // The same with a current sheet only, then a repaint.
  void ApplyFontToPreset(const TFont* font, int preset);
  // The list pages of a lister's listed grid, under the lister's own lock.
  template <class F>
  void OnListedBook(F&& work);

  TScrollBar* scrollBarHorz_ = nullptr;
  TScrollBar* scrollBarVert_ = nullptr;
  TVGrid* sheetLister_ = nullptr;
  TFont* fontOfFixNormal_ = nullptr;
  TFont* fontOfFixBold_ = nullptr;
  TFont* fontOfFixInvBold_ = nullptr;
  TFont* fontOfDefault_ = nullptr;
  TFont* fontOfSelected_ = nullptr;
  TFont* fontOfSelectedFocused_ = nullptr;
};

// Holds a book's lock for one scope, with the book's depth counted around it.
class vBookLockScope {
public:
  vBookLockScope(vBookEngine& book, bool write) : book_(book), write_(write) {
    if (write_) {
      ++book_.WriteDepth;
      book_.Lock->BeginWrite();
    } else {
      ++book_.ReadDepth;
      book_.Lock->BeginRead();
    }
  }
  ~vBookLockScope() {
    if (write_) {
      book_.Lock->EndWrite();
      --book_.WriteDepth;
    } else {
      book_.Lock->EndRead();
      --book_.ReadDepth;
    }
  }
  vBookLockScope(const vBookLockScope&) = delete;
  vBookLockScope& operator=(const vBookLockScope&) = delete;

private:
  vBookEngine& book_;
  bool write_;
};

template <class F>
void TVGrid::UnderWriteLock(F&& work) {
  if (!BookEngine) return;
  vBookLockScope lock(*BookEngine, true);
  work();
}

template <class F>
void TVGrid::UnderReadLock(F&& work) {
  if (!BookEngine) return;
  vBookLockScope lock(*BookEngine, false);
  work();
}

namespace Vgrid {
// Puts TVGrid on the "Qoln" palette page.
void Register();
}  // namespace Vgrid
