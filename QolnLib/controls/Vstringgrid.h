// TVStringGrid: the string grid of the application's windows. Over the
// platform grid it paints shaded odd rows, tinted selections, cell background
// pictures, a row state image column, a focus marker and a hot insert
// marker, its own line and outside colours, fits one column to the width,
// and takes Ctrl+Ins / Shift+Ins as copy and paste of TAB / CR LF text. Hosts
// that reorder rows by dragging show the target with the insertion line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/ScrollBar.h"

class TVStringGrid;

// What moved in one input event: 0 the row, 1 the column, 2 both.
using MISCTVSTRINGGRIDITEM = uint8_t;

using TTuneCellAttribsEvent = std::function<void(TVStringGrid* Sender, int ACol, int ARow, TGridDrawState AState)>;
using TMiscChangedEvent = std::function<void(TVStringGrid* Sender, MISCTVSTRINGGRIDITEM& item)>;
using TNotifyAcceptFilesEvent = std::function<void(TObject* Sender, TPoint pt, const TStringList& fnames)>;
using TNotifyAcceptFileEvent = std::function<void(TObject* Sender, const AnsiString& fname)>;
using TGridMouseLeaveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TVStringGrid : public TStringGrid {
  VCL_DECLARE_CLASS(TVStringGrid, TStringGrid)

public:
  explicit TVStringGrid(TComponent* owner);
  ~TVStringGrid() override;

  // ---- painting properties ----
  TColor LineColor() const { return lineColor_; }
  void SetLineColor(TColor colour);
  TColor OutCellColor() const { return outCellColor_; }
  void SetOutCellColor(TColor colour);
  // Odd rows: negative darkens, positive lightens each channel by this much.
  int32_t DarkenCoef() const { return darkenCoef_; }
  void SetDarkenCoef(int32_t coef);
  // Highlighted cells: the red channel moves by this much; 0 uses the system highlight.
  int32_t SelectionColorCoef() const { return selectionColorCoef_; }
  void SetSelectionColorCoef(int32_t coef);
  TImage* CellBkImage() const { return cellBkImage_; }
  void SetCellBkImage(TImage* image);
  TImage* CellBkImageSel() const { return cellBkImageSel_; }
  void SetCellBkImageSel(TImage* image);
  bool TransparentText() const { return transparentText_; }
  void SetTransparentText(bool on);
  bool SkipShowText() const { return skipShowText_; }
  void SetSkipShowText(bool on);
  bool CacheCellDraw() const { return cacheCellDraw_; }
  void SetCacheCellDraw(bool on);
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* images);
  int32_t StateCol() const { return stateCol_; }
  void SetStateCol(int32_t col);
  int32_t FocusDrawingCol() const { return focusDrawingCol_; }
  void SetFocusDrawingCol(int32_t col);
  int32_t HotInsertImageIndex() const { return hotInsertImageIndex_; }
  void SetHotInsertImageIndex(int32_t index);
  int32_t mouseHotInsertDrawCellX() const { return hotX_; }
  int32_t mouseHotInsertDrawCellY() const { return hotY_; }
  void SetMouseHotInsertDrawCellX(int32_t x);
  void SetMouseHotInsertDrawCellY(int32_t y);
  int32_t InsertionLinePos() const { return insertionLinePos_; }
  void SetInsertionLinePos(int32_t pos);
  bool AutoResizeColumns() const { return autoResizeColumns_; }
  void SetAutoResizeColumns(bool on);
  int32_t ClientCol() const { return clientCol_; }
  void SetClientCol(int32_t col);
  bool AllowClipboard() const { return allowClipboard_; }
  void SetAllowClipboard(bool on) { allowClipboard_ = on; }

  // Separate scroll bar controls that follow and drive the grid.
  TScrollBar* ExtScrollBarHorz() const { return horzBar_.bar; }
  TScrollBar* ExtScrollBarVert() const { return vertBar_.bar; }
  void SetHorzScrollBar(TScrollBar* bar);
  void SetVertScrollBar(TScrollBar* bar);
  void sbVertChange(TObject* sender);
  void sbHorzChange(TObject* sender);
  void sbScrollBarEnter(TObject* sender);

  // Files dropped from the shell reach OnNotifyAcceptFiles and OnNotifyAcceptFile.
  void SignalizeCanFileDragAccept(bool accept);

  // ---- row states (one byte per row while StateImages is set) ----
  uint8_t GetRowState(int row);
  void SetRowState(int row, uint8_t state);
  void CreateStateArray();

  // ---- rows and cells ----
  // 1 when the insertion line lies on the row's top edge, 2 on its bottom edge, else 0.
  int CheckNeedInsertionLine(int row) const;
  // The insertion line goes to the row border nearest to the client point.
  void SetInsertionLine(int x, int y);
  // Swaps the row's texts and objects with its neighbour; false at a fixed row or the edge.
  bool MoveRow(int row, bool down);
  // index 0x7FFFFFFF appends.
  void AddRows(int index, int count);
  void DelSelectionRows();
  void DoInvalidateCell(int col, int row) { InvalidateCell(col, row); }
  void hDataCopyClick(TObject* sender);
  void hDataPasteClick(TObject* sender);

  // The grid is its form's active control (without a form: the focus is in it).
  bool IsActiveControlE() const;

  // ---- events ----
  TDrawCellEvent OnAfterDrawCell;
  TTuneCellAttribsEvent OnTuneCellAttribs;
  TGridMouseLeaveEvent OnMouseLeave;
  TMiscChangedEvent OnMiscChanged;
  TNotifyAcceptFilesEvent OnNotifyAcceptFiles;
  TNotifyAcceptFileEvent OnNotifyAcceptFile;

  void Dispatch(TMessage& message) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void CreateWnd() override;
  void Paint() override;
  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
  bool SelectCell(int col, int row) override;
  void Resize() override;
  void SizeChanged(int oldColCount, int oldRowCount) override;
  void TopLeftChanged() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  // An attached bar and the handlers it had before.
  struct AttachedBar {
    TScrollBar* bar = nullptr;
    TNotifyEvent savedChange;
    TNotifyEvent savedEnter;
  };
  void AttachBar(AttachedBar& slot, TScrollBar* bar, bool vertical);
  void DetachBar(AttachedBar& slot);
  void UpdateBarRanges();
  void UpdateBarPositions();
  void FocusFromBar(TScrollBar* bar);
  void AcceptDrop(TMessage& message);

  void PaintCells(const TGridDrawInfo& info, int startCol, int startRow, int startX, int startY, int stopX, int stopY,
                  TColor areaColour, bool fixed);
  TColor Shaded(TColor areaColour, int row, bool fixed) const;
  TCanvas* CellSurface();
  void CheckResize();
  void SyncStates();
  void InvalidateRowsAround(int linePos);
  void InvalidateHotCell();
  // Runs an input event and tells OnMiscChanged what it moved.
  template <class F>
  void ProcessMiscChange(F&& event);

  TColor lineColor_ = clSilver;
  TColor outCellColor_ = clWhite;
  int32_t darkenCoef_ = 0;
  int32_t selectionColorCoef_ = 0;
  TImage* cellBkImage_ = nullptr;
  TImage* cellBkImageSel_ = nullptr;
  bool transparentText_ = false;
  bool skipShowText_ = false;
  bool cacheCellDraw_ = false;
  TImageList* stateImages_ = nullptr;
  int32_t stateCol_ = -1;
  int32_t focusDrawingCol_ = -1;
  int32_t hotInsertImageIndex_ = -1;
  int32_t hotX_ = -1;
  int32_t hotY_ = -1;
  int32_t insertionLinePos_ = -2;
  bool autoResizeColumns_ = false;
  int32_t clientCol_ = -1;
  bool allowClipboard_ = true;
  bool acceptFiles_ = false;
  AttachedBar horzBar_;
  AttachedBar vertBar_;

  std::unique_ptr<std::vector<uint8_t>> rowStates_;
  std::unique_ptr<TBitmap> cache_;
  int rememberedRow_ = -1;
  int rememberedCol_ = -1;
};

namespace Vstringgrid {
// Puts TVStringGrid on the "Qoln" palette page.
void Register();
}  // namespace Vstringgrid
