// Layout and painting of the edit engine. The view is the engine's rectangle
// at the driver's origin: a gutter (a framed strip, drawn only when wider than
// 2 pixels), a 2-pixel margin, then the text, shifted left by the horizontal
// shift when scrolled. Lines stack without gaps from the first visible line;
// a line with appearance changes is drawn one character at a time, any other
// with one text call.
#include <algorithm>
#include <climits>
#include <string_view>

#include "QolnLib/display/vEditColumns.h"
#include "QolnLib/display/vEditEngine.h"

namespace {

// Fills reach at most this far right, so that the origin added to them stays in range.
constexpr int32_t kFarRight = INT_MAX / 2;

}  // namespace

void vEditEngine::PaintEdit() {
  if (DisplayDriver) Paint(false, false);
}

void vEditEngine::PaintEditSkipHandleReload() { PaintEdit(); }

void vEditEngine::DoPaint() { PaintEdit(); }

void vEditEngine::PrefillDrawArea(TColor) {
  if (DisplayDriver) DisplayDriver->FillRect(XOffset, YOffset, XOffset + VisualWidth, YOffset + VisualHeight);
}

void vEditEngine::SelectBackgroundBrush() {
  vEngineDisplayDriver* d = DisplayDriver;
  vBrush* brush = d ? d->BrushPreset(0) : nullptr;
  if (!brush) return;
  brush->color = Font.paper;
  brush->style = Brush.style;
  VBrushToVLOGBRUSH(brush, &brush->logBrush);
  brush->CreateHandleFromLog();
  d->ApplyBrush(0);
}

void vEditEngine::Paint(bool measureOnly, bool wide) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  if (measureOnly) {
    if (!SizesMeasured) CalcSizes(0, -1);
    return;
  }
  CaretScope scope(*this);
  // The driver's clips nest: a clip the host set stays, and the engine clips inside it.
  DrawGuiter();
  d->SetTextFlags(2);
  VisibleRowCount = 0;
  WorkRect = vRect<int>(GuiterWidth, 0, VisualWidth, VisualHeight);
  d->SetClipRect(WorkRect);
  const int32_t rightLimit = wide ? INT_MAX : VisualWidth;
  int32_t y = 0;
  int32_t index = FirstVisibleLine;
  vEditLine* line = Lines.GetItem(index);
  for (; line && y < VisualHeight; line = Lines.GetItem(++index)) {
    line->leftX = 0;
    line->top = y;
    int32_t position = 0;
    DrawLine(*line, 0, y, rightLimit, position, index, false, true, false);
    y += line->height;
    ++VisibleRowCount;
  }
  if (line) {
    // The line below the view is measured, so that its height is known.
    line->leftX = 0;
    line->top = y;
    int32_t position = 0;
    DrawLine(*line, 0, y, rightLimit, position, index, true, false, false);
  }
  if (y < VisualHeight - 1) {
    SelectBackgroundBrush();
    d->FillRect(0, y, VisualWidth, VisualHeight);
    if (Lines.count == 0) {
      PageRows = 1;
    } else {
      const int32_t h = Lines.GetItem(Lines.count - 1)->height;
      PageRows = h > 0 ? (VisualHeight - y) / h + VisibleRowCount : VisibleRowCount;
    }
  } else {
    PageRows = VisibleRowCount;
  }
  d->RemoveClippings(false);
}

void vEditEngine::CalcSizes(int32_t first, int32_t last) {
  auto measure = [this](int32_t index) {
    if (vEditLine* line = Lines.GetItem(index)) {
      int32_t position = 0;
      DrawLine(*line, 0, 0, INT_MAX, position, index, true, false, false);
    }
  };
  if (Lines.count == 1) {
    measure(0);
  } else {
    if (last == -1 || last >= Lines.count) last = Lines.count - 1;
    for (int32_t i = std::max(first, 0); i <= last; ++i) measure(i);
  }
  SizesMeasured = true;
}

int32_t vEditEngine::GetVisibleRowCount(bool recount) {
  if (VisibleRowCount != 0 && !recount) return VisibleRowCount;
  int64_t sum = 0;
  int32_t rows = 0;
  for (int32_t i = std::max(FirstVisibleLine, 0); i < Lines.count && sum < VisualHeight; ++i, ++rows)
    sum += Lines.GetItem(i)->height;
  VisibleRowCount = rows;
  return rows;
}

int32_t vEditEngine::GetLineUnderPixY(int32_t y) {
  const int32_t rows = GetVisibleRowCount(false);
  for (int32_t k = 0; k < rows; ++k) {
    const vEditLine* line = Lines.GetItem(FirstVisibleLine + k);
    if (line && line->top <= y && int64_t(y) <= int64_t(line->top) + line->height) return FirstVisibleLine + k;
  }
  return FirstVisibleLine + rows - 1;
}

void vEditEngine::DrawGuiter() {
  if (GuiterWidth <= 2 || !DisplayDriver) return;
  DisplayDriver->ApplyBrush(1);
  WorkRect = vRect<int>(0, 0, GuiterWidth - 1, VisualHeight - 2);
  DisplayDriver->DrawRect(WorkRect, vFrameStyle(0), true);
}

void vEditEngine::MarkSelection(vEditLine& line, int32_t index) {
  const bool empty = SelectionStart == SelectionEnd;
  const bool unset = SelectionStart.x == kUnsetColumn || SelectionEnd.x == kUnsetColumn;
  if (!AlwaysShowSelection && ((empty && !OverwriteMode) || SelectionHidden || unset)) return;
  if (SelectionHidden) return;
  const vPoint<int>& s = OrderedSelStart;
  const vPoint<int>& e = OrderedSelEnd;
  // In overwrite mode the character at the selection's end is selected too.
  const int32_t endColumn = OverwriteMode && e.x != kUnsetColumn ? NextCharColumn(line.View(), e.x) : e.x;
  auto mark = [&line](int32_t from, int32_t to) { line.MarkAppearDiap(from, to, vacHighlight, 1, true); };
  if (index == s.y && index == e.y) {
    if (s.x != kUnsetColumn) mark(s.x, endColumn);
  } else if (index == s.y) {
    mark(s.x, kToLineEnd);
  } else if (index == e.y) {
    mark(0, endColumn);
  } else if (index > s.y && index < e.y) {
    mark(0, kToLineEnd);
  }
}

void vEditEngine::DrawLine(vEditLine& line, int32_t x, int32_t y, int32_t rightLimit, int32_t& position,
                           int32_t index, bool measureOnly, bool placeCaret, bool returnEnd) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  CaretScope scope(*this);
  HighlightSlot = 0;
  CurrentHighlight = 0;
  OrderedSelStart = SelectionStart;
  OrderedSelEnd = SelectionEnd;
  if (OrderedSelEnd.y < OrderedSelStart.y || (OrderedSelEnd.y == OrderedSelStart.y && OrderedSelEnd.x < OrderedSelStart.x))
    std::swap(OrderedSelStart, OrderedSelEnd);
  line.UnpackAppear();
  d->ApplyFont(Font);

  const std::string_view text = line.View();
  const int32_t n = int32_t(text.size());
  int32_t textX = x + GuiterWidth + 2;
  int32_t from = std::clamp(position, 0, n);
  int32_t to = n;
  if (PrevSegmentX == -1) {
    // Measuring for GetSymbolPosAtPix: from the start through the character at position.
    from = 0;
    to = std::min(NextCharColumn(text, std::max(position, 0)), n);
  }
  // The first character's left edge is where the text starts (not 0), so that
  // column 0 has its true middle and a pointer over its left half finds it.
  PrevSegmentX = CurSegmentX = textX + HorizontalShift;
  MarkSelection(line, index);

  const bool caretLine = placeCaret && index == YPos;
  bool caretHidden = false;
  auto hideCaretOnce = [&] {
    if (!caretHidden) HideWindowCaret();
    caretHidden = true;
  };
  int32_t p = from;
  if (from < to) {
    while (int64_t(textX) + HorizontalShift < rightLimit && p < to) {
      // Measuring for a column goes one character at a time; drawing takes
      // the run up to the next character where the appearance changes, which
      // looks the same as drawing its characters one by one.
      int32_t q = to;
      if (returnEnd) {
        q = std::min(NextCharColumn(text, p), to);
      } else if (line.HasUnpackedAppear()) {
        q = std::min(NextCharColumn(text, p), to);
        while (q < to) {
          const int32_t next = std::min(NextCharColumn(text, q), to);
          bool changes = false;
          for (int32_t b = q; b < next && !changes; ++b) {
            const ObjArray<VDOChange>* list = line.ChangesAt(b);
            changes = list && list->count > 0;
          }
          if (changes) break;
          q = next;
        }
      }
      for (int32_t c = p; c < q; ++c) ProcessAppearanceChange(line, c);
      int32_t width = 0, height = 0;
      d->TextExtent(text.data() + p, width, height, q - p);
      line.height = std::max(line.height, height);
      if (caretLine) {
        hideCaretOnce();
        if (XPos >= p && XPos <= q) {
          int32_t before = 0, h = 0;
          if (XPos > p) d->TextExtent(text.data() + p, before, h, XPos - p);
          const int32_t cx = textX + HorizontalShift + before;
          const int32_t bottom = y + line.height;
          if (OverwriteMode) {
            int32_t under = 0;
            if (XPos < n)
              d->TextExtent(text.data() + XPos, under, h, NextCharColumn(text, XPos) - XPos);
            else
              d->TextExtent(" ", under, h, 1);
            CaretRect = vRect<int>(cx, bottom - height, cx + under, bottom);
          } else {
            CaretRect = vRect<int>(cx - 1, bottom - height, cx + 1, bottom);
          }
        }
      }
      if (!measureOnly) {
        const int32_t left = textX + HorizontalShift;
        const RECT r{d->OriginX + left, d->OriginY + y, d->OriginX + left + width, d->OriginY + y + line.height + 1};
        d->TextOutRect(left, y + line.height - height, text.data() + p, &r, q - p);
      }
      PrevSegmentX = CurSegmentX;
      textX += width;
      CurSegmentX = textX + HorizontalShift;
      p = q;
    }
  } else {
    if (!returnEnd && caretLine) {
      hideCaretOnce();
      // The height of the line's last layout; a line never laid out takes its new one.
      int32_t height = line.height;
      if (height <= 0) {
        int32_t w = 0;
        d->TextExtent("M", w, height, 1);
      }
      const int32_t cx = textX + HorizontalShift;
      if (OverwriteMode) {
        int32_t space = 0, h = 0;
        d->TextExtent(" ", space, h, 1);
        CaretRect = vRect<int>(cx, y, cx + space, y + height - 1);
      } else {
        CaretRect = vRect<int>(cx - 1, y, cx + 1, y + height - 1);
      }
    }
    int32_t w = 0;
    d->TextExtent("M", w, line.height, 1);
    line.drawnWidth = 0;
  }
  if (rightLimit == INT_MAX) line.drawnWidth = textX;
  // Changes at the end close the runs still open.
  if (p >= to) ProcessAppearanceChange(line, to);
  if (returnEnd) position = p;
  if (!measureOnly) {
    SelectBackgroundBrush();
    d->FillRect(textX + HorizontalShift, y, std::min(rightLimit, kFarRight), y + line.height);
  }
  while (HighlightSlot > 0) RestoreHightLight(false);
  const int32_t margin = x + GuiterWidth + HorizontalShift;
  if (!measureOnly && margin + 2 > 0) {
    SelectBackgroundBrush();
    d->FillRect(margin, y, margin + 2, y + line.height + 1);
  }
  if (Focused && index == YPos && !returnEnd) SetFocus(true);
  line.unpackedAppear.SetSize(0);
}
