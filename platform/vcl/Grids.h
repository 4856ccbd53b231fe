// Grids: TCustomGrid (rows and columns of cells with fixed header rows and
// columns, a current cell and a selection, scrolling, keyboard and mouse
// navigation, row and column moves, column sizing) and TStringGrid (a text
// and an object per cell). Cells are painted by DrawCell in the classic look:
// fixed cells raised in the button face colour, lines between cells, the
// selection in the highlight colours.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

struct TGridCoord {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A block of cells, corners included.
struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  TGridCoord TopLeft() const { return {Left, Top}; }
  TGridCoord BottomRight() const { return {Right, Bottom}; }
  bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

// The layout of one axis for one paint: pixels run from 0 (the fixed cells)
// through FixedBoundary to GridBoundary (the last cell drawn, maybe cut).
struct TGridAxisDrawInfo {
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;
  int GridBoundary = 0;
  int GridExtent = 0;  // the client size along the axis
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;
  int FixedCellCount = 0;
  int FirstGridCell = 0;  // LeftCol or TopRow
  int GridCellCount = 0;
  std::function<int(int)> GetExtent;
};

struct TGridDrawInfo {
  TGridAxisDrawInfo Horz;
  TGridAxisDrawInfo Vert;
};

class TCustomGrid;
class TInplaceEdit;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)>;
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TCustomGrid : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomGrid, TCustomControl)

public:
  explicit TCustomGrid(TComponent* owner);
  ~TCustomGrid() override;

  // ---- size of the table ----
  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  // At least 1, and more than the fixed count; the current cell and the
  // selection are pulled inside. Above 16777216 throws EInvalidGridOperation.
  void SetColCount(int count);
  void SetRowCount(int count);
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  // Throws EInvalidGridOperation unless below ColCount/RowCount.
  void SetFixedCols(int count);
  void SetFixedRows(int count);

  int DefaultColWidth() const { return defaultColWidth_; }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  // Resets every column width (row height) to the new default.
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  // 0 for an index outside the table.
  int ColWidths(int col) const;
  int RowHeights(int row) const;
  // Ignored outside the table; negative sizes become 0.
  void SetColWidths(int col, int width);
  void SetRowHeights(int row, int height);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int width);
  // The sum of all column widths (row heights) with their lines.
  int GridWidth() const;
  int GridHeight() const;

  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions options);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor color);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool on);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle bars);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);

  // ---- current cell, selection, scrolling ----
  int Col() const { return current_.X; }
  int Row() const { return current_.Y; }
  // Move the current cell (asking SelectCell first); the selection collapses onto it.
  void SetCol(int col);
  void SetRow(int row);
  TGridRect Selection() const;
  // Clamped to the scrolling cells; the current cell becomes its top-left.
  void SetSelection(TGridRect rect);
  int TopRow() const { return topLeft_.Y; }
  int LeftCol() const { return topLeft_.X; }
  void SetTopRow(int row);
  void SetLeftCol(int col);
  // Scrolling rows (columns) that fit whole in the client area, at least 1.
  int VisibleRowCount() const;
  int VisibleColCount() const;
  TGridState GridState() const { return gridState_; }
  // The in-place editor is shown over the current cell (only with goEditing).
  // It opens on F2, Return, a typed character or a click on the current
  // cell; Return or a move to another cell stores its text, Escape drops it.
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool on);
  // nullptr until the editor is first shown.
  TInplaceEdit* InplaceEditor() const { return editor_; }

  // ---- geometry ----
  // The cell's client rectangle; empty when it is not on screen.
  TRect CellRect(int col, int row) const;
  // The cell under a client point; {-1, -1} outside the cells.
  TGridCoord MouseCoord(int x, int y) const;
  void MouseToCell(int x, int y, int& col, int& row) const;
  void CalcDrawInfo(TGridDrawInfo& info) const;
  void CalcDrawInfoXY(TGridDrawInfo& info, int userWidth, int userHeight) const;
  // The client rectangle of a block of cells (the visible part); empty when none of it shows.
  TRect GridRectToScreenRect(TGridRect rect, bool includeLine) const;
  TRect BoxRect(int left, int top, int right, int bottom) const;

  void InvalidateCell(int col, int row);
  void InvalidateRow(int row);
  void InvalidateCol(int col);
  void InvalidateGridRect(TGridRect rect);
  void InvalidateGrid() { Invalidate(); }

  // ---- events ----
  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  TMovedEvent OnRowMoved;
  TMovedEvent OnColumnMoved;

  void Dispatch(TMessage& message) override;

protected:
  // Moves a row (column) to another index, shifting those between; the
  // moved row's data goes with it (MoveRowData), then RowMoved fires.
  void MoveRow(int fromIndex, int toIndex);
  void MoveColumn(int fromIndex, int toIndex);
  virtual void MoveRowData(int fromIndex, int toIndex);
  virtual void MoveColumnData(int fromIndex, int toIndex);
  virtual void RowMoved(int fromIndex, int toIndex);
  virtual void ColumnMoved(int fromIndex, int toIndex);

  // The text the editor starts with, and where its text goes; the base
  // raises OnGetEditText and OnSetEditText.
  virtual AnsiString GetEditText(int col, int row);
  virtual void SetEditText(int col, int row, const AnsiString& value);
  void ShowEditor();
  // Stores the editor's text (unless dropped) and hides it.
  void HideEditor(bool store = true);
  void KeyPress(TKeyChar& key) override;

  // Paints one cell; the base raises OnDrawCell.
  virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
  // May the cell become current? The base asks OnSelectCell.
  virtual bool SelectCell(int col, int row);
  // After RowCount or ColCount changed.
  virtual void SizeChanged(int oldColCount, int oldRowCount);
  // After TopRow or LeftCol changed; the base raises OnTopLeftChanged.
  virtual void TopLeftChanged();
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();

  void Paint() override;
  // The paint steps, for grids that paint in their own way.
  void DrawLines(const TGridDrawInfo& info, bool doHorz, bool doVert, int startCol, int startRow,
                 const int (&stops)[4], TColor onColor, TColor offColor);
  void DrawCells(const TGridDrawInfo& info, int startCol, int startRow, int startX, int startY, int stopX, int stopY,
                 TColor color, TGridDrawState includeDrawState);
  // The pixel where a cell starts along an axis, or -1 when it is not on screen.
  static int LinePos(const TGridAxisDrawInfo& axis, int line);
  // From a block of cells along one axis to the pixel span; false when not on screen.
  static bool CalcAxis(const TGridAxisDrawInfo& axis, int gridRectMin, int gridRectMax, int& screenRectMin,
                       int& screenRectMax, bool includeLine);

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
  void Resize() override;
  void DoExit() override;
  void DoEnter() override;

  // Moves the current cell to (col, row) after SelectCell agrees; with
  // moveAnchor the selection collapses onto it, otherwise it stretches from
  // the anchor. Scrolls it into view. False when refused or unchanged.
  bool MoveCurrent(int col, int row, bool moveAnchor, bool show);
  void MoveTopLeft(int col, int row);
  void UpdateScrollBars();
  bool IsGridFocused() const;

private:
  friend class TInplaceEdit;
  void ClampInView();
  void PlaceEditor();
  TGridCoord ClampToScrolling(TGridCoord c) const;
  TGridRect SelectionOf(TGridCoord anchor, TGridCoord current) const;
  void ScrollMessage(TMessage& message, bool vertical);
  bool ColumnBorderAt(int x, int y, int& col) const;
  int RowBorderNear(int y) const;

  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  int gridLineWidth_ = 1;
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TColor fixedColor_ = clBtnFace;
  bool defaultDrawing_ = true;
  TScrollStyle scrollBars_ = ssBoth;
  TBorderStyle borderStyle_ = bsSingle;

  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  TGridCoord topLeft_{1, 1};
  TGridState gridState_ = gsNormal;
  bool editorMode_ = false;
  TInplaceEdit* editor_ = nullptr;  // a child control: freed with the grid
  // Row moving: the row taken and the row it would go to; column sizing:
  // the column and where the drag started.
  int moveFrom_ = -1;
  int moveTo_ = -1;
  int sizingIndex_ = -1;
  int sizingStart_ = 0;
  int sizingOriginal_ = 0;
};

// The editor a grid shows over its current cell.
class TInplaceEdit : public TCustomEdit {
  VCL_DECLARE_CLASS(TInplaceEdit, TCustomEdit)

public:
  explicit TInplaceEdit(TComponent* owner) : TCustomEdit(owner) {}
  TCustomGrid* Grid() const { return grid_; }
  void Dispatch(TMessage& message) override;

protected:
  // Return and Escape close the editor; keys that move between cells go to the grid.
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  void DoExit() override;

private:
  friend class TCustomGrid;
  TCustomGrid* grid_ = nullptr;
};

class EInvalidGridOperation : public Exception {
public:
  using Exception::Exception;
};

class TDrawGrid : public TCustomGrid {
  VCL_DECLARE_CLASS(TDrawGrid, TCustomGrid)

public:
  using TCustomGrid::TCustomGrid;
  using TCustomGrid::MoveColumn;
  using TCustomGrid::MoveRow;
};

class TStringGrid : public TDrawGrid {
  VCL_DECLARE_CLASS(TStringGrid, TDrawGrid)

public:
  explicit TStringGrid(TComponent* owner);
  ~TStringGrid() override;

  // "" (nullptr) for a cell outside the table; writes there are dropped.
  AnsiString Cells(int col, int row) const;
  void SetCells(int col, int row, const AnsiString& text);
  TObject* Objects(int col, int row) const;
  void SetObjects(int col, int row, TObject* object);

  // Copies of one column's (row's) texts and objects, and writing them back
  // (entries past the table are dropped, missing ones become empty).
  TStringList Cols(int col) const;
  TStringList Rows(int row) const;
  void SetCols(int col, const TStrings& strings);
  void SetRows(int row, const TStrings& strings);
  // Empties every cell of a column (row).
  void ClearCol(int col);
  void ClearRow(int row);

protected:
  AnsiString GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const AnsiString& value) override;
  // With DefaultDrawing the cell's text at (left + 2, top + 2), then OnDrawCell.
  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
  void MoveRowData(int fromIndex, int toIndex) override;
  void MoveColumnData(int fromIndex, int toIndex) override;
  void SizeChanged(int oldColCount, int oldRowCount) override;

private:
  struct Cell {
    AnsiString text;
    TObject* object = nullptr;  // not owned
  };
  const Cell* At(int col, int row) const;
  // The cell, its row made on first write; nullptr outside the table.
  Cell* Writable(int col, int row);

  // rows_[row][col]; a row holds no cells until one of them is written.
  std::vector<std::vector<Cell>> rows_;
};
