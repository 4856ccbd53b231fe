// Repainting after a key or a character: only the lines whose text or
// selection marks changed are drawn again, unless the view itself moved.
#include <algorithm>
#include <climits>

#include "QolnLib/display/vEditEngine.h"

namespace {

// Start before end: by line, then by column.
void Order(vPoint<int>& a, vPoint<int>& b) {
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
}

}  // namespace

// Sizes are measured first, then the cursor is brought into view, which can change
// FirstVisibleLine or HorizontalShift, and Paint then draws the settled view. A caller that has
// just run MakeCursorVisible passes false to skip both steps.
void vEditEngine::RepaintAll(bool withSizes) {
  CaretScope scope(*this);
  HideWindowCaret();
  if (withSizes) {
    Paint(true, false);
    MakeCursorVisible();
  }
  Paint(false, false);
  FullRepaintNeeded = false;
  ChangedLines.SetSize(0);
  // What the next RedrawChanges compares the view with.
  PrevFirstVisibleLine = FirstVisibleLine;
  PrevHorizontalShift = HorizontalShift;
}

// Draws at the leftX and top of the line's last layout, so the lines above must not have moved
// since. The caller shares caretHidden between calls, so this method hides the caret once per
// pass. With measureOnly no text is drawn, but DrawLine still works out CaretRect for the cursor's
// line.
void vEditEngine::RedrawLine(int32_t index, bool measureOnly, bool& caretHidden) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  if (!caretHidden) HideWindowCaret();
  caretHidden = true;
  if (DrawingSuspended) return;
  WorkRect = vRect<int>(GuiterWidth, 0, VisualWidth, VisualHeight);
  d->SetClipRect(WorkRect);
  if (vEditLine* line = Lines.GetItem(index)) {
    int32_t position = 0;
    DrawLine(*line, line->leftX, line->top, VisualWidth, position, index, measureOnly, true, false);
  }
  d->RemoveClippings(false);
}

void vEditEngine::RedrawChanges(bool force) {
  if (FullRepaintNeeded || FirstVisibleLine != PrevFirstVisibleLine || HorizontalShift != PrevHorizontalShift ||
      force) {
    RepaintAll(true);
    return;
  }
  CaretScope scope(*this);
  bool caretHidden = false;
  bool cursorLineDone = false;
  // Consuming the entries keeps a line that was redrawn for its selection, or is listed twice,
  // from being drawn again by the loop over ChangedLines.
  auto repaint = [&](int32_t index) {
    RedrawLine(index, false, caretHidden);
    if (index == YPos) cursorLineDone = true;
    for (int32_t i = 0; i < ChangedLines.count; ++i)
      if (ChangedLines.data[i] == index) ChangedLines.data[i] = kConsumedLine;
  };

  const bool selected = !(SelectionStart == SelectionEnd);
  const bool wasSelected = !(PrevSelectionStart == PrevSelectionEnd);
  if ((selected || wasSelected) && !(SelectionStart == PrevSelectionStart && SelectionEnd == PrevSelectionEnd)) {
    vPoint<int> a0 = SelectionStart, a1 = SelectionEnd, b0 = PrevSelectionStart, b1 = PrevSelectionEnd;
    Order(a0, a1);
    Order(b0, b1);
    const int32_t first = FirstVisibleLine;
    const int32_t below = FirstVisibleLine + GetVisibleRowCount(false);
    for (vPoint<int>* start : {&a0, &b0})
      if (start->y < first) *start = vPoint<int>(0, first);
    // below is one past the last visible row, so an end clamped to it matches no row in the loop.
    for (vPoint<int>* end : {&a1, &b1})
      if (end->y > below) end->y = below;
    for (int32_t line = first; line < below; ++line) {
      const bool inA = a0.y <= line && line <= a1.y;
      const bool inB = b0.y <= line && line <= b1.y;
      if (inA != inB || line == a0.y || line == a1.y || line == b0.y || line == b1.y) repaint(line);
    }
    PrevSelectionStart = SelectionStart;
    PrevSelectionEnd = SelectionEnd;
  }
  for (int32_t i = 0; i < ChangedLines.count; ++i) {
    const int32_t index = ChangedLines.data[i];
    if (index == kConsumedLine) continue;
    ChangedLines.data[i] = kConsumedLine;
    repaint(index);
  }
  // The caret moved but its line was not redrawn, so a measuring pass updates CaretRect.
  if ((RememberedXPos != XPos || RememberedYPos != YPos) && !cursorLineDone) RedrawLine(YPos, true, caretHidden);
  MakeCursorVisible();
  if (FirstVisibleLine != PrevFirstVisibleLine || HorizontalShift != PrevHorizontalShift) RepaintAll(false);
  ChangedLines.SetSize(0);
}
