/*
 * Implements two self-painted controls, a progress bar and a status bar, plus the panel list that
 * the status bar owns. The controls' own setters store a value that really changed and invalidate,
 * so drawing is left to Paint, which works out its geometry afresh from the current fields. A
 * status panel draws nothing itself: its setters and the list's edits report to the owning bar
 * through PanelsChanged. Painting then asks PanelRect for each panel's place, so layout is never
 * stored.
 */
#include "platform/vcl/ComCtrlsBars.h"

#include <algorithm>

#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Gdi.h"

// ---- TProgressBar ----

VCL_DEFINE_CLASS(TProgressBar)

void TProgressBar::RegisterProperties(TPropertyRegistrar<TProgressBar>& r) {
  PublishWinControlProperties(r, false);
  r.Integer("Min", &TProgressBar::Min, &TProgressBar::SetMin).SetDefault(0);
  r.Integer("Max", &TProgressBar::Max, &TProgressBar::SetMax).SetDefault(100);
  r.Enumeration("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation,
                {"pbHorizontal", "pbVertical"})
      .SetDefault(pbHorizontal);
  r.Integer("Position", &TProgressBar::Position, &TProgressBar::SetPosition).SetDefault(0);
  r.Boolean("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).SetDefault(false);
  r.Integer("Step", &TProgressBar::Step, &TProgressBar::SetStep).SetDefault(10);
}

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner) {
  // Paint covers the whole client area, edge first and then the interior, which is what lets the
  // control declare itself opaque.
  controlStyle_ << csOpaque;
  color_ = clBtnFace;
  SetBounds(0, 0, 150, 16);
}

// Keeps min_ <= max_ by dragging the other limit along, then pulls the position into the new
// range. With 0..100 and position 30, a minimum of 120 gives 120..120 and position 120.
void TProgressBar::SetMin(int v) {
  if (min_ == v) return;
  min_ = v;
  if (max_ < min_) max_ = min_;
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}

void TProgressBar::SetMax(int v) {
  if (max_ == v) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  // std::clamp is undefined when the low bound exceeds the high one, so the limits must be put in
  // order first.
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}

void TProgressBar::SetPosition(int v) {
  // Clamping comes before the comparison, so repeated values beyond a limit cause no repaint once
  // the bar is full or empty.
  v = std::clamp(v, min_, max_);
  if (position_ == v) return;
  position_ = v;
  Invalidate();
}

void TProgressBar::SetSmooth(bool v) {
  if (smooth_ == v) return;
  smooth_ = v;
  Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation v) {
  if (orientation_ == v) return;
  orientation_ = v;
  Invalidate();
}

// Returns the filled part only, inset two pixels from the client edge. An inner width of 146 with
// position 30 in 0..100 gives 146 * 30 / 100 = 43 pixels, rounded down.
TRect TProgressBar::BarRect() const {
  const TRect c = ClientRect();
  // The std::max calls stop a very small control from producing an inverted rectangle.
  const TRect inner(c.Left + 2, c.Top + 2, std::max(c.Left + 2, c.Right - 2), std::max(c.Top + 2, c.Bottom - 2));
  // An empty range has no fraction to show, and returning here also avoids dividing by a zero
  // span.
  if (max_ <= min_) return TRect(inner.Left, inner.Top, inner.Left, inner.Bottom);
  // Widened to 64 bits because the difference between two extreme int limits, and its product with
  // the pixel size, can overflow int.
  const int64_t span = int64_t(max_) - min_, done = int64_t(position_) - min_;
  if (orientation_ == pbHorizontal) {
    const int w = int(inner.Width() * done / span);
    return TRect(inner.Left, inner.Top, inner.Left + w, inner.Bottom);
  }
  const int h = int(inner.Height() * done / span);
  return TRect(inner.Left, inner.Bottom - h, inner.Right, inner.Bottom);
}

void TProgressBar::Paint() {
  TCanvas* canvas = Canvas();
  const TRect c = ClientRect();
  const TRect inner = PaintEdge(canvas, c, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  PaintSolid(canvas, inner, Color());
  const TRect bar = BarRect();
  if (bar.IsEmpty()) return;
  if (smooth_) {
    PaintSolid(canvas, bar, clHighlight);
    return;
  }
  // Blocks two-thirds as long as the bar is thick, two pixels apart.
  const bool horizontal = orientation_ == pbHorizontal;
  const int thickness = horizontal ? bar.Height() : bar.Width();
  // A thickness of 12 gives blocks of 8 and a step of 10, so a 43-pixel bar ends in a block cut to
  // 3 pixels. The minimum of 2 keeps very thin bars visible.
  const int block = std::max(2, thickness * 2 / 3);
  if (horizontal) {
    for (int x = bar.Left; x < bar.Right; x += block + 2)
      PaintSolid(canvas, TRect(x, bar.Top, std::min<int>(x + block, bar.Right), bar.Bottom), clHighlight);
  } else {
    // Vertical bars fill upwards, so blocks are laid from the bottom and the shortened one is at
    // the top.
    for (int y = bar.Bottom; y > bar.Top; y -= block + 2)
      PaintSolid(canvas, TRect(bar.Left, std::max<int>(y - block, bar.Top), bar.Right, y), clHighlight);
  }
}

// ---- TStatusPanel / TStatusPanels ----

VCL_DEFINE_CLASS(TStatusPanel)

void TStatusPanel::RegisterProperties(TPropertyRegistrar<TStatusPanel>& r) {
  r.Enumeration("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment,
                {"taLeftJustify", "taRightJustify", "taCenter"})
      .SetDefault(taLeftJustify);
  r.Enumeration("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel, {"pbNone", "pbLowered", "pbRaised"})
      .SetDefault(pbLowered);
  r.String("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  r.Integer("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).SetDefault(50);
}

void TStatusPanel::Changed() {
  // A panel may exist without a bar, in which case changes are stored silently.
  if (bar_) bar_->PanelsChanged();
}

void TStatusPanel::SetText(const AnsiString& v) {
  if (text_ == v) return;
  text_ = v;
  Changed();
}

void TStatusPanel::SetWidth(int v) {
  v = std::max(0, v);
  if (width_ == v) return;
  width_ = v;
  Changed();
}

void TStatusPanel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Changed();
}

void TStatusPanel::SetBevel(TStatusPanelBevel v) {
  if (bevel_ == v) return;
  bevel_ = v;
  Changed();
}

// Searches the bar's list by pointer identity; the result is -1 for a panel with no bar or one not
// in the list.
int TStatusPanel::Index() const {
  const TStatusPanels* panels = bar_ ? bar_->Panels() : nullptr;
  for (int i = 0; panels && i < panels->Count(); ++i)
    if (panels->Items(i) == this) return i;
  return -1;
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TStatusPanels)

TStatusPanel* TStatusPanels::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + AnsiString(index) + ")");
  return items_[size_t(index)].get();
}

// The list owns the new panel and the caller gets a plain pointer, which stays valid until that
// panel is deleted or the list is cleared. The bar is notified once the panel is already in the
// list.
TStatusPanel* TStatusPanels::Add() {
  items_.push_back(std::make_unique<TStatusPanel>(bar_));
  bar_->PanelsChanged();
  return items_.back().get();
}

// The call to Items is made only for its range check, which throws before erase could receive a
// bad iterator. Erasing destroys the panel, so pointers to it dangle afterwards.
void TStatusPanels::Delete(int index) {
  (void)Items(index);
  items_.erase(items_.begin() + index);
  bar_->PanelsChanged();
}

void TStatusPanels::Clear() {
  items_.clear();
  bar_->PanelsChanged();
}

// ---- TStatusBar ----

VCL_DEFINE_CLASS(TStatusBar)

void TStatusBar::RegisterProperties(TPropertyRegistrar<TStatusBar>& r) {
  PublishWinControlProperties(r, false);
  r.Object("Panels", &TStatusBar::Panels, nullptr);
  r.Boolean("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).SetDefault(false);
  r.String("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  r.Boolean("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).SetDefault(true);
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), panels_(std::make_unique<TStatusPanels>(this)) {
  controlStyle_ << csOpaque;
  color_ = clBtnFace;
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool v) {
  if (simplePanel_ == v) return;
  simplePanel_ = v;
  Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& v) {
  if (simpleText_ == v) return;
  simpleText_ = v;
  // Outside simple mode the text isn't on screen; SetSimplePanel repaints when it becomes visible.
  if (simplePanel_) Invalidate();
}

void TStatusBar::SetSizeGrip(bool v) {
  if (sizeGrip_ == v) return;
  sizeGrip_ = v;
  Invalidate();
}

// Sums the widths of the preceding panels, and the last panel takes whatever remains. Widths 50,
// 80 and 60 in a 200-pixel bar give 0..50, 50..130 and 130..200. Panels past the right edge
// collapse to zero width, and simple mode or a bad index gives an empty rectangle.
TRect TStatusBar::PanelRect(int index) const {
  const TRect c = ClientRect();
  if (simplePanel_ || index < 0 || index >= panels_->Count()) return TRect();
  int left = c.Left;
  for (int i = 0; i < index; ++i) left += panels_->Items(i)->Width();
  const bool last = index == panels_->Count() - 1;
  const int right = last ? c.Right : std::min<int>(c.Right, left + panels_->Items(index)->Width());
  return TRect(std::min<int>(left, c.Right), c.Top + 2, std::max(right, std::min<int>(left, c.Right)), c.Bottom);
}

void TStatusBar::Dispatch(TMessage& message) {
  if (message.Msg == CM_FONTCHANGED || message.Msg == CM_COLORCHANGED || message.Msg == CM_ENABLEDCHANGED)
    Invalidate();
  inherited::Dispatch(message);
}

void TStatusBar::Paint() {
  TCanvas* canvas = Canvas();
  const TRect c = ClientRect();
  PaintSolid(canvas, c, Color());
  canvas->SetFont(Font());
  auto panel = [&](TRect r, const AnsiString& text, TAlignment alignment, TStatusPanelBevel bevel) {
    TRect inner = r;
    if (bevel == pbLowered) inner = PaintEdge(canvas, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    else if (bevel == pbRaised) inner = PaintEdge(canvas, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    const TRect text_r(inner.Left + 2, inner.Top, inner.Right - 2, inner.Bottom);
    HDC dc = canvas->RequiredState(0);
    if (!dc) return;
    // Clipping can only shrink a region, so without this save and the later restore the next
    // panel's text would be clipped to this panel as well.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    PaintControlText(canvas, text, text_r,
                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | AlignmentToDrawText(alignment), Enabled());
    RestoreDC(canvas->RequiredState(0), saved);
    // RestoreDC also reverts the objects selected into the DC since the save, without the canvas
    // taking part, hence the refresh right after it.
    canvas->Refresh();
  };
  // Only the simple text gives up room for the grip; in panel mode the last panel reaches the
  // right edge and the grip is drawn over it.
  const int gripRoom = sizeGrip_ ? 14 : 0;
  if (simplePanel_) {
    panel(TRect(c.Left, c.Top + 2, c.Right - gripRoom, c.Bottom), simpleText_, taLeftJustify, pbNone);
  } else {
    for (int i = 0; i < panels_->Count(); ++i) {
      TStatusPanel* p = panels_->Items(i);
      TRect r = PanelRect(i);
      if (i < panels_->Count() - 1) r.Right -= 2;  // the gap between panels
      if (!r.IsEmpty()) panel(r, p->Text(), p->Alignment(), p->Bevel());
    }
  }
  // The largest ridge reaches 13 pixels up from the bottom, so a height of 13 is the least that
  // holds it.
  if (sizeGrip_ && c.Width() > 14 && c.Height() > 12) {
    // Three diagonal ridges in the bottom-right corner.
    canvas->Pen()->SetStyle(psSolid);
    for (int k = 0; k < 3; ++k) {
      // Offsets 3, 7 and 11 space the ridges four pixels apart, each made of one highlight line
      // and two shadow lines. LineTo leaves out its end point, so ending at c.Right still paints
      // the last column.
      const int d = 4 * k + 3;
      canvas->Pen()->SetColor(clBtnHighlight);
      canvas->MoveTo(c.Right - d - 1, c.Bottom - 1);
      canvas->LineTo(c.Right, c.Bottom - d - 2);
      canvas->Pen()->SetColor(clBtnShadow);
      canvas->MoveTo(c.Right - d, c.Bottom - 1);
      canvas->LineTo(c.Right, c.Bottom - d - 1);
      canvas->MoveTo(c.Right - d + 1, c.Bottom - 1);
      canvas->LineTo(c.Right, c.Bottom - d);
    }
  }
}
