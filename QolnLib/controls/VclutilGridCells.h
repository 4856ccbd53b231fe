// String-grid helpers: columns widened (and the header row heightened) to the
// texts they show, and cells painted from a per-column style record.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Grids.h"

class TStringGrid;

// Which columns and rows OptimizeGridCellsLength measures.
struct STRINGGRIDOPTIMIZETASK {
  int32_t firstColumn = 0;
  int32_t lastColumn = 0;
  int32_t rowCount = -1;  // -1: every row
  bool fromEnd = true;    // the last rowCount rows rather than the first
  int32_t margin = 5;     // pixels added to the widest text

  // What is used when no task is given: every column, every row.
  static STRINGGRIDOPTIMIZETASK For(TStringGrid* grid);
};

// kind 0 widens the columns to their widest measured text plus the margin,
// kind 1 heightens row 0 to its tallest text plus 2, kind 2 does both; no
// column or row is ever made smaller. A null task takes the defaults.
void OptimizeGridCellsLength(TStringGrid* grid, int kind, const STRINGGRIDOPTIMIZETASK* task);

// Column flags of VARVISSTRUCT.
constexpr int32_t vvNoText = 0x1;
constexpr int32_t vvOwnFontColors = 0x4;
constexpr int32_t vvBold = 0x8;
constexpr int32_t vvUnderline = 0x10;
constexpr int32_t vvItalic = 0x20;
constexpr int32_t vvOwnBrushColors = 0x100;

struct VARVISCOLUMN {
  int32_t flags = 0;
  int32_t fontColor = 0;
  int32_t selectedFontColor = 0;
  int32_t oddBrushColor = 0;
  int32_t evenBrushColor = 0;
};

// How DrawVarVisCell paints the cells of columns 0 to 19, and the row brushes
// of every column (colours as the platform's 0x00BBGGRR values).
struct VARVISSTRUCT {
  static constexpr int kColumns = 20;
  VARVISCOLUMN columns[kColumns];
  int32_t oddBrushColor = 0;
  int32_t evenBrushColor = 0;
  int32_t selectedOddBrushColor = 0;
  int32_t selectedEvenBrushColor = 0;

  // Each first clears every column and sets the four row brushes.
  void SetNormal00();
  void SetDefaults();   // column 1 no text, 2 bold, 3 no text
  void SetDefaults2();  // as SetDefaults, column 2 also without text
  void Set1();          // column 0 no text, 2 bold, 3 no text, 5 underlined
};

// The library's two shared styles: by SetDefaults and by SetNormal00.
VARVISSTRUCT& DefaultVarVis();
VARVISSTRUCT& NormalVarVis();

// Paints one cell by the style: the row's brush (odd or even, selected or
// not), a grey shade behind fixed cells (a fixed cell of a later row that is
// empty gets its row number as text), then the text (text when given, else
// the cell's) at (left + 2, top + 2) in the column's colours and font style.
// Nothing happens without a style.
void DrawVarVisCell(TStringGrid* grid, int column, int row, const TRect& rect, TGridDrawState state,
                    const VARVISSTRUCT* style, const AnsiString* text);
