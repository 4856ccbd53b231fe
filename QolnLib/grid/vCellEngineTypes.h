// The small types a sheet shares with its book, its host and its painting:
// the event codes it sends, the cell state flags, the sort orders, the
// marking items and the records it keeps by value.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/vSet.h"
#include "QolnLib/display/vInteractiveEngine.h"

class mFile;

// The codes a sheet or its book passes to the informed object's SendCommandArg.
enum vCellEvent : int32_t {
  ceClickCell = 0,
  ceDblClickCell = 1,
  ceMouseUpCell = 2,
  ceMouseDownCell = 3,
  ceMouseMoveCell = 4,
  ceKeyUpCell = 5,
  ceKeyDownCell = 6,
  ceSizingBeginCol = 7,
  ceSizingBeginRow = 8,
  ceSizingEnd = 9,
  ceMovingBeginRow = 10,
  ceMovingBeginCol = 11,
  ceMovingEnd = 12,
  ceSorted = 13,
  ceChange = 14,
  ceApplyEditText = 15,
  ceApplyClpText = 16,
  ceSheetDeleting = 17,
  ceSheetCreated = 18,
  cePageChange = 19,
  cePageChanging = 20,
  ceAllowChangeCell = 21,
  ceMouseWheelCell = 22,
  ceGetWindowHandle = 23,
  ceGetHost = 24,
};

// The sheet's mouse-cursor kinds (CursorType); the host turns them into
// screen cursors.
enum vCellCursorKind : uint8_t {
  kCursorNormal = 0,
  kCursorColResize = 1,
  kCursorRowResize = 2,
  kCursorMoving = 3,  // a column or row is being moved
  kCursorText = 4,    // over the cell being edited
};

// The state flags of a painted cell; member 7 is never set.
enum vCellState : uint8_t {
  csSelected = 0,
  csFocused = 1,
  csFixed = 2,
  csFixedLineSelected = 3,
  csMarked = 4,
  csSortMarkAsc = 5,
  csSortMarkDesc = 6,
  csFixedInCursorLine = 8,
  csFixedInMarkedLine = 9,
  csFixedProjected = 10,
};
using vCellStateSet = vSet<vCellState, 0, 10>;

// The items of MarkedCells; an item whose column is -1 is off.
enum MARKINGITEM : int32_t {
  miMoveTarget = 0,
  miSortColumn = 1,
  miMoveSource = 2,
};

// The painted-edge caches: one entry per column (row) a painting pass met,
// in painting order, so pixels and indexes both ascend.
class CoordCalculator {
public:
  struct COORD {
    int32_t Start = 0;
    int32_t End = 0;
    int32_t Index = 0;
  };

  // Declared columns first, so the rows go first when the record is freed.
  vArray<COORD> ColEdges;
  vArray<COORD> RowEdges;
  int32_t ColEdgeCount = -1;  // last used entry; -1 empty
  int32_t RowEdgeCount = -1;
  int32_t LastCachedRow = -1;  // largest row and column recorded
  int32_t LastCachedCol = -1;
  vRect<int> EdgesRect;        // what the last cache search found

  CoordCalculator() {
    ColEdges.growStep = 128;
    RowEdges.growStep = 128;
    ColEdges.flags &= uint8_t(~AdaptiveStep);
    RowEdges.flags &= uint8_t(~AdaptiveStep);
  }

  // Both caches empty, as a painting pass starts.
  void Empty() {
    ColEdgeCount = RowEdgeCount = -1;
    LastCachedRow = LastCachedCol = -1;
  }
};

// Where the caret stood in the last in-place editor.
struct INPLACEPOS {
  int32_t CaretCol = 0;
  int32_t CaretLine = 0;
  int32_t CaretX = 0;
  int32_t CaretY = 0;
  vDirectionSet Direction;
  bool Valid = false;
};

// The sheet's work record of hit tests, caches and painting; the in-place
// configurator is handed a pointer to it.
struct CELLDETECT {
  INPLACEPOS LastInplacePos;
  uint8_t CacheValue = 0;
  bool Caching = false;
  int16_t EditWantedWidth = 0;
  int32_t EditWantedHeight = 0;
  int32_t HitX = 0;
  int32_t HitY = 0;
  vRect<int> HitRect;
  int32_t HitCol = 0;
  int32_t HitRow = 0;
  int32_t HitDX = 0;
  int32_t HitDY = 0;
  bool HitFound = false;
  int32_t MeasuredWidth = 0;
  int32_t MeasuredHeight = 0;
  int32_t PaintedRight = 0;
  int32_t PaintedBottom = 0;
  int32_t RightmostLeft = 0;
  int32_t BottommostTop = 0;
  int32_t FirstPaintedLeft = 0;
  int32_t FirstPaintedTop = 0;
  int32_t ScrollStartCol = 0;
  int32_t ScrollStartRow = 0;
  int32_t LastVisibleCol = 0;
  int32_t LastVisibleRow = 0;
  // The lists themselves belong to whoever fills the array.
  ObjArray<ObjArray<vRect<int>>*> RegionLists;
  int32_t ResizeTolerance = 5;
  uint8_t HitBorder = 0;
  int32_t MaxMeasuredWidth = 0;
  int32_t MaxMeasuredHeight = 0;
  int32_t PaintColLimit = 2147483647;
  int32_t PaintRowLimit = 2147483647;
};

// One rectangle of a multi-selection copy: its top-left cell and its text
// table. Copies of a record share the table.
struct ONEFILECLIPBOARDRECORD {
  int32_t Left = 0;
  int32_t Top = 0;
  std::shared_ptr<mFile> Table;
};
