// vCellEngine: one sheet of the spreadsheet-like grid, a table of text cells
// with fixed header columns and rows, per-column widths and per-row heights,
// hidden flags and optional display orders. A sheet is made only by its book
// (vBookEngine::CreateSheet) and draws through the book's display driver.
//
// Cells are addressed (column, row) from 0, fixed ones included. Every
// per-column array (ColWidths, ColHidden, the outer array of Values) and every
// per-row array (RowHeights, RowHidden, RowVNames, each column of Values) may
// carry an index table: display position p names storage position table[p].
// Operations take display positions unless they say otherwise.
//
// Where the code lives:
//   vCellEngineTypes.h         event codes, cell states, marking items, the records held by value
//   vCellEngineArrays.h        helpers over the layout arrays and their index tables
//   vCellEngine.cpp            construction, destruction, the cell accessors
//   vCellEngineReset.cpp       RenewGrid
//   vCellEngineConfig.cpp      ConfigureFrom and the 35 setting keys
//   vCellEngineFormulas.cpp    the formula engine and the value of a cell
//   vCellEngineStore.cpp       SaveTo / LoadFrom of a sheet in a package file
//   vCellEngineLayout.cpp      grid size, sizes, hiding, adding and deleting
//   vCellEngineOrder.cpp       index tables, moves, the moving systems, VSort
//   vCellEngineFitting.cpp     fitting widths and heights to the contents
//   vCellEngineGeometry.cpp    cell rectangles, hit tests, shown-cell searches
//   vCellEngineScrolling.cpp   scrolling, scroll bars, storage positions, cursor
//   vCellEngineWalk.cpp        PaintCells and PaintSub: the walk over the visible cells
//   vCellEngineCellDraw.cpp    drawing and measuring one cell
//   vCellEnginePaint.cpp       what follows a full paint, and the partial repaints
//   vCellEngineInvalidate.cpp  what an input event repaints: remembering, comparing, notifying
//   vCellEngineDifferences.cpp the difference pass, the update matrix, header projections
//   vCellEngineAreaScroll.cpp  scrolling by moving pixels
//   vCellEngineCache.cpp       the configurator painting ranges of cells into its cache
//   vCellEngineMarking.cpp     the marked cells shown, hidden and shown again
//   vCellEngineObjects.cpp     which cell object owns a cell
//   vCellEngineSelections.cpp  the selection rectangles: made, extended, split, collapsed, clipped
//   vCellEngineMouse.cpp       mouse input: press, drag, release, double click, leave, resize and move
//   vCellEngineKeys.cpp        keys, characters and the wheel
//   vCellEngineInplace.cpp     opening, ending and re-opening the in-place editor
//   vCellEngineClipboard.cpp   text tables, the clipboard, clearing and deleting the selection
//   vCellEnginePlacement.cpp   placing cell objects, numerators, overlap and nesting queries
//   vCellEngineView.cpp        the interactive-engine overrides
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "QolnLib/core/Array2d.h"
#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/QuickSort.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/vPoint.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/vCustomInplaceEditEngine.h"
#include "QolnLib/display/vInteractiveEngine.h"
#include "QolnLib/grid/vCellButtonObject.h"
#include "QolnLib/grid/vCellEngineTypes.h"
#include "QolnLib/grid/vCellSheetSelectObject.h"
#include "QolnLib/grid/vCellObject.h"
#include "QolnLib/grid/vInplaceConfigurator.h"
#include "QolnLib/services/Dfile.h"
#include "platform/rtl/AnsiString.h"

class FPACK;
class OBJEQU_HOLDER;
class ResourceManager;
class vBookEngine;

class vCellEngine : public vInteractiveEngine {
  friend class vBookEngine;

public:
  // A kind of marking: cell rectangles and a text.
  class vMarkingType : public vNamedObject {
  public:
    ObjArray<vRect<int>> Rects;
    zvar Text;
    ~vMarkingType() override = default;
  };

  // Sizes are 16-bit; wider requests are held at these limits.
  static constexpr int kMaxCellSize = 32767;
  // The limits that fitting holds a measured size in.
  static vRect<int> FitLimits() { return vRect<int>(5, 5, 10000, 10000); }
  // The most columns or rows a stored sheet may ask for, and the most cells.
  static constexpr int kMaxGridLines = 1 << 16;
  static constexpr int64_t kMaxGridCells = int64_t(1) << 20;
  // A bound of ChangeColsHidden / ChangeRowsHidden that names the selections.
  static constexpr int kSelectionBound = -2147483647;
  // An insertion position meaning "after the last".
  static constexpr int kAtEnd = 2147483647;

  // ---- fields, in declaration order ----
  int32_t YPosOfMarkedLine = -1;
  bool MarkLineInFixed = true;
  bool MarkLineInCells = true;
  bool CursorLineMode = false;
  CoordCalculator EdgeCache;
  bool NoFixedTopText = false;
  uint8_t* BookProps = nullptr;  // the book's eight option bytes; not owned
  int32_t AutoScrollDelay = 60;
  int32_t AutoScrollDelayVert = 60;
  int32_t AutoScrollDelayHorz = 60;
  std::unique_ptr<ResourceManager> Parser;  // exists exactly while the parser is allowed
  vInplaceConfigurator* InplaceConfigurator = nullptr;  // not owned
  std::unique_ptr<vInplaceConfigurator> DefaultInplaceConfigurator;
  bool EditOnPress = false;
  bool InplaceEditNotOwned = true;
  vBookEngine* Book = nullptr;  // not owned
  Array2d<zvar> Values;         // Values.rows holds the columns, each column its rows
  vDualList<vCellObject> Objects;
  ObjArray<AnsiString> RowVNames;
  ObjArray<int16_t> RowHeights;
  ObjArray<int16_t> ColWidths;
  ObjArray<bool> RowHidden;
  ObjArray<bool> ColHidden;
  ObjArray<vRect<int>> Selections;
  ObjArray<vRect<int>> CopiedRects;
  ObjArray<vRect<int>> ForcedRepaintRects;
  ObjArray<vRect<int>> InvalidRects;
  ObjArray<vRect<int>> RememberedSelections;
  ObjArray<vRect<int>> ExtraRects;
  bool ShowCopiedRects = false;
  vDualList<vMarkingType> MarkingTypes;
  ObjArray<ONEFILECLIPBOARDRECORD> ClipboardRecords;
  int32_t UpdateMatrixTopRow = 0;
  int32_t UpdateMatrixLeftCol = 0;
  int32_t UpdateMatrixStride = 0;
  int32_t UpdateMatrixRows = 0;
  TMEM UpdateMatrix;
  vCustomInplaceEditEngine* InplaceEdit = nullptr;
  bool AllowTabGoing = true;
  bool Sizing = false;
  bool ColMoving = false;
  bool RowMoving = false;
  int32_t SizingIndex = 0;
  int32_t SizingStartSize = 0;
  bool NeedHGrid = true;
  bool NeedVGrid = true;
  bool LineSelect = false;
  bool AllowMultiSelect = true;
  bool AllowMoveSelectionWithMouseDown = true;
  bool AllowSelect = true;
  bool AutoResizeLastColumn = false;
  bool AllowVertMoving = false;
  bool AllowHorzMoving = false;
  bool AllowEdit = true;
  bool AllowF2Edit = true;
  bool AllowKeybClipboard = true;
  bool AllowFixedLProect = true;
  bool AllowFixedTProect = true;
  bool AllowFixedCLProect = true;
  bool AllowFixedCTProect = true;
  bool AllowFixedSelect = true;
  bool AllowColSizing = true;
  bool AllowRowSizing = true;
  bool AllowVSort = false;
  bool NotifyClpPasteCell = true;
  bool LeftNumerate = false;
  bool TopNumerate = false;
  int32_t OwnObjectIndex = -1;
  int32_t OwnObjectCol = -1;
  int32_t OwnObjectRow = 0;
  vRect<int> OwnObjectRect;
  bool RawValues = false;
  int32_t SelectionAnchorX = 0;
  int32_t SelectionAnchorY = 0;
  bool MouseCaptured = false;
  VSORTORDER SortOrder = 0;
  vArray<vPoint<int>> MarkedCells;
  CELLDETECT Detect;
  bool SkipPopupMenu = false;
  bool KeepMatrix = false;
  ObjArray<int16_t>* SizingArray = nullptr;  // RowHeights or ColWidths while a resize runs
  int32_t EditCol = 0;
  int32_t EditRow = 0;
  int32_t LeftCol = 0;
  int32_t TopRow = 0;
  int32_t RememberedLeftCol = 0;
  int32_t RememberedTopRow = 0;
  int32_t FixedCols = 0;
  int32_t FixedRows = 0;
  int32_t RowCount = 10;
  int32_t ColCount = 10;
  bool PressInFixedCols = false;
  bool PressInFixedRows = false;

  // Destruction: the editor first, then the parser, the cells, the
  // configurator, the members, the interactive-engine part.
  ~vCellEngine() override;

  // ---- interactive-engine overrides ----
  bool IsInvalidRegions() override;
  bool ProcessCommandKey(uint16_t key) override;
  // Stores the size; with AutoResizeLastColumn the last column fills it.
  void SetVisualSize(int32_t width, int32_t height) override;
  // Tells the sheet and its in-place editor; nothing when already focused.
  void SetFocus(bool focused) override;

  // ---- lifecycle, settings, formulas, storage ----
  // Puts the sheet into its default state; the last step of construction.
  void RenewGrid();
  // Applies (useDefaults false, a filled holder), resets (useDefaults true)
  // or, with an empty recording holder, collects the 35 settings. Collecting
  // changes nothing in the sheet.
  void ConfigureFrom(OBJEQU_HOLDER& holder, bool useDefaults);
  // A fresh formula engine detached from the program-wide libraries.
  void CreateParser();
  void DeleteParser();
  // The value shown for a cell: its stored text, or its formula's result.
  // owner, when given and not -2 on entry, receives the index of the cell
  // object covering the cell (-1 for none).
  zvar GetValue(int col, int row, int* owner = nullptr);
  zvar GetValueThruParser(int col, int row);
  void DeleteInplaceEdit();
  // Writes the sheet's objects (layout, settings, with withData the cells,
  // the cell objects) into an open package under the sheet's Name, and
  // reads them back. Saving changes nothing in the sheet but folding its
  // display order into storage, so the order survives.
  void SaveTo(FPACK& pack, bool withData);
  bool LoadFrom(FPACK& pack, bool withData);

  // ---- cells ----
  // The stored text shown at (col, row), or null when the sheet stores no
  // such cell.
  zvar* CellAt(int col, int row);
  // Sets the stored text of an existing cell; false when there is none.
  bool SetCellText(int col, int row, const zvar& text);

  // ---- layout ----
  void SetGridSize(int cols, int rows);
  void SetDefaultCellSize(int width, int height);
  void SetDefaultCellH(int16_t height, int from, int to);
  void SetDefaultCellW(int16_t width, int from, int to);
  void ChangeColsWidth(int width, int from, int to);
  void ChangeRowsHeight(int height, int from, int to);
  int CalcColWidths(int from, int to, bool includeHidden);
  int CalcRowHeights(int from, int to, bool includeHidden);
  void ChangeColsHidden(bool hide, int from, int to);
  void ChangeRowsHidden(bool hide, int from, int to);
  void UnhideAllColsRows(bool cols, bool rows);
  void AddRows(int at, int count, const zvar& fill);
  void DeleteRows(int at, int count);
  void AddCols(int at, int count, const zvar& fill);
  void DeleteCols(int at, int count);
  // Width, height and hidden flag shown at a display position (0 / false
  // outside the arrays).
  int ColWidth(int col);
  int RowHeight(int row);
  bool IsColHidden(int col);
  bool IsRowHidden(int row);

  // ---- display order ----
  void RecreateIndexTables();
  void ApplyITableOrder();
  void ApplyCellIndex(int index, int value);
  void MoveColumn(int from, int to);
  void MoveRow(int from, int to);
  void GetOrderAndHideStateX(vArray<unsigned int>& order, vArray<bool>& hidden, bool set);
  void GetOrderAndHideStateY(vArray<unsigned int>& order, vArray<bool>& hidden, bool set);
  void InitVertMovingSystem(bool on);
  void InitHorzMovingSystem(bool on);
  void VSort(int col, VSORTORDER order);

  // ---- fitting ----
  void DoAutocorrectCellsSize();
  void AutocorrectCellsSizeInRange(const vRect<int>& range, bool fitColumns, bool shrinkRows);
  void MeasureCellValue(int col, int row, bool apply, bool minimizeW, bool minimizeH, const vRect<int>& limits,
                        int objIndex);

  // ---- geometry ----
  void Cell2Rect(int col, int row, vRect<int>& out);
  void Cell2Rect3(int col, int row, vRect<int>& out);
  bool Cell2Rect2(int col, int row, vRect<int>& out);
  vPoint<int> DetectCellAtMouse(int x, int y);
  void CheckFirstCell(bool full);
  bool DetectNotHiddenX(int& col, bool backward);
  bool DetectNotHiddenY(int& row, bool backward);
  int FindNextVisibleCol(int col, bool backward);
  int FindNextVisibleRow(int row, bool backward);
  bool FindNextVisCellByDir(const vDirectionSet& dir, int& col, int& row);

  // ---- scrolling and positions ----
  bool ScrollWindow(const vDirectionSet& dir, bool byPage);
  void MakeCellVisible(const vPoint<int>& cell);
  void CalcActualVisibleCAndR(const vRect<int>& range, int& cols, int& rows);
  int CalcSBPosition(bool vertical);
  int CalcFirstCellBySBPosition(int pos, bool vertical);
  void SetFirstCellBySBPosition(int pos, bool vertical);
  int CalcSBPageSize(bool vertical, int max, int min);
  int GetDataX(int col, bool* hidden);
  int GetDataY(int row, bool* hidden);
  int GetDX();
  int GetDY();
  void ResizeLastColumn();
  void CorrectCurrentPos();

  // ---- painting ----
  void PaintCells(bool hitTest, bool measureOnly, bool skipFixed);
  void PaintSub(int col0, int row0, const vRect<int>& area, bool fixedPass, bool hitTest, bool measureOnly);
  void AfterPaintCells();
  void PaintAfter(bool fillOutside);
  void PaintOutCellFone(int width, int height);
  void PaintOutLine(const vRect<int>& cells);
  void DrawCellOwn(int col, int row, vRect<int>& rect, int objIndex, vCellStateSet* state, bool measure);
  void DrawCellDef(int col, int row, const vRect<int>& rect, const zvar& text, vCellStateSet& state, bool measure);
  void DrawCellText(int col, int row, const vRect<int>& rect, const zvar& text, vCellStateSet& state, bool measure);
  void PreDrawCell(int col, int row, const vRect<int>& rect, vCellStateSet& state);
  void PostDrawCell(int col, int row, const vRect<int>& rect, vCellStateSet& state);
  void GetCellState(int col, int row, vCellStateSet& state, int unused);
  void TuneCellTextByState(vCellStateSet& state);
  // Lets the in-place configurator paint the cell; true when it did.
  bool ShowThruEditConfigurator(int col, int row, vRect<int>& rect, vCellStateSet* state, CELLDETECT* detect);
  // The fixed columns (or rows) alone, while one of them is resized.
  void PaintFixedFrom(int ignored, bool columns);
  // Draws a block of cells now, when it is on screen.
  void DrawRectOfCells(int col, int row, int cols, int rows, bool forgetPresets);
  // The own-drawn object under the mouse drawn pressed or released; false
  // when there is none that follows the mouse.
  bool DrawLastOwn(int x, int y, bool released);

  // ---- what an input event repaints ----
  // Start of an input event; false while an update matrix refuses input.
  bool RememberInvalidateObjects();
  // End of an input event: the whole area invalidated, or the differences drawn now.
  void CheckInvalidating(bool all, bool recreateEdit);
  void FillInvalidateRects();
  void FillSelectionsDifferences(bool forceLeft, bool forceTop, bool prefill);
  void PreFillUpdMatrix(char* done, const vRect<int>& block, int cols, int rows, bool clearForced);
  // Draws one cell now unless the update matrix has it, and marks it there.
  void RedrawCell(int col, int row, vRect<int>& rect);
  void DrawLeftProection(TMEM& done, int row);
  void DrawTopProection(TMEM& done, int col);
  void DrawLineProection(char* done, int row, const vRect<int>& block);
  // Pending regions become the window's invalid area.
  void NotifyInvalidateRegions();
  // True when the update matrix says the cell was drawn since the last full paint.
  bool IsCellDrawn(int col, int row) const;
  // Notes a drawn cell, making the matrix over the visible block when there is none.
  void MarkCellDrawn(int col, int row);
  void ReleaseUpdateMatrix();

  // ---- area scrolling: the caller has moved LeftCol (TopRow) already ----
  void ScrollAreaX(int oldLeftCol, int newLeftCol);
  void ScrollAreaY(int oldTopRow, int newTopRow);

  // ---- the configurator's cache ----
  void CreateRectOfCache(const vRect<int>& cells, bool value);
  void CreatePointsOfCache(vArray<POINT>& cells, bool value);
  void UpdateRectsOfCache(ObjArray<vRect<int>> ranges, bool ignored);
  // Opens the editor of every cell of the range once, row by row, so that the
  // configurator can measure it; with setWidths each column takes the width
  // the configurator wanted. The tallest wanted height, at least 4.
  int CreateRectOfEdits(const vRect<int>& cells, bool setWidths);

  // ---- marking ----
  void ShowMCell(MARKINGITEM item, const vPoint<int>& cell);
  void HideMCell(MARKINGITEM item);
  void ReshowMCell(MARKINGITEM item);

  // ---- cell objects ----
  // Appends the indexes of the objects covering the cell, in list order.
  void FindDataOwnersObj(const vPoint<int>& cell, vArray<int>& found);
  // The first object covering the cell, or -1.
  int OwnerOfCell(int col, int row);
  vCellObject* ObjectAt(int index);

  // ---- in-place editing, clipboard and text tables, object placement ----
  // Asks the host (ceAllowChangeCell), then opens an editor on the cell over
  // HitRect (or the owning object's text rectangle); with press the editor
  // gets the click at (x, y).
  void TryCreateEdit(int x, int y, int col, int row, vShiftState* press, bool noText, bool caretToEnd);
  // Replaces any editor by a new one on the cell, without storing the old
  // one's text; keepOld leaves the old editor's cell to the next repaint.
  void CreateInplaceEdit(vRect<int>& rect, vPoint<int> cell, bool noText, bool caretToEnd, bool withDetect,
                         bool keepOld);
  // Opens the editor on the cursor cell when it is elsewhere, then tells the
  // configurator the position. Both arguments are ignored.
  void ReCreateEdit(int ignoredCol, int ignoredRow);
  // Ends the edit: the text, trailing blanks removed, is stored unless
  // cancelled or refused by the configurator or the host (ceApplyEditText).
  void EndEdit(bool cancel, bool deleteEditor);
  // Notes the editor's caret in Detect.LastInplacePos (invalid without one).
  void RememberLastInplacePos();
  // Deletes the editor through the current configurator and brings back the
  // sheet's own; a host calls it before it frees a configurator it installed
  // (the configurator's destruction also does).
  void UnlinkEditConfigurator();
  // Makes the configurator the one in use (null: the sheet's own).
  void InstallEditConfigurator(vInplaceConfigurator* configurator);

  // Text tables: TAB between the written cells of a line, CR LF after every
  // line, cell texts as they are. Hidden rows and columns are written only
  // with includeHidden; numbersOnly cuts each cell to its numeric prefix;
  // cut replaces every written cell inside the sheet by text.
  void GetDataAsTextTable(xFile& file, const vRect<int>& rect, bool cut, const zvar& text, int numbersOnly,
                          bool includeHidden);
  void GetAllAsText(xFile& file, bool cut, const zvar& text, int numbersOnly, bool includeHidden);
  // Rebuilds ClipboardRecords from the selections; the table of the last one.
  zvar RememberMultiSelectionText(bool cut, const zvar& text, int numbersOnly, bool includeHidden);
  // The selections (or with whole the sheet) as text on the clipboard; a cut
  // empties the cells only once the clipboard took the text. False when the
  // clipboard could not be had; true without doing anything while
  // AllowKeybClipboard is off.
  bool CopyDataToClipboard(bool cut, bool whole);
  // The clipboard's text read into the cells from the cursor cell on, once
  // the host allowed it (ceApplyClpText); the sheet never grows.
  bool PasteDataFromClipboard();
  // Reads a table (from text, else from the zero-terminated chars) into the
  // cells from (col, row) on; cells beyond the sheet are dropped.
  void PutTextTableToData(int col, int row, const zvar* text, const char* chars, bool skipEmpty, bool includeHidden);
  // Every remembered rectangle pasted with their placement kept, the
  // top-left-most at (col, row).
  void PasteMultiSelectionText(int col, int row);
  void ClearAtSelection(const zvar& text);
  // Deletes the rows (or columns) the selections cover, overlapping ranges merged.
  void DelSelection(bool rows);

  // Appends the object, replacing the first one of the same name (owned).
  void PlaceObject(vCellObject* object);
  // A numerator "LeftNumerator" down column 0 (or "TopNumerator" along row
  // 0) over the non-fixed rows (columns), or none.
  void SetLeftNumerate(bool on, int shift);
  void SetTopNumerate(bool on, int shift);
  void CreateCrArrayObject(const zvar& name, const zvar& description, TColor color, const zvar& path,
                           vRect<int>* range);
  void CreateExtDrawRange(vRect<int>& range, const zvar& name);
  void CreateExtDrawCell(int col, int row, const zvar& name, const zvar& text);
  // Whether two objects share a cell, the second of a type matching typeMask;
  // with pairs, every such pair as "first,second".
  bool IsObjectsIntersect(const zvar& typeMask, FOBJLIST<zvar>* pairs);
  // Every object's Engine and innermost enclosing object (ParentIndex).
  void TuneParents();
  // Shifts the listed objects by to - from; indexes outside the list are skipped.
  void MoveObjects(vPoint<int> from, vPoint<int> to, vArray<int>& indexes);
  // Appends the indexes of the objects lying wholly inside the area.
  void SelectObjects(const vRect<int>& area, vArray<int>& found);
  void GetMinMaxObjYPos(int& least, int& greatest);
  void GetMinMaxObjXPos(int& least, int& greatest);

  // ---- buttons and sheet tabs ----
  // A button on the cell; a non-empty text goes into the cell when it lies
  // inside the sheet. An object of the same name is replaced.
  void CreateButtonCell(int col, int row, const zvar& name, const zvar& text, CELLBUTTONKIND kind,
                        const AnsiString& imgName);
  void CreateSheetSelectCell(int col, int row, const zvar& name, const zvar& text, CELLSHEETKIND kind);
  // "btnToLeft" on (col, row) and "btnToRight" beside it, with arrow images.
  void CreateSheetMovementButtons(int col, int row);
  // A tab "SSelObject<c>" in row 0 of every scrolling column.
  void ForceSheetSelLine();
  // With fixed rows: a sort button "btnVSort<c>" in row 0 of columns fromCol .. toCol - 1.
  void CreateVSortButtons(int fromCol, int toCol);

  // ---- named rows and headed columns ----
  // The VName of a row (-1: the cursor row); "" beyond RowVNames.
  AnsiString GetRowVName(int row);
  // The column whose head (the value in row 0) is head; -1 when none is.
  int FindColumnByHead(const zvar& head);
  // The value in the column of that head; "" for an unknown head.
  zvar GetItemByHead(const zvar& head, int row);
  // Stores value in the column of that head; an unknown head writes nothing.
  void SetItemByHead(const zvar& head, const zvar& value, int row);
  bool SetPosToItemC(const zvar& text, int column, bool select);
  bool SetPosToVNamed(const zvar& name, bool select);
  void SelectItemsByColumn(FOBJLIST<zvar>& values, int column, int fromRow, int toRow);
  void SelectItemsByVNames(FOBJLIST<zvar>& names, int fromRow, int toRow);
  void GetListOfSelectedInColumn(FOBJLIST<zvar>& list, int column, int fromRow, int toRow);
  void GetListOfVNamesSelected(FOBJLIST<zvar>& list, int fromRow, int toRow);
  // Deletes every row of that VName in the range, neighbours included.
  void DeleteByVName(const zvar& name, int fromRow, int toRow);
  // Hides (or shows) the first row of each VName.
  void HideByVNames(ObjArray<zvar>& names, bool hide);
  void SetRowValues(int row, int startColumn, const zvar& text, bool skipHidden, char separator);
  // Columns from "head;min;max;SORTBUTTON;image|..." (default "-;10;100").
  void CreateHeadedColumns(const zvar& description, bool reset, int fixedCols);

  // ---- package files by name ----
  // Every cell object under the sheet's name, then the list ".ObjLst".
  bool SaveObjectsTo(FPACK& pack, bool flag);
  // The objects listed in ".ObjLst", each replacing one of its name.
  bool LoadObjectsFrom(FPACK& pack);
  // The sheet into the package file fileName (made when missing); false
  // when it cannot be opened or written.
  bool SaveTo(const AnsiString& fileName, bool withData);
  // The sheet, with its cells, from the package file; false when the file
  // is missing or cannot be opened. Loading never makes a file.
  bool LoadFrom(const AnsiString& fileName);

  // ---- selections ----
  static void ShrinkSelectionSizes(ObjArray<vRect<int>>& list, int cols, int rows);
  void CheckSelectionsSize();

  // ---- selections (see also ShrinkSelectionSizes above) ----
  // Smallest left and top over the list's normalised rectangles, from
  // (ColCount, RowCount); the number of rectangles.
  int GetUpLeftOfSelectionTo(int& col, int& row, ObjArray<vRect<int>>& list);
  void MoveUpLeftOfSelectionTo(int col, int row, ObjArray<vRect<int>>& list);
  // Toggles a one-row band: splits it out of the first rectangle covering its
  // row (columns not looked at), or appends it when none does.
  static void BreakSelection(ObjArray<vRect<int>>& list, vRect<int>& band, bool removeOld, bool normalise);
  // The same for a one-column band.
  static void BreakSelectionVert(ObjArray<vRect<int>>& list, vRect<int>& band, bool removeOld, bool normalise);
  void PointizeSelection(vBorderSet corner, vPoint<int>* cell);
  static void Normalize(ObjArray<vRect<int>>& list);
  bool IsInSelection(const vPoint<int>& cell);
  void MoveSelectionEnd(const vPoint<int>& cell);
  void CheckSelectionsBounds();
  vPoint<int> FindNextCellByDir(const vDirectionSet& dir);
  void SelectAll(bool toggle, bool withFixed);
  void SelectFocusCell();
  // From FixedRows to the last row / from FixedCols to the last column.
  bool SpansWholeColumns(const vRect<int>& r) const;
  bool SpansWholeRows(const vRect<int>& r) const;
  // The last selection rectangle, normalised, spans whole columns.
  bool LastSelectionSpansWholeColumns() const;
  // Steps a cell forward (dir holding vbRight) through a marking's rectangles.
  void GetNextInMarking(vMarkingType* marking, int& col, int& row, const vDirectionSet& dir, bool wrap);

  // ---- mouse and keyboard input; x, y in the host window's pixels ----
  void KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet* dir) override;
  void KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet* dir) override;
  void MouseDown(int32_t x, int32_t y, vShiftState& shift) override;
  void MouseUp(int32_t x, int32_t y, vShiftState& shift) override;
  void MouseDblClick(int32_t x, int32_t y, vShiftState& shift) override;
  void MouseMove(int32_t x, int32_t y, vShiftState& shift) override;
  // True while a drag outside the area goes on (the host repeats the call).
  bool MouseLeave(int32_t x, int32_t y, vShiftState& shift) override;
  void DoChar(char32_t ch, vShiftState& shift) override;
  void MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled) override;
  // ceClickCell or ceDblClickCell; col (row) -1 stands for the cursor's.
  void RaiseClickEvent(int col, int row, int x, int y, bool dbl);
  // A text command to the informed object with "book::sheet" and the cursor row's name.
  void InformEvent(const zvar& text);
  // Whether the last hit point lies on a column (row) resize line of the
  // cell; index receives the column (row) that would be resized.
  bool IsMouseOnColRowResizeLine(int col, int row, bool column, int32_t* index);
  void CheckCursorTypeC(int col, int row);
  // Hover and press tracking of the mouse-active cell objects; true when an
  // object took the move.
  bool ProcessOwnMouseMove(int x, int y, bool leaving, vShiftState& shift, const vPoint<int>& cell);
  // Sends code with IntArg1..4 = col, row, x, y; true without an informed object.
  bool InformCell(vCellEvent code, int col, int row, int x, int y);
  // A plain press or cursor move starts afresh: of several rectangles only
  // the last, the one the move changes, is kept.
  void StartNewSelection();
  // How input waits: one millisecond per mouse move, AutoScrollDelay per
  // auto-scroll step. Tests put a recorder here.
  static void (*Sleeper)(uint32_t milliseconds);

  // The window the informed object paints into (0 without one).
  HWND AskWindowHandle();
  // Sends code with this sheet as sender; true without an informed object.
  bool Inform(vCellEvent code);

protected:
  // Only the book makes sheets (a host's tests give the book a maker of a
  // sheet that records its input).
  vCellEngine();

private:

  // The three column arrays and the per-row arrays, for operations that
  // treat every array of one direction alike.
  template <class F>
  void ForEachColumnArray(F f) {
    f(Values.rows);
    f(ColWidths);
    f(ColHidden);
  }
  template <class F>
  void ForEachRowArray(F f) {
    f(RowHeights);
    f(RowVNames);
    f(RowHidden);
    for (int32_t c = 0; c < Values.rows.count; ++c) f(Values.rows.data[c]);
  }
  // Folds the index tables of one direction into storage, for operations
  // that work on storage positions; the moving system of that direction
  // then gets fresh identity tables.
  void FoldRowOrder();
  // Hides or shows columns (or rows) from .. to, keeping one shown.
  void ChangeHiddenLines(bool columns, bool hide, int from, int to);
  void FoldColumnOrder();
  void ResizeAllArrays(int cols, int rows);
  void PermuteRows(const vArray<unsigned int>& order, int from);
  int32_t CacheSearch(const vArray<CoordCalculator::COORD>& cache, int32_t last, int32_t index, int32_t& start,
                      int32_t& end);
  int32_t CacheHit(const vArray<CoordCalculator::COORD>& cache, int32_t last, int32_t pixel, int32_t& start,
                   int32_t& end);
  void RecordEdges(const vRect<int>& cell, int col, int row);
  // The edge caches laid out for the present first cell without drawing.
  void RelayEdges();
  // Moves the pixels of a scroll by one copy and draws the exposed cells.
  void ScrollArea(bool vertical, int oldFirst, int newFirst);

  // The stored cell table: every cell as stored, in the order shown, with
  // TAB, CR, LF and backslash inside a cell escaped; and its reader, which
  // takes tables written without escapes too.
  std::string CellsAsStoredTable();
  void PutStoredTable(std::string_view text);

  bool EdgesOnly = false;  // a drawing walk records edges and draws nothing
};

// The border part of a point in a rectangle, with a tolerance either side
// of each edge: a vBorderSet value (vbHere when on no edge).
uint8_t DetectRectBorder(int px, int py, const vRect<int>& r, int tolerance);
// The selection edges passing along a cell: 1 top, 2 left, 4 right, 8 bottom.
int GetTypeOfBorder(const vArray<vRect<int>>& rects, int col, int row);

// The name FOBJLIST's searches compare.
inline const AnsiString& FObjListName(const vCellEngine& sheet) { return sheet.Name; }
