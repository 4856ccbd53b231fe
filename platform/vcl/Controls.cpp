/*
 * Provides the behaviour shared by visual controls: bounds and constraints, parent links,
 * inherited colour, font and hint settings, mouse capture and message handling. Messages enter
 * through WindowProc, which can be replaced by a hook, and pass through WndProc to Dispatch, which
 * turns them into method calls and events. Property setters store the value and then send a CM_
 * message to the control itself, so reactions sit in Dispatch. Windowless controls borrow their
 * parent's window for drawing, invalidation and capture, which is why many methods first ask
 * whether the control is a TWinControl.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Returns a reference so callers can also assign the slot. It names the control that wants the
// mouse, which may be windowless, while the system knows just the window holding the capture.
TControl*& CaptureControlSlot() {
  static TControl* control = nullptr;
  return control;
}

// The functions through which menus are reached. They may be unset, so callers test each one
// before use.
TPopupMenuLink& PopupLink() {
  static TPopupMenuLink link;
  return link;
}

bool IsWinControl(const TControl* c) { return dynamic_cast<const TWinControl*>(c) != nullptr; }

}  // namespace

// ---- free helpers ----

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s << ssShift;
  if (keys & MK_CONTROL) s << ssCtrl;
  if (keys & MK_LBUTTON) s << ssLeft;
  if (keys & MK_RBUTTON) s << ssRight;
  if (keys & MK_MBUTTON) s << ssMiddle;
  // The MK_ flags carry no Alt bit, so it is read from the keyboard; a negative state means the
  // key is down.
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) s << ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) s << ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) s << ssMiddle;
  return s;
}

// The way back from a shift state to MK_ flags. Alt has no such flag and is lost.
WPARAM ShiftStateToKeys(TShiftState shift) {
  WPARAM k = 0;
  if (shift.Contains(ssShift)) k |= MK_SHIFT;
  if (shift.Contains(ssCtrl)) k |= MK_CONTROL;
  if (shift.Contains(ssLeft)) k |= MK_LBUTTON;
  if (shift.Contains(ssRight)) k |= MK_RBUTTON;
  if (shift.Contains(ssMiddle)) k |= MK_MBUTTON;
  return k;
}

// Checks the remembered control against the system: the window holding the capture must be the
// control's own, or its parent's if it is windowless. A stale entry is cleared and null returned.
TControl* GetCaptureControl() {
  TControl* c = CaptureControlSlot();
  // The window system may have handed the capture to someone else meanwhile.
  if (c) {
    const TWinControl* holder = IsWinControl(c) ? static_cast<TWinControl*>(c) : c->Parent();
    if (!holder || !holder->HandleAllocated() || GetCapture() != const_cast<TWinControl*>(holder)->Handle())
      CaptureControlSlot() = c = nullptr;
  }
  return c;
}

void SetCaptureControl(TControl* control) {
  CaptureControlSlot() = nullptr;
  if (!control) {
    // Null releases whatever capture GetCapture reports, not just one set through this function.
    if (GetCapture()) ReleaseCapture();
    return;
  }
  TWinControl* holder = IsWinControl(control) ? static_cast<TWinControl*>(control) : control->Parent();
  // A windowless control without a parent has no window to hold the capture, so none is taken.
  if (!holder) return;
  SetCapture(holder->Handle());
  CaptureControlSlot() = control;
}

// Climbs to the topmost ancestor, so a form placed inside another form yields the outer one. The
// result is null if the top is no form or if control is null.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// The first single ampersand decides. In "A && &Exit" the doubled one is skipped as a literal
// character and E is compared, ignoring case. An ampersand at the very end marks nothing.
bool IsAccel(TKeyChar key, const AnsiString& caption) {
  const std::string_view s = caption.view();
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '&') continue;
    if (s[i + 1] == '&') {
      ++i;
      continue;
    }
    // Decoded as a whole UTF-8 character, so accelerators beyond ASCII match too.
    const Utf8Char c = DecodeUtf8At(s, i + 1);
    return c.cp > 0 && UpperChar(char32_t(c.cp)) == UpperChar(key);
  }
  return false;
}

// Offers the key to the topmost form, or to the control itself when there is none; control must
// not be null then. Space and control characters are not offered.
bool DialogChar(TWinControl* control, TKeyChar key, LPARAM keyData) {
  TCustomForm* form = GetParentForm(control);
  TWinControl* target = form ? static_cast<TWinControl*>(form) : control;
  return key > ' ' && target->Perform(CM_DIALOGCHAR, WPARAM(key), keyData) != 0;
}

void SetPopupMenuLink(const TPopupMenuLink& link) { PopupLink() = link; }
const TPopupMenuLink& GetPopupMenuLink() { return PopupLink(); }

// ---- TSizeConstraints ----

VCL_DEFINE_CLASS(TSizeConstraints)

void TSizeConstraints::RegisterProperties(TPropertyRegistrar<TSizeConstraints>& r) {
  r.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).SetDefault(0);
  r.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).SetDefault(0);
  r.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).SetDefault(0);
  r.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).SetDefault(0);
}

// Negative limits become 0, which for a maximum means no limit.
void TSizeConstraints::SetMinWidth(int v) { minWidth_ = std::max(0, v); Changed(); }
void TSizeConstraints::SetMinHeight(int v) { minHeight_ = std::max(0, v); Changed(); }
void TSizeConstraints::SetMaxWidth(int v) { maxWidth_ = std::max(0, v); Changed(); }
void TSizeConstraints::SetMaxHeight(int v) { maxHeight_ = std::max(0, v); Changed(); }

// Copies the fields directly and calls Changed once, so the control is not resized against a
// half-copied set of limits.
void TSizeConstraints::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TSizeConstraints*>(source);
  if (!s) return TPersistent::Assign(source);
  minWidth_ = s->minWidth_;
  minHeight_ = s->minHeight_;
  maxWidth_ = s->maxWidth_;
  maxHeight_ = s->maxHeight_;
  Changed();
}

void TSizeConstraints::Apply(int& width, int& height) const {
  if (maxWidth_ > 0) width = std::min(width, maxWidth_);
  if (maxHeight_ > 0) height = std::min(height, maxHeight_);
  // The minimum is applied last and wins a conflict: with maximum 100 and minimum 150, a width of
  // 120 becomes 100 and then 150.
  width = std::max(width, minWidth_);
  height = std::max(height, minHeight_);
}

// Sends the current bounds through SetBounds again, which applies the new limits and returns early
// if nothing changes.
void TSizeConstraints::Changed() {
  if (control_) control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

// ---- TControlCanvas ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TControlCanvas)

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control) {
  if (control_ == control) return;
  // The device context belongs to the old control's window, so it is given back before the switch.
  FreeHandle();
  control_ = control;
}

// Returns just the context that CreateHandle obtained. The fields are cleared before the calls
// below, so a nested call finds nothing left to free.
void TControlCanvas::FreeHandle() {
  if (!ownDC_) return;
  HDC dc = ownDC_;
  HWND window = ownWindow_;
  ownDC_ = 0;
  ownWindow_ = 0;
  if (Handle() == dc) SetHandle(0);
  // The window may be destroyed before the canvas is.
  if (IsWindow(window)) ReleaseDC(window, dc);
}

// Leaves the canvas without a handle when there is no control, no window or no context to be had.
void TControlCanvas::CreateHandle() {
  if (!control_) return;
  TWinControl* window = IsWinControl(control_) ? static_cast<TWinControl*>(control_) : control_->Parent();
  if (!window) return;
  HWND hwnd = window->Handle();
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  if (!IsWinControl(control_)) {
    // A windowless control draws in its own rectangle of the parent.
    SetViewportOrgEx(dc, control_->Left(), control_->Top(), nullptr);
    // Clip coordinates are logical, so this must follow the origin change. A 50 by 20 control at
    // 30, 40 is clipped to 30 to 80 and 40 to 60 of its parent.
    IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
  }
  ownDC_ = dc;
  ownWindow_ = hwnd;
  SetHandle(dc);
}

// ---- TControl ----

VCL_DEFINE_CLASS(TControl)

void TControl::RegisterProperties(TPropertyRegistrar<TControl>& r) {
  r.Integer("Left", &TControl::Left, &TControl::SetLeft);
  r.Integer("Top", &TControl::Top, &TControl::SetTop);
  r.Integer("Width", &TControl::Width, &TControl::SetWidth);
  r.Integer("Height", &TControl::Height, &TControl::SetHeight);
  r.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).SetDefault(crDefault);
  r.String("Hint", &TControl::Hint, &TControl::SetHint);
}

TControl::TControl(TComponent* owner)
    : TComponent(owner), constraints_(std::make_unique<TSizeConstraints>(this)), font_(std::make_unique<TFont>()) {
  // The default entry just calls WndProc. A hook saves this function, installs its own and calls
  // the saved one for what it lets through.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  font_->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
  Destroying();
  // The slot is a plain pointer and would otherwise outlive the control.
  if (CaptureControlSlot() == this) CaptureControlSlot() = nullptr;
  if (parent_) parent_->RemoveControl(this);
  if (popupMenu_ && PopupLink().AsComponent) PopupLink().AsComponent(popupMenu_)->RemoveFreeNotification(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (parent_) parent_->Realign();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Clears the pointer when the menu is destroyed; the notification requested in SetPopupMenu is
  // what brings the call here.
  if (operation == opRemove && popupMenu_ && PopupLink().AsComponent &&
      PopupLink().AsComponent(popupMenu_) == component)
    popupMenu_ = nullptr;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  auto asComponent = PopupLink().AsComponent;
  if (popupMenu_ && asComponent) asComponent(popupMenu_)->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu && asComponent) asComponent(menu)->FreeNotification(this);
}

void TControl::ConstrainedResize(int& width, int& height) { constraints_->Apply(width, height); }

// Limits are applied before the comparison, so a request that is cut back to the present bounds
// does nothing. Otherwise both the old and the new area are invalidated, an aligned control makes
// its parent align again, and Resize runs if the size changed.
void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  ConstrainedResize(width, height);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool sized = width != width_ || height != height_;
  // Must run while the fields still describe the area being left.
  InvalidateOnParent(true);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged();
  InvalidateOnParent();
  if (parent_ && align_ != alNone) parent_->AlignControls(this);
  if (sized) Resize();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

TRect TControl::ClientRect() const { return TRect(0, 0, width_, height_); }

// Adds the difference between outer and client width: at width 200 with a client width of 196,
// asking for 300 sets 304.
void TControl::SetClientWidth(int v) { SetWidth(v + (width_ - ClientWidth())); }
void TControl::SetClientHeight(int v) { SetHeight(v + (height_ - ClientHeight())); }

// Gives the screen position of the client area's corner. A window that exists is asked directly;
// otherwise left and top are added to the parent's origin, so a control at 10, 20 in a parent at
// 100, 50 yields 110, 70. Without a parent, left and top are taken as screen coordinates.
TPoint TControl::ClientOrigin() const {
  if (auto* self = dynamic_cast<const TWinControl*>(this)) {
    if (self->HandleAllocated()) {
      POINT p{0, 0};
      ::ClientToScreen(const_cast<TWinControl*>(self)->Handle(), &p);
      return TPoint(p.x, p.y);
    }
    if (!parent_) return TPoint(left_, top_);
  }
  if (!parent_) return TPoint(left_, top_);
  TPoint o = parent_->ClientOrigin();
  return TPoint(o.x + left_, o.y + top_);
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return TPoint(p.x + o.x, p.y + o.y);
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return TPoint(p.x - o.x, p.y - o.y);
}

// Goes by way of screen coordinates, so the target need not be the direct parent. Null means the
// own parent; with none at all the point comes back unchanged.
TPoint TControl::ClientToParent(TPoint p, TWinControl* parent) const {
  if (!parent) parent = parent_;
  if (!parent) return p;
  return parent->ScreenToClient(ClientToScreen(p));
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors anchors) { anchors_ = anchors; }

void TControl::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  if (v) AdjustSize();
}

// Walks up from the new parent first and throws if it meets this control, before the old parent is
// touched. A cycle would make the loops over parents endless.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  for (TControl* p = parent; p; p = p->parent_)
    if (p == this) throw EInvalidOperation("A control cannot have itself or a child as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

// Looks at the visible flags of the control and its ancestors. Unlike Showing, it does not need a
// parent.
bool TControl::IsControlVisible() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  // Hiding invalidates before the flag changes and showing after it, because InvalidateOnParent
  // ignores an invisible control.
  if (!v) InvalidateOnParent(true);
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
  if (v) InvalidateOnParent();
  if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const AnsiString& v) {
  if (v == text_) return;
  text_ = v;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetColor(TColor c) {
  // Setting the colour it already has still matters if that colour came from the parent: it ends
  // the inheritance.
  if (c == color_ && !parentColor_) return;
  color_ = c;
  parentColor_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  // Turning inheritance on fetches the parent's colour at once; turning it off keeps the present
  // one.
  if (v && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool v) {
  if (v == parentFont_) return;
  parentFont_ = v;
  if (v && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged() {
  // A change made by the program ends font inheritance. The flag is set while the parent's font is
  // being copied in, so that copy does not.
  if (!updatingFromParent_) parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetShowHint(bool v) {
  showHint_ = v;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
  if (v == parentShowHint_) return;
  parentShowHint_ = v;
  if (v && parent_) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor c) {
  if (c == cursor_) return;
  cursor_ = c;
  Perform(CM_CURSORCHANGED);
}

// For windowless controls, whose pixels belong to the parent's window. The background is erased
// when the control leaves the area or does not cover it fully itself.
void TControl::InvalidateOnParent(bool leaving) {
  if (IsWinControl(this) || !parent_ || !parent_->HandleAllocated() || !visible_) return;
  RECT r{left_, top_, left_ + width_, top_ + height_};
  ::InvalidateRect(parent_->Handle(), &r, leaving || !controlStyle_.Contains(csOpaque) ? TRUE : FALSE);
}

void TControl::Invalidate() { InvalidateOnParent(); }

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::BringToFront() {
  if (parent_) {
    auto& list = parent_->controls_;
    // The end of the parent's list is the front. The control must be in that list, since the
    // result of find is erased unchecked.
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
  }
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
  }
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
  // Siblings that were behind the control may now cover it, so the parent is repainted as well.
  if (parent_) parent_->Invalidate();
}

// Sends a message synchronously through WindowProc, so hooks see it just like one from the system.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) {
  // The pointer's comings and goings, clicks and keys start and end hints.
  if (Application) Application->HintMouseMessage(this, message);
  Dispatch(message);
}

void TControl::DefaultHandler(TMessage&) {}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool v) {
  // A control that does not hold the capture returns here when passed false, so it cannot release
  // another control's capture.
  if (v == MouseCapture()) return;
  if (v)
    SetCaptureControl(this);
  else
    SetCaptureControl(nullptr);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

TCustomForm* TControl::ParentForm() const { return GetParentForm(this); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState, int, TPoint) { return false; }

// A left press arms csClicked and the release turns it into Click if the pointer is still inside.
// A double press calls DblClick and does not arm, so two quick clicks give Click, then DblClick,
// and no second Click. MouseDown comes after DblClick, MouseUp after Click.
void TControl::HandleMouseButton(TMessage& m, TMouseButton button, bool down, bool dbl) {
  TShiftState shift = KeysToShiftState(m.WParam);
  const int x = m.XPos(), y = m.YPos();
  if (down) {
    if (button == mbLeft) {
      // Capture brings the release here even if the pointer has left; the test against ClientRect
      // then rejects the click.
      if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
      controlState_ << csLButtonDown;
      if (dbl) {
        if (controlStyle_.Contains(csDoubleClicks)) DblClick();
      } else if (controlStyle_.Contains(csClickEvents)) {
        controlState_ << csClicked;
      }
    }
    if (dbl) shift << ssDouble;
    MouseDown(button, shift, x, y);
    return;
  }
  if (button == mbLeft) {
    controlState_ >> csLButtonDown;
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (controlState_.Contains(csClicked)) {
      // Disarmed before the handler runs, so a message handled during Click cannot trigger it
      // again.
      controlState_ >> csClicked;
      if (ClientRect().Contains(TPoint(x, y))) Click();
    }
  }
  MouseUp(button, shift, x, y);
}

void TControl::HandleMouseLeave(TMessage& m) {
  // The flag pairs each CM_MOUSELEAVE with an earlier CM_MOUSEENTER; a leave without an enter is
  // dropped.
  if (!mouseInside_) return;
  mouseInside_ = false;
  Perform(CM_MOUSELEAVE, m.WParam, m.LParam);
}

// Cases that break go on to DefaultHandler after their own work; those that return end the
// message, apart from the leave case, which calls it itself.
void TControl::Dispatch(TMessage& m) {
  // WM_CONTEXTMENU lies outside the mouse range and is named separately. WM_MOUSELEAVE lies
  // outside too, so a control disabled under the pointer still ends its hover.
  const bool input = (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) || m.Msg == WM_CONTEXTMENU;
  if (input && !enabled_) {
    // A disabled control takes no input; moves only end its hover.
    if (m.Msg == WM_MOUSEMOVE) return;
    return DefaultHandler(m);
  }
  switch (m.Msg) {
    case WM_LBUTTONDOWN: HandleMouseButton(m, mbLeft, true, false); break;
    case WM_RBUTTONDOWN: HandleMouseButton(m, mbRight, true, false); break;
    case WM_MBUTTONDOWN: HandleMouseButton(m, mbMiddle, true, false); break;
    case WM_LBUTTONDBLCLK: HandleMouseButton(m, mbLeft, true, true); break;
    case WM_RBUTTONDBLCLK: HandleMouseButton(m, mbRight, true, true); break;
    case WM_MBUTTONDBLCLK: HandleMouseButton(m, mbMiddle, true, true); break;
    case WM_LBUTTONUP: HandleMouseButton(m, mbLeft, false, false); break;
    case WM_RBUTTONUP: HandleMouseButton(m, mbRight, false, false); break;
    case WM_MBUTTONUP: HandleMouseButton(m, mbMiddle, false, false); break;
    case WM_MOUSEMOVE:
      if (!mouseInside_) {
        mouseInside_ = true;
        Perform(CM_MOUSEENTER, m.WParam, m.LParam);
      }
      MouseMove(KeysToShiftState(m.WParam), m.XPos(), m.YPos());
      break;
    case WM_MOUSELEAVE:
      HandleMouseLeave(m);
      return DefaultHandler(m);
    case WM_MOUSEWHEEL: {
      TShiftState shift = KeysToShiftState(GET_KEYSTATE_WPARAM(m.WParam));
      // Wheel positions arrive in screen coordinates, unlike those of the button messages.
      const TPoint pos(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(m.WParam), pos)) {
        m.Result = 1;
        return;
      }
      // An unhandled wheel climbs from a windowless control to its parent; a windowed one leaves
      // it to DefaultHandler.
      if (!IsWinControl(this) && parent_) {
        m.Result = parent_->Perform(m.Msg, m.WParam, m.LParam);
        return;
      }
      break;
    }
    case WM_CONTEXTMENU: {
      TPoint screen(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      // Coordinates of -1, -1 mean the menu was asked for by keyboard. The event receives them as
      // they are, and the menu then opens at the control's top left corner.
      const bool fromKeyboard = screen.x == -1 && screen.y == -1;
      TPoint client = fromKeyboard ? TPoint(-1, -1) : ScreenToClient(screen);
      bool handled = false;
      if (OnContextPopup) OnContextPopup(this, client, handled);
      // Setting handled in the event suppresses the popup menu.
      if (handled) {
        m.Result = 1;
        return;
      }
      if (popupMenu_ && PopupLink().Popup) {
        if (fromKeyboard) screen = ClientToScreen(TPoint(0, 0));
        PopupLink().Popup(popupMenu_, this, screen.x, screen.y);
        m.Result = 1;
        return;
      }
      break;
    }
    case CM_MOUSEENTER:
      if (Application && !hint_.IsEmpty()) Application->SetHint(hint_);
      return;
    case CM_MOUSELEAVE:
      if (Application && !hint_.IsEmpty()) Application->SetHint(AnsiString());
      return;
    case CM_HITTEST:
      m.Result = HTCLIENT;
      return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      return;
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_) {
        updatingFromParent_ = true;
        // Assigning fires the font's OnChange, which leads to FontChanged and CM_FONTCHANGED, so
        // no extra message is sent here.
        font_->Assign(parent_->Font());
        updatingFromParent_ = false;
      }
      return;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_) {
        // Written directly, because SetColor would clear parentColor_.
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED);
      }
      return;
    case CM_PARENTSHOWHINTCHANGED:
      if (parentShowHint_ && parent_) showHint_ = parent_->ShowHint();
      return;
    default:
      break;
  }
  DefaultHandler(m);
}
