// Columns and pixels of the edit engine, and keeping the caret in view: both
// lay the line out in measuring mode, one character at a time.
#include <algorithm>
#include <climits>

#include "QolnLib/display/vEditColumns.h"
#include "QolnLib/display/vEditEngine.h"

int32_t vEditEngine::GetSymbolPosAtPix(int32_t index, int32_t value, bool toPixel, bool) {
  vEditLine* line = Lines.GetItem(index);
  if (!line || !DisplayDriver) return 0;
  if (toPixel) {
    if (line->Length() == 0) return 0;
    PrevSegmentX = -1;
    int32_t position = value;
    DrawLine(*line, 0, line->top, INT_MAX, position, index, true, false, true);
    return (PrevSegmentX >> 1) + (CurSegmentX >> 1);
  }
  const int32_t n = line->Length();
  // On an empty line both edges are the start of the text, so that a pointer
  // further right counts its columns from where text would begin.
  int32_t column = 0;
  DrawLine(*line, 0, line->top, value, column, index, true, false, true);
  const int32_t left = PrevSegmentX, right = CurSegmentX;
  const bool pastLastCharacter = column >= n && value > right;
  if (column > 0 && (OverwriteMode || value - left < right - value)) column = PrevCharColumn(line->View(), column);
  if (ContinuousLine && pastLastCharacter) {
    column = n;
    int32_t space = 0, h = 0;
    DisplayDriver->TextExtent(" ", space, h, 1);
    if (space > 0) column += (value - right) / space;
    if (column > n) PadLine(index, column);
  }
  return column;
}

int32_t vEditEngine::CursorPixelX(int32_t index, int32_t column) {
  const vEditLine* line = Lines.GetItem(index);
  if (!line) return 0;
  const int32_t middle = GetSymbolPosAtPix(index, column, true);
  // In overwrite mode the cursor is the character under it; otherwise it is
  // the boundary before that character, and a move to another line keeps
  // the boundary's x (the middle of the next character would drift the
  // cursor one column right with every move between lines of equal widths).
  if (OverwriteMode) return middle;
  if (line->Length() == 0) return GuiterWidth + 2 + HorizontalShift;
  return column < line->Length() ? PrevSegmentX : CurSegmentX;
}

void vEditEngine::MakeCursorVisible() {
  if (CaretRect.bottom > VisualHeight) FirstVisibleLine = std::max(YPos - GetVisibleRowCount(false) + 2, 0);
  if ((RememberedXPos != XPos || RememberedYPos != YPos) && !DrawingSuspended) {
    if (vEditLine* line = Lines.GetItem(YPos)) {
      // Laid out without a right limit, so that a caret right of the view gets its place too.
      int32_t position = 0;
      DrawLine(*line, line->leftX, line->top, INT_MAX, position, YPos, true, true, false);
    }
  }
  if (CaretRect.left < GuiterWidth) HorizontalShift += GuiterWidth - CaretRect.left;
  if (CaretRect.right > VisualWidth) HorizontalShift -= CaretRect.right - VisualWidth;
  if (YPos < FirstVisibleLine) FirstVisibleLine = YPos;
}
