// Scrolling containers: the contents move under the window's own scroll bars.
#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"

// ---- TControlScrollBar ----

VCL_DEFINE_CLASS(TControlScrollBar)

void TControlScrollBar::RegisterProperties(TPropertyRegistrar<TControlScrollBar>& r) {
  // The defaults given here repeat the initial field values in Forms.h, such as 8 for increment_
  // and true for visible_, so a change on one side needs the same change on the other.
  r.Integer("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).SetDefault(8);
  r.Integer("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).SetDefault(0);
  r.Integer("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).SetDefault(0);
  r.Integer("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).SetDefault(0);
  r.Boolean("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).SetDefault(false);
  r.Boolean("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).SetDefault(true);
}

int TControlScrollBar::ClientSize() const {
  return horizontal_ ? control_->ClientWidth() : control_->ClientHeight();
}

// A range of 500 in a client area of 200 gives 300. Contents that fit give 0, which also keeps the
// upper bound handed to std::clamp from falling below the lower one.
int TControlScrollBar::MaxPosition() const { return std::max(0, range_ - ClientSize()); }

bool TControlScrollBar::IsScrollBarVisible() const { return visible_ && range_ > ClientSize(); }

void TControlScrollBar::SetPosition(int v) {
  v = std::clamp(v, 0, MaxPosition());
  if (v == position_) return;
  // Children move against the position: going from 0 to 30 gives a delta of -30, which takes 30
  // off each child's Left or Top.
  const int delta = position_ - v;
  position_ = v;
  if (horizontal_)
    control_->ScrollBy(delta, 0);
  else
    control_->ScrollBy(0, delta);
  control_->UpdateScrollBars();
}

// A shrinking range can also scroll, because UpdateScrollBars pulls back a position that has
// become too large. While AutoScroll is on, the next layout replaces the value set here.
void TControlScrollBar::SetRange(int v) {
  v = std::max(0, v);
  if (v == range_) return;
  range_ = v;
  control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  control_->UpdateScrollBars();
}

void TControlScrollBar::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TControlScrollBar*>(source);
  if (!s) return TPersistent::Assign(source);
  increment_ = s->increment_;
  margin_ = s->margin_;
  tracking_ = s->tracking_;
  visible_ = s->visible_;
  // Range goes first because SetPosition clamps against it: a position of 120 copied while range_
  // was still 0 would end as 0. The clamp uses this control's client size, so the result can be
  // lower than the source's position.
  SetRange(s->range_);
  SetPosition(s->position_);
}

// ---- TScrollingWinControl ----

VCL_DEFINE_CLASS(TScrollingWinControl)

void TScrollingWinControl::RegisterProperties(TPropertyRegistrar<TScrollingWinControl>&) {}

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      horz_(std::make_unique<TControlScrollBar>(this, true)),
      vert_(std::make_unique<TControlScrollBar>(this, false)) {}

TScrollingWinControl::~TScrollingWinControl() {
  // Children go while the bars are still there for the layout they trigger.
  DestroyHandle();
}

void TScrollingWinControl::SetAutoScroll(bool v) {
  if (v == autoScroll_) return;
  autoScroll_ = v;
  if (v)
    Realign();
  else {
    // With range 0 MaxPosition is 0 too, so UpdateScrollBars moves the contents back to their
    // origin and hides the bar.
    horz_->SetRange(0);
    vert_->SetRange(0);
  }
}

// Leaves the bars' stored positions alone; SetPosition and UpdateScrollBars set position_
// themselves before they call this.
void TScrollingWinControl::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  // Moving the children is the scroll; no layout run may undo it.
  controlState_ >> csAlignmentNeeded;
  EnableAlign();
  Invalidate();
}

void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!control || !ContainsControl(control) || control == this) return;
  // Going through screen coordinates gives the right offset for a control nested in inner
  // containers as well as for a direct child.
  TPoint p = ScreenToClient(control->ClientToScreen(TPoint(0, 0)));
  // Scrolls one axis by the least that shows the control. At position 100 with margin 5, a start
  // of -20 leads to 75; a start of 180 with size 50 in a client of 200 adds 35. The std::min
  // covers a control larger than the view: its leading edge stops at 0 instead of being pushed
  // out.
  auto bring = [](TControlScrollBar& bar, int start, int size, int client) {
    if (start < 0)
      bar.SetPosition(bar.Position() + start - bar.Margin());
    else if (start + size > client)
      bar.SetPosition(bar.Position() + std::min(start, start + size - client + bar.Margin()));
  };
  bring(*horz_, p.x, control->Width(), ClientWidth());
  bring(*vert_, p.y, control->Height(), ClientHeight());
}

// Gives aligned children the whole scrolled area to lay out in, not just the visible part. With
// position 30, range 500 and an incoming width of 200, the rectangle runs from -30 to 470. Only
// the incoming size is used, not its origin.
void TScrollingWinControl::AdjustClientRect(TRect& rect) const {
  rect = TRect(-horz_->Position(), -vert_->Position(), -horz_->Position() + std::max(horz_->Range(), rect.Width()),
               -vert_->Position() + std::max(vert_->Range(), rect.Height()));
}

void TScrollingWinControl::CalcAutoRange() {
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    // Adding the position turns the scrolled Left back into a content coordinate: Left 70, width
    // 50 and position 30 reach to 150. An alTop or alClient child takes its width from
    // AdjustClientRect, which already includes the range, so counting it here would stop the range
    // from ever shrinking.
    if (c->Align() == alNone || c->Align() == alLeft) right = std::max(right, c->Left() + c->Width() + horz_->Position());
    if (c->Align() == alNone || c->Align() == alTop) bottom = std::max(bottom, c->Top() + c->Height() + vert_->Position());
  }
  // Written directly, not through SetRange, so that both ranges are in place before AlignControls
  // calls UpdateScrollBars once for the two.
  horz_->range_ = right;
  vert_->range_ = bottom;
}

void TScrollingWinControl::AlignControls(TControl* control) {
  // The base class places the children first; the ranges are then measured from their final
  // bounds, and the bars follow the ranges.
  TWinControl::AlignControls(control);
  if (autoScroll_) CalcAutoRange();
  UpdateScrollBars();
}

void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  // Ranges and positions may have been set before there was a window, when UpdateScrollBars could
  // not touch the native bars, so they are applied now.
  UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars() {
  // Showing a bar changes the client size and can lead back here through a layout; the counter
  // makes such a nested call return at once.
  if (updatingBars_ > 0) return;
  ++updatingBars_;
  for (TControlScrollBar* bar : {horz_.get(), vert_.get()}) {
    // A shrinking range or a growing window pulls the contents back.
    const int fitted = std::clamp(bar->position_, 0, bar->MaxPosition());
    if (fitted != bar->position_) {
      // If the client grows from 200 to 350 with range 500 and position 300, the position drops to
      // 150 and the children move forward by 150.
      const int delta = bar->position_ - fitted;
      bar->position_ = fitted;
      if (bar->horizontal_)
        ScrollBy(delta, 0);
      else
        ScrollBy(0, delta);
    }
    // Without a window only the position is fitted; the native bar is set up later from CreateWnd.
    if (!HandleAllocated()) continue;
    const int which = bar->horizontal_ ? SB_HORZ : SB_VERT;
    const bool show = bar->IsScrollBarVisible();
    const DWORD flag = bar->horizontal_ ? WS_HSCROLL : WS_VSCROLL;
    const bool shown = (DWORD(GetWindowLong(Handle(), GWL_STYLE)) & flag) != 0;
    if (shown != show) ShowScrollBar(Handle(), which, show ? TRUE : FALSE);
    if (show) {
      // The maximum is inclusive, hence range - 1. With the page set to the client size, the
      // thumb's last position equals MaxPosition: 499 - 200 + 1 = 300 for range 500.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, bar->range_ - 1, UINT(bar->ClientSize()), bar->position_, 0};
      SetScrollInfo(Handle(), which, &info, TRUE);
    }
  }
  --updatingBars_;
}

void TScrollingWinControl::ScrollMessage(TControlScrollBar& bar, WPARAM wParam) {
  // A page step keeps a tenth of the old view in sight, 180 for a client of 200, and is at least 1
  // so that a tiny client still scrolls.
  const int page = std::max(1, bar.ClientSize() * 9 / 10);
  switch (int(LOWORD(wParam))) {
    case SB_LINEUP: bar.SetPosition(bar.Position() - bar.Increment()); break;
    case SB_LINEDOWN: bar.SetPosition(bar.Position() + bar.Increment()); break;
    case SB_PAGEUP: bar.SetPosition(bar.Position() - page); break;
    case SB_PAGEDOWN: bar.SetPosition(bar.Position() + page); break;
    case SB_THUMBTRACK:
      // Without Tracking the contents stay put during the drag and jump when SB_THUMBPOSITION
      // reports the release.
      if (bar.Tracking()) bar.SetPosition(int(HIWORD(wParam)));
      break;
    case SB_THUMBPOSITION: bar.SetPosition(int(HIWORD(wParam))); break;
    case SB_TOP: bar.SetPosition(0); break;
    case SB_BOTTOM: bar.SetPosition(bar.MaxPosition()); break;
    default: break;
  }
}

void TScrollingWinControl::Dispatch(TMessage& m) {
  // LParam is 0 for the window's own bars. A separate scroll bar control sends its handle there,
  // and its messages go on to TWinControl.
  if (m.Msg == WM_HSCROLL && m.LParam == 0) return ScrollMessage(*horz_, m.WParam);
  if (m.Msg == WM_VSCROLL && m.LParam == 0) return ScrollMessage(*vert_, m.WParam);
  TWinControl::Dispatch(m);
}

// ---- TScrollBox ----

VCL_DEFINE_CLASS(TScrollBox)

void TScrollBox::RegisterProperties(TPropertyRegistrar<TScrollBox>& r) {
  r.Enumeration("Align", &TScrollBox::Align, &TScrollBox::SetAlign,
                {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"})
      .SetDefault(alNone);
  // True matches the SetAutoScroll(true) in the constructor; the base class itself starts with
  // false.
  r.Boolean("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).SetDefault(true);
  r.Enumeration("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, {"bsNone", "bsSingle"})
      .SetDefault(bsSingle);
  r.Integer("Color", &TScrollBox::Color, &TScrollBox::SetColor).SetDefault(clBtnFace);
  r.Boolean("Enabled", &TScrollBox::Enabled, &TScrollBox::SetEnabled).SetDefault(true);
  r.Object("Font", &TScrollBox::Font, &TScrollBox::SetFont);
  r.Object("HorzScrollBar", &TScrollBox::HorzScrollBar, &TScrollBox::SetHorzScrollBar);
  r.Boolean("ParentColor", &TScrollBox::ParentColor, &TScrollBox::SetParentColor).SetDefault(false);
  r.Boolean("ParentFont", &TScrollBox::ParentFont, &TScrollBox::SetParentFont).SetDefault(true);
  r.Boolean("ShowHint", &TScrollBox::ShowHint, &TScrollBox::SetShowHint).SetDefault(false);
  r.Integer("TabOrder", &TScrollBox::TabOrder, &TScrollBox::SetTabOrder);
  r.Boolean("TabStop", &TScrollBox::TabStop, &TScrollBox::SetTabStop).SetDefault(false);
  r.Object("VertScrollBar", &TScrollBox::VertScrollBar, &TScrollBox::SetVertScrollBar);
  r.Boolean("Visible", &TScrollBox::Visible, &TScrollBox::SetVisible).SetDefault(true);
  for (const char* e : {"OnClick", "OnDblClick", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                        "OnMouseWheel", "OnResize"})
    r.Event(e);
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  color_ = clBtnFace;
  SetAutoScroll(true);
  SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  // The edge is a window style chosen in CreateParams, so the window is made anew to take it on.
  RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& p) {
  TScrollingWinControl::CreateParams(p);
  if (borderStyle_ == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}
