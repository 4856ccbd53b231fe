// THeaderControl with its sections.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Gdi.h"

namespace {

// Shows a row of column heads that can be clicked and resized by dragging their dividers. The
// collection owns the sections, and a changed section reports to the collection, which resets the
// control's mouse state as needed and repaints it. Positions are not stored but summed from the
// widths, so resizing one section moves those after it. A left press starts either a drag, kept in
// tracking_, or a click, kept in pressed_; both are section indexes with -1 for none, and the
// later move and release act on them.
constexpr int kDividerGrip = 3;  // pixels either side of a divider that grab it

}  // namespace

VCL_DEFINE_CLASS(THeaderSection)
void THeaderSection::RegisterProperties(TPropertyRegistrar<THeaderSection>& r) {
  // Alignment, AllowClick and ImageIndex are bound as plain fields, so writing them does not run
  // Changed; Text and Width go through setters that do.
  r.Enumeration("Alignment", &THeaderSection::Alignment, &THeaderSection::Alignment,
                {"taLeftJustify", "taRightJustify", "taCenter"})
      .SetDefault(taLeftJustify);
  r.Boolean("AllowClick", &THeaderSection::AllowClick, &THeaderSection::AllowClick).SetDefault(true);
  r.Integer("ImageIndex", &THeaderSection::ImageIndex, &THeaderSection::ImageIndex).SetDefault(-1);
  r.Integer("MaxWidth", &THeaderSection::MaxWidth, &THeaderSection::SetMaxWidth).SetDefault(10000);
  r.Integer("MinWidth", &THeaderSection::MinWidth, &THeaderSection::SetMinWidth).SetDefault(0);
  r.String("Text", &THeaderSection::Text, &THeaderSection::SetText);
  r.Integer("Width", &THeaderSection::Width, &THeaderSection::SetWidth);
}

void THeaderSection::Changed() {
  // A section without an owner works alone: it reports to nobody, its Index is -1 and its Left is
  // 0.
  if (owner_) owner_->Changed();
}

void THeaderSection::SetText(const AnsiString& text) {
  text_ = text;
  Changed();
}

void THeaderSection::SetWidth(int width) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. With limits 20 and 100, a request for 5 gives 20.
  width = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
  // Dragging on beyond a limit ends here, without a repaint for each mouse move.
  if (width == width_) return;
  width_ = width;
  Changed();
}

// The limits bound the widths set after them (a drag among them); the width
// a section has keeps, so a column may start narrower than its smallest width.
void THeaderSection::SetMinWidth(int v) {
  minWidth_ = std::max(0, v);
  // A minimum above the maximum lifts the maximum, whereas SetMaxWidth never lowers the minimum:
  // with a minimum of 50, setting a maximum of 30 stores 50.
  if (maxWidth_ < minWidth_) maxWidth_ = minWidth_;
}

void THeaderSection::SetMaxWidth(int v) { maxWidth_ = std::max(minWidth_, v); }

int THeaderSection::Index() const { return owner_ ? owner_->IndexOf(this) : -1; }

int THeaderSection::Left() const {
  // Adds up the widths of the sections before this one: with widths 50, 30 and 20 the third starts
  // at 80. Each call walks the list, so asking for every section's place costs quadratic time.
  int x = 0;
  for (int i = 0; owner_ && i < owner_->Count(); ++i) {
    const THeaderSection* s = owner_->Items(i);
    if (s == this) break;
    x += s->Width();
  }
  return x;
}

VCL_DEFINE_CLASS_NO_PROPERTIES(THeaderSections)

THeaderSections::~THeaderSections() = default;

THeaderSection* THeaderSections::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[size_t(index)].get();
}

THeaderSection* THeaderSections::Add() { return Insert(Count()); }

THeaderSection* THeaderSections::Insert(int index) {
  // An index equal to Count() is allowed and appends, which is how Add works.
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  // The vector holds pointers, so later insertions do not move the sections themselves; a returned
  // section stays valid until it is deleted or cleared, and the collection keeps ownership.
  items_.insert(items_.begin() + index, std::make_unique<THeaderSection>(this));
  Changed();
  return items_[size_t(index)].get();
}

void THeaderSections::Delete(int index) {
  // Called only for its range check, which throws before anything is erased.
  Items(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void THeaderSections::Clear() {
  items_.clear();
  Changed();
}

int THeaderSections::IndexOf(const THeaderSection* section) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].get() == section) return i;
  return -1;
}

void THeaderSections::Changed() {
  if (header_) {
    // A section that went away cannot stay held.
    header_->pressed_ = -1;
    // A drag survives as long as its index exists, because each SetWidth of the drag itself comes
    // through here; resetting it always would end the drag at its first change.
    if (header_->tracking_ >= Count()) header_->tracking_ = -1;
    header_->Invalidate();
  }
}

VCL_DEFINE_CLASS(TCustomHeaderControl)
void TCustomHeaderControl::RegisterProperties(TPropertyRegistrar<TCustomHeaderControl>& r) {
  r.Boolean("HotTrack", &TCustomHeaderControl::HotTrack, &TCustomHeaderControl::HotTrack).SetDefault(false);
  r.Event("OnSectionClick");
  r.Event("OnSectionResize");
  r.Event("OnSectionTrack");
}
VCL_DEFINE_CLASS_NO_PROPERTIES(THeaderControl)

TCustomHeaderControl::TCustomHeaderControl(TComponent* owner)
    : TCustomControl(owner), sections_(std::make_unique<THeaderSections>(this)) {
  SetBounds(0, 0, 170, 17);
  SetAlign(alTop);
  SetColor(clBtnFace);
  controlStyle_ >> csClickEvents;
  controlStyle_ << csOpaque;
}

TCustomHeaderControl::~TCustomHeaderControl() {
  Destroying();
  // The sections go while the control still exists; their collection's destructor does not call
  // Changed.
  sections_.reset();
}

int TCustomHeaderControl::SectionAt(int x) const {
  for (int i = 0; i < sections_->Count(); ++i) {
    const THeaderSection* s = sections_->Items(i);
    // The right edge is excluded, so a point on a shared edge belongs to the section after it and
    // a zero-width section is never hit.
    if (x >= s->Left() && x < s->Right()) return i;
  }
  return -1;
}

int TCustomHeaderControl::DividerAt(int x) const {
  // The last divider wins where two meet, so a zero-width section can be widened again.
  for (int i = sections_->Count() - 1; i >= 0; --i) {
    const int right = sections_->Items(i)->Right();
    // Both ends count: a divider at 50 is grabbed from 47 to 53.
    if (x >= right - kDividerGrip && x <= right + kDividerGrip) return i;
  }
  return -1;
}

void TCustomHeaderControl::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  PaintSolid(canvas, TRect(0, 0, Width(), Height()), Color());
  for (int i = 0; i < sections_->Count(); ++i) {
    const THeaderSection* s = sections_->Items(i);
    const TRect r(s->Left(), 0, s->Right(), Height());
    if (r.IsEmpty()) continue;
    const TRect inner = PaintButtonFace(canvas, r, i == pressed_, false);
    unsigned align = DT_LEFT;
    if (s->Alignment == taRightJustify) align = DT_RIGHT;
    else if (s->Alignment == taCenter) align = DT_CENTER;
    canvas->Font()->SetColor(Font()->Color());
    // The text moves one pixel right and down along with the pressed face.
    const int shift = i == pressed_ ? 1 : 0;
    TRect text(inner.Left + 4 + shift, inner.Top + shift, inner.Right - 4 + shift, inner.Bottom + shift);
    PaintControlText(canvas, s->Text(), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align,
                     Enabled());
  }
}

void TCustomHeaderControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // Dividers are tried before sections, so a press near an edge resizes instead of clicking, even
  // where AllowClick is off.
  const int divider = DividerAt(x);
  if (divider >= 0) {
    tracking_ = divider;
    trackStartX_ = x;
    THeaderSection* s = sections_->Items(divider);
    trackStartWidth_ = s->Width();
    if (OnSectionTrack) OnSectionTrack(this, s, s->Width(), tsTrackBegin);
    return;
  }
  const int index = SectionAt(x);
  if (index >= 0 && sections_->Items(index)->AllowClick) {
    pressed_ = index;
    Invalidate();
  }
}

void TCustomHeaderControl::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (tracking_ >= 0) {
    THeaderSection* s = sections_->Items(tracking_);
    // The width is worked out from where the drag began, not from the last move, so limits do not
    // make the divider drift. Starting at x 100 with width 60 and a minimum of 40, moving to 70
    // gives 40, and returning to 100 gives 60 again.
    s->SetWidth(trackStartWidth_ + x - trackStartX_);
    if (OnSectionTrack) OnSectionTrack(this, s, s->Width(), tsTrackMove);
    return;
  }
  // Reached only when no drag is on, so the cursor keeps its shape while a divider is held.
  SetCursor(DividerAt(x) >= 0 ? crHSplit : crDefault);
}

void TCustomHeaderControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  if (tracking_ >= 0) {
    THeaderSection* s = sections_->Items(tracking_);
    // Cleared before the events fire, so handlers find the drag already over.
    tracking_ = -1;
    s->SetWidth(trackStartWidth_ + x - trackStartX_);
    if (OnSectionTrack) OnSectionTrack(this, s, s->Width(), tsTrackEnd);
    // Fires once per drag, and only if the final width differs from the one at the start.
    if (s->Width() != trackStartWidth_ && OnSectionResize) OnSectionResize(this, s);
    return;
  }
  // Taken and cleared before the click event, so the face is up when the handler runs. If the
  // sections changed since the press, Changed has already set it to -1 and no click follows.
  const int pressed = pressed_;
  pressed_ = -1;
  Invalidate();
  // A click counts when the button comes up over the section it went down on.
  if (pressed >= 0 && pressed < sections_->Count() && SectionAt(x) == pressed && y >= 0 && y < Height() &&
      OnSectionClick)
    OnSectionClick(this, sections_->Items(pressed));
}
