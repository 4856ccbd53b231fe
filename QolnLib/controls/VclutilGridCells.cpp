/*
 * Fits a string grid to its texts and paints its cells from a style record. Sizing reads the cells
 * and writes column widths and the header height; painting reads a style and draws on the grid's
 * canvas, and neither needs the other to run first. A style joins per-column flags and colours
 * with four row brushes, and its preset methods reset everything before setting their own flags.
 * The two shared styles are built from such presets on first use and handed out as modifiable
 * references, so a change to one reaches its other users.
 */
#include "QolnLib/controls/VclutilGridCells.h"

#include <algorithm>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"

STRINGGRIDOPTIMIZETASK STRINGGRIDOPTIMIZETASK::For(TStringGrid* grid) {
  STRINGGRIDOPTIMIZETASK task;
  task.lastColumn = grid ? grid->ColCount() - 1 : -1;
  task.rowCount = grid ? grid->RowCount() : 0;
  return task;
}

void OptimizeGridCellsLength(TStringGrid* grid, int kind, const STRINGGRIDOPTIMIZETASK* task) {
  if (!grid) return;
  TCanvas* canvas = grid->Canvas();
  // Texts are measured in the canvas font, so it must be the grid's before the first TextWidth or
  // TextHeight call.
  canvas->SetFont(grid->Font());
  const STRINGGRIDOPTIMIZETASK t = task ? *task : STRINGGRIDOPTIMIZETASK::For(grid);
  const int rows = grid->RowCount();
  int first = 0, count = rows;
  if (t.rowCount != -1) {
    first = t.fromEnd ? rows - t.rowCount : 0;
    count = t.rowCount;
    // More rows were asked for than exist: with 4 rows and rowCount 10, first is -6, so count
    // becomes 4 and first 0.
    if (first < 0) {
      count += first;
      first = 0;
    }
    count = std::clamp(count, 0, rows - first);
  }
  if (kind == 0 || kind == 2) {
    const int lastColumn = std::min(t.lastColumn, grid->ColCount() - 1);
    for (int c = std::max(t.firstColumn, 0); c <= lastColumn; ++c) {
      int widest = 0;
      for (int r = first; r < first + count; ++r) widest = std::max(widest, canvas->TextWidth(grid->Cells(c, r)));
      if (grid->ColWidths(c) < widest + t.margin) grid->SetColWidths(c, widest + t.margin);
    }
  }
  if ((kind == 1 || kind == 2) && rows > 0) {
    int tallest = 0;
    // The header height considers every column, whatever range the task names.
    for (int c = 0; c < grid->ColCount(); ++c) tallest = std::max(tallest, canvas->TextHeight(grid->Cells(c, 0)));
    if (grid->RowHeights(0) < tallest + 2) grid->SetRowHeights(0, tallest + 2);
  }
}

void VARVISSTRUCT::SetNormal00() {
  for (VARVISCOLUMN& c : columns) c = VARVISCOLUMN();
  oddBrushColor = 0xFFFFFF;
  evenBrushColor = 0xE9E9E9;
  selectedOddBrushColor = 0x800040;
  selectedEvenBrushColor = 0x6A0035;
}

void VARVISSTRUCT::SetDefaults() {
  SetNormal00();
  columns[1].flags = vvNoText;
  columns[2].flags = vvBold;
  columns[3].flags = vvNoText;
}

void VARVISSTRUCT::SetDefaults2() {
  SetDefaults();
  // This assignment replaces the flags SetDefaults gave, so vvBold has to be named again.
  columns[2].flags = vvBold | vvNoText;
}

void VARVISSTRUCT::Set1() {
  SetNormal00();
  columns[0].flags = vvNoText;
  columns[2].flags = vvBold;
  columns[3].flags = vvNoText;
  columns[5].flags = vvUnderline;
}

namespace {

VARVISSTRUCT Preset(void (VARVISSTRUCT::*set)()) {
  VARVISSTRUCT s;
  (s.*set)();
  return s;
}

}  // namespace

VARVISSTRUCT& DefaultVarVis() {
  static VARVISSTRUCT style = Preset(&VARVISSTRUCT::SetDefaults);
  return style;
}

VARVISSTRUCT& NormalVarVis() {
  static VARVISSTRUCT style = Preset(&VARVISSTRUCT::SetNormal00);
  return style;
}

namespace {

TColor Grey(int g) { return TColor(g | (g << 8) | (g << 16)); }

}  // namespace

void DrawVarVisCell(TStringGrid* grid, int column, int row, const TRect& rect, TGridDrawState state,
                    const VARVISSTRUCT* style, const AnsiString* text) {
  if (!grid || !style) return;
  TCanvas* canvas = grid->Canvas();
  // One canvas serves all cells, so the font style is saved here and put back at the end; font,
  // brush and pen colours are left as last set.
  const TFontStyles keptStyle = canvas->Font()->Style();
  canvas->Font()->SetColor(grid->Font()->Color());
  const bool selected = state.Contains(gdSelected);
  const bool fixed = state.Contains(gdFixed);
  const bool odd = row % 2 != 0;
  // Columns from 20 on have no entry: they get their background here but no text.
  const VARVISCOLUMN* entry = column >= 0 && column < VARVISSTRUCT::kColumns ? &style->columns[column] : nullptr;

  if (!fixed) {
    int32_t brush;
    if (selected) {
      canvas->Font()->SetColor(clWindow);
      brush = odd ? style->selectedOddBrushColor : style->selectedEvenBrushColor;
    } else {
      canvas->Font()->SetColor(clWindowText);
      if (entry && (entry->flags & vvOwnBrushColors)) brush = odd ? entry->oddBrushColor : entry->evenBrushColor;
      else brush = odd ? style->oddBrushColor : style->evenBrushColor;
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(TColor(brush));
    canvas->FillRect(rect);
  } else if (row == 0) {
    const int height = grid->RowHeights(0);
    for (int i = 0; i < height; ++i) {
      canvas->Pen()->SetColor(Grey(int(255.0f - float(i) * (128.0f / float(height)))));
      canvas->MoveTo(rect.Left, rect.Top + i);
      canvas->LineTo(rect.Right, rect.Top + i);
    }
  } else {
    const int width = grid->ColWidths(column);
    for (int j = 0; j < width; ++j) {
      canvas->Pen()->SetColor(Grey(int(255.0f - float(j) * (128.0f / float(width)))));
      canvas->MoveTo(rect.Left + j, rect.Top);
      canvas->LineTo(rect.Left + j, rect.Bottom);
    }
    // Painting writes to the grid here; the empty test keeps a text already present and stops the
    // number being written again on later paints.
    if (grid->Cells(column, row).IsEmpty()) grid->SetCells(column, row, AnsiString(row));
  }

  if (entry) {
    // Fixed cells keep the grid's own font colour set at the start.
    if (!fixed) {
      if (entry->flags & vvOwnFontColors)
        canvas->Font()->SetColor(TColor(selected ? entry->selectedFontColor : entry->fontColor));
      else
        canvas->Font()->SetColor(selected ? clWindow : clWindowText);
    }
    TFontStyles fontStyle = keptStyle;
    if (entry->flags & vvBold) fontStyle << fsBold;
    if (entry->flags & vvUnderline) fontStyle << fsUnderline;
    if (entry->flags & vvItalic) fontStyle << fsItalic;
    canvas->Font()->SetStyle(fontStyle);
    // With a clear brush TextRect does not fill its rectangle, so the row brush or grey shade
    // stays visible behind the text.
    canvas->Brush()->SetStyle(bsClear);
    if (!(entry->flags & vvNoText))
      canvas->TextRect(rect, rect.Left + 2, rect.Top + 2, text ? *text : grid->Cells(column, row));
  }
  canvas->Font()->SetStyle(keptStyle);
}
