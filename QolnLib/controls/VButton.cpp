/*
 * Draws one frame of a picture strip into a back buffer and copies that to the window, redoing
 * just what a change made stale. Changes clear up to three flags: frameGeometryKnown_ when the
 * strip must be cut again, imagesApplied_ when buffer size and frame position are out of date,
 * backBufferValid_ when the pixels are. DrawAll later makes up for what is missing. Dispatch
 * handles focus, capture, keys and the popup menu itself; the pressed and hot-tracked looks come
 * from the owner through SetState.
 */
#include "QolnLib/controls/VButton.h"

#include "QolnLib/controls/Vclutil.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Input.h"

VCL_DEFINE_CLASS(TVButton)

void TVButton::RegisterProperties(TPropertyRegistrar<TVButton>& r) {
  using B = TVButton;
  // The defaults here repeat the member initialisers in the header. VCL streaming leaves out a
  // value equal to its default, so the two must change together.
  r.Boolean("NeedFocusRect", &B::NeedFocusRect, &B::SetNeedFocusRect).SetDefault(true);
  r.Object("Pen", &B::Pen, &B::SetPen);
  r.Integer("BkColor", &B::BkColor, &B::SetBkColor).SetDefault(clBlack);
  r.Object("Brush", &B::Brush, &B::SetBrush);
  r.Object("KnobImages", &B::KnobImages, &B::SetKnobImages);
  r.Object("KnobImagesPressed", &B::KnobImagesPressed, &B::SetKnobImagesPressed);
  r.Object("KnobImagesHotTracked", &B::KnobImagesHotTracked, &B::SetKnobImagesHotTracked);
  r.Enumeration("KnobImagesOrientation", &B::KnobImagesOrientation, &B::SetKnobImagesOrientation,
                {"orAuto", "orVertical", "orHorizontal"})
      .SetDefault(orAuto);
  r.Integer("ForcedKnobCount", &B::ForcedKnobCount, &B::SetForcedKnobCount).SetDefault(0);
  // The names stand in the order of the enum's values.
  r.Enumeration("Kind", &B::Kind, &B::SetKind, {"vbkButton", "vbkMultiSwitch"}).SetDefault(vbkButton);
  r.Boolean("AllowHilightHotTrack", &B::AllowHilightHotTrack, &B::SetAllowHilightHotTrack).SetDefault(true);
  r.Boolean("AutoSize", &B::AutoSize, &B::SetAutoSize).SetDefault(false);
  r.Object("PopupMenu", &B::PopupMenu, &B::SetPopupMenu);
}

TVButton::TVButton(TComponent* owner)
    : TCustomPanel(owner),
      backBuffer_(std::make_unique<TBitmap>()),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()) {
  brush_->SetColor(TColor(0x00F0C20D));
  // The handlers go in after the initial brush colour is set, so construction does not run
  // StyleChanged.
  pen_->OnChange = [this](TObject* sender) { StyleChanged(sender); };
  brush_->OnChange = [this](TObject* sender) { StyleChanged(sender); };
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBounds(Left(), Top(), 32, 32);
}

TVButton::~TVButton() {
  // Pen and brush are destroyed after this body, and their handlers call into the button, so they
  // are detached first.
  pen_->OnChange = nullptr;
  brush_->OnChange = nullptr;
}

// ---- references ----

bool TVButton::References(const TComponent* c) const {
  if (!c) return false;
  return c == knobImages_ || c == knobImagesPressed_ || c == knobImagesHotTracked_ || c == backgroundImage_ ||
         (PopupMenu() && static_cast<TComponent*>(PopupMenu()) == c);
}

void TVButton::LinkImage(TImage*& slot, TImage* value) {
  TImage* old = slot;
  slot = value;
  // The slot already holds the new image here, so References(old) tells whether another slot, or
  // the popup menu, still needs the notification. Asking before the assignment would find the old
  // image in this very slot.
  RelinkFreeNotification(this, old, value, References(old));
}

void TVButton::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation != opRemove || !component) return;
  bool changed = false;
  // One image may sit in several slots, so the loop goes on after a match; a slot left set would
  // point at a freed image.
  for (TImage** slot : {&knobImages_, &knobImagesPressed_, &knobImagesHotTracked_, &currentImages_}) {
    if (*slot == component) {
      *slot = nullptr;
      changed = true;
    }
  }
  if (backgroundImage_ == component) {
    backgroundImage_ = nullptr;
    changed = true;
  }
  if (!changed) return;
  frameGeometryKnown_ = false;
  if (AutoSize()) AdjustSize();
  ImagesStale();
}

// ---- properties ----

void TVButton::ImagesStale() {
  imagesApplied_ = false;
  backBufferValid_ = false;
  Invalidate();
}

void TVButton::StyleChanged(TObject*) { ImagesStale(); }

void TVButton::SetKind(VBUTTONKIND v) {
  if (kind_ == v) return;
  kind_ = v;
  AdjustSize();
  backBufferValid_ = false;
  Invalidate();
}

void TVButton::SetNeedFocusRect(bool v) {
  if (needFocusRect_ == v) return;
  needFocusRect_ = v;
  ImagesStale();
}

void TVButton::SetBkColor(TColor v) {
  if (bkColor_ == v) return;
  bkColor_ = v;
  ImagesStale();
}

void TVButton::SetKnobImages(TImage* v) {
  if (knobImages_ == v) return;
  // currentImages_ is an alias of one of the three strips and is not looked at by References, so
  // it must be dropped with the strip it names. ApplyNewImages then falls back to the normal
  // strip.
  if (currentImages_ == knobImages_) currentImages_ = nullptr;
  LinkImage(knobImages_, v);
  frameGeometryKnown_ = false;
  if (AutoSize()) AdjustSize();
  ImagesStale();
}

void TVButton::SetKnobImagesPressed(TImage* v) {
  if (knobImagesPressed_ == v) return;
  if (currentImages_ == knobImagesPressed_) currentImages_ = nullptr;
  LinkImage(knobImagesPressed_, v);
  frameGeometryKnown_ = false;
  ImagesStale();
}

void TVButton::SetKnobImagesHotTracked(TImage* v) {
  if (knobImagesHotTracked_ == v) return;
  if (currentImages_ == knobImagesHotTracked_) currentImages_ = nullptr;
  LinkImage(knobImagesHotTracked_, v);
  frameGeometryKnown_ = false;
  ImagesStale();
}

void TVButton::SetKnobImagesOrientation(ORIENTATION v) {
  if (knobImagesOrientation_ == v) return;
  knobImagesOrientation_ = v;
  frameGeometryKnown_ = false;
  ImagesStale();
}

void TVButton::SetForcedKnobCount(int16_t v) {
  if (forcedKnobCount_ == v) return;
  forcedKnobCount_ = v;
  frameGeometryKnown_ = false;
  ImagesStale();
}

void TVButton::SetBackgroundImage(TImage* v) {
  if (backgroundImage_ == v) return;
  LinkImage(backgroundImage_, v);
  ImagesStale();
}

void TVButton::SetPen(TPen* v) {
  // Assign copies the settings, so the caller keeps its own pen; null leaves the present one
  // unchanged.
  if (v) pen_->Assign(v);
  backBufferValid_ = false;
  Invalidate();
}

void TVButton::SetBrush(TBrush* v) {
  if (v) brush_->Assign(v);
  backBufferValid_ = false;
  Invalidate();
}

void TVButton::SetState(KNOBPARAMSTATE state) {
  if (state == state_) return;
  state_ = state;
  TImage* chosen = nullptr;
  switch (state) {
    case kpsNormal: chosen = knobImages_; break;
    case kpsHotTracked: chosen = allowHilightHotTrack_ ? knobImagesHotTracked_ : nullptr; break;
    case kpsPressed: chosen = knobImagesPressed_; break;
  }
  // A state without a strip, or hot tracking that is switched off, keeps the strip shown before.
  if (chosen) {
    currentImages_ = chosen;
    // The repaint is the owner's to ask for; the next one shows the strip.
    backBufferValid_ = false;
  }
}

// ---- geometry and painting ----

bool TVButton::CalcKnobMisc() {
  // The layout is cut from the normal strip alone. The pressed and hot-tracked strips are drawn
  // with the same frame rectangles, so their frames must be laid out alike.
  return CutFrameStripOnce(knobImages_, knobImagesOrientation_, forcedKnobCount_, strip_, frameGeometryKnown_);
}

void TVButton::CalcKnobRect() {
  // With a width of 32 and a frame 20 wide, left is 16 - 10 = 6 and right 26. A frame 40 wide
  // gives -4 to 36, so both sides are cut off.
  const int left = Width() / 2 - strip_.width / 2, top = Height() / 2 - strip_.height / 2;
  frameArea_ = TRect(left, top, left + strip_.width, top + strip_.height);
}

void TVButton::SetSize(int width, int height) { SetBitmapSize(backBuffer_.get(), width, height); }

void TVButton::ApplyNewImages() {
  if (!currentImages_) currentImages_ = knobImages_;
  // CalcKnobMisc comes before CalcKnobRect, which centres the frame by the size found in strip_.
  CalcKnobMisc();
  SetSize(Width(), Height());
  CalcKnobRect();
  imagesApplied_ = true;
  backBufferValid_ = false;
}

void TVButton::DrawAll() {
  // This step comes first because ApplyNewImages may resize the buffer and clears
  // backBufferValid_, which forces the redraw below.
  if (!imagesApplied_) ApplyNewImages();
  if (!backBufferValid_) {
    TCanvas* canvas = backBuffer_->Canvas();
    // Parts a transparent frame leaves show the control's colour, not old pixels.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(TRect(0, 0, backBuffer_->Width(), backBuffer_->Height()));
    if (backgroundImage_) DrawImageAt(canvas, 0, 0, backgroundImage_);
    if (strip_.count > 0 && currentImages_) DrawImagePart(canvas, frameArea_, currentImages_, GetKnobRectInKnobs());
    backBufferValid_ = true;
  }
  if (HandleAllocated()) Canvas()->Draw(0, 0, backBuffer_.get());
}

void TVButton::Paint() { DrawAll(); }

void TVButton::AdjustSize() {
  if (!AutoSize()) return;
  // Without a usable frame the present bounds stay, so a button with no picture does not shrink to
  // nothing.
  if (CalcKnobMisc() && strip_.count > 0) SetBounds(Left(), Top(), strip_.width, strip_.height);
}

// ---- messages ----

void TVButton::WMMouseDown(TMessage& m) {
  if (!Focused() && CanFocus()) SetFocus();
  // The test reads the button flags, not the message number, so a left press while the right
  // button is held opens the menu too. Capture is let go before the menu appears.
  if (m.Keys() & MK_RBUTTON) {
    WMMouseUp();
    if (TPopupMenu* menu = PopupMenu()) {
      POINT at{0, 0};
      GetCursorPos(&at);
      // Lets the menu's handlers find out which control opened it; Popup takes screen coordinates,
      // as GetCursorPos gives them.
      menu->PopupComponent = this;
      menu->Popup(at.x, at.y);
    }
  }
  SetCapture(Handle());
}

void TVButton::WMMouseUp() {
  // HandleAllocated is asked first because reading Handle would create a window. Capture held by
  // another window is left alone.
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  lastPressX_ = -1;
}

void TVButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      WORD key = WORD(m.WParam);
      // A key taken as a dialog key never reaches OnKeyDown. The handler gets a local copy of the
      // key, so changing it does not alter the message.
      if (m.Msg == WM_KEYDOWN && DoDialogKey(key, m.LParam)) return;
      const TKeyEvent& handler = m.Msg == WM_KEYDOWN ? OnKeyDown : OnKeyUp;
      if (handler) handler(this, key, KnobKeyShift());
      Sleep(1);
      return;
    }
    case WM_SIZE:
      // The next DrawAll then fits the buffer to the new size and centres the frame again.
      imagesApplied_ = false;
      return TCustomPanel::Dispatch(m);
    case WM_ERASEBKGND:
      // Reports the background as erased; the buffer covers the whole area, so erasing first would
      // just flicker.
      m.Result = 1;
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return WMMouseDown(m);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return WMMouseUp();
    // These end here, so the inherited mouse handling does not see them.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case CM_MOUSELEAVE:
      return;
    case WM_SETFOCUS:
      ImagesStale();
      return TCustomPanel::Dispatch(m);
    case WM_KILLFOCUS:
      ImagesStale();
      // Losing the focus ends a press, even if the button's release goes elsewhere.
      WMMouseUp();
      return TCustomPanel::Dispatch(m);
    default:
      return TCustomPanel::Dispatch(m);
  }
}
