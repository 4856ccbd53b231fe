// TWinControl: the window, the children, layout, focus and keys.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Set when Tab (or another dialog key) was used, so the character the same
// key press queues does not reach the control that gets the focus.
bool g_eatNextChar = false;

// Allocated once and not freed, so the table can still be searched by controls that are destroyed
// during program exit.
std::map<HWND, TWinControl*>& ControlsByWindow() {
  static auto* table = new std::map<HWND, TWinControl*>;
  return *table;
}

// Registers a window class the first time its name is seen. The style and procedure of that first
// call stay in force; later calls with the same name get just the stored name back. Set elements
// do not move, so the returned pointer stays valid.
const char* EnsureWindowClass(const AnsiString& name, UINT classStyle, WNDPROC wndProc) {
  static std::set<std::string> registered;
  auto [it, added] = registered.insert(name.c_str());
  if (added) {
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = wndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = it->c_str();
    RegisterClassA(&wc);
  }
  return it->c_str();
}

// The keys that DoDialogKey may offer to the form for navigation; other keys go straight on to the
// key events.
bool IsDialogKey(WORD key) {
  switch (key) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

TWinControl* FindControl(HWND hwnd) {
  auto& table = ControlsByWindow();
  auto it = table.find(hwnd);
  return it == table.end() ? nullptr : it->second;
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TWinControl)

LRESULT TWinControl::StaticWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TWinControl* control = FindControl(h);
  // CreateWnd passes the control as the creation parameter. Linking it to the window here lets
  // messages sent while CreateWindowExA is still running reach the control; messages that come
  // before WM_NCCREATE get the default handling.
  if (!control && msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    control = cs ? static_cast<TWinControl*>(cs->lpCreateParams) : nullptr;
    if (control) {
      ControlsByWindow()[h] = control;
      control->handle_ = h;
    }
  }
  if (!control) return DefWindowProc(h, msg, wp, lp);
  TMessage m{msg, wp, lp, 0};
  try {
    control->MainWndProc(m);
  } catch (...) {
    // An exception must not unwind through the window system; the
    // application shows it, as an event handler's would be.
    if (Application) Application->HandleException(control, std::current_exception());
  }
  // Erased after the control has handled the message, so WM_NCDESTROY still finds it. The system
  // may reuse the handle value later, and a stale entry would then lead to the wrong control.
  if (msg == WM_NCDESTROY) ControlsByWindow().erase(h);
  return m.Result;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  Destroying();
  // Messages of the window's last moments reach this class, not a derived one already gone.
  WindowProc = nullptr;
  hoverChild_ = nullptr;
  // Children still parented here go with their parent.
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    // Clears the child's parent_ before the delete, so a windowed child's destructor does not call
    // back into this list. It also shortens controls_, which is what ends the loop.
    RemoveControl(child);
    delete child;
  }
  DestroyHandle();
  if (Parent()) Parent()->RemoveControl(this);
}

HWND TWinControl::Handle() {
  if (!handle_) {
    // A parent that creates its window creates those of its windowed children too, this one
    // included, hence the second test of handle_.
    if (Parent()) Parent()->HandleNeeded();
    if (!handle_) CreateHandle();
  }
  return handle_;
}

// Fills in the creation data from the stored state and creates nothing. ClientRect also calls it
// for a control without a window, which is why it reads the parent's handle_ as it stands;
// CreateWnd puts in the real parent window afterwards.
void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = Caption();
  p.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (tabStop_) p.Style |= WS_TABSTOP;
  if (Visible()) p.Style |= WS_VISIBLE;
  if (!Enabled()) p.Style |= WS_DISABLED;
  p.X = left_;
  p.Y = top_;
  p.Width = width_;
  p.Height = height_;
  if (Parent()) {
    p.WndParent = Parent()->handle_;
  } else if (parentWindow_) {
    p.WndParent = parentWindow_;
  } else {
    // A lone control gets a window of its own, so it can still be drawn.
    p.Style = (p.Style & ~WS_CHILD) | WS_POPUP;
  }
  p.WinClassName = ClassName();
}

void TWinControl::CreateHandle() {
  if (handle_) return;
  CreateWnd();
  // The parent's window must exist before those of its children. The loop runs over a copy because
  // creating a window runs handlers that may change controls_; children that already have a window
  // return at once.
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
  // Recorded before the layout, so the next BoundsChanged measures anchor shifts from the size the
  // window really has.
  lastClientSize_ = TSize(ClientWidth(), ClientHeight());
  Realign();
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  if (Parent()) p.WndParent = Parent()->Handle();
  const char* cls = EnsureWindowClass(p.WinClassName, p.WindowClassStyle, StaticWndProc);
  controlState_ << csCreating;
  HWND h = CreateWindowExA(p.ExStyle, cls, p.Caption.c_str(), p.Style, p.X, p.Y, p.Width, p.Height, p.WndParent, 0,
                           0, this);
  controlState_ >> csCreating;
  if (!h) {
    // WM_NCCREATE may already have stored a handle before the creation failed, so it is cleared
    // before the throw.
    handle_ = 0;
    throw EInvalidOperation("Error creating window for " + ClassName());
  }
  handle_ = h;
  CreateWindowHandle(p);
}

void TWinControl::CreateWindowHandle(const TCreateParams&) {}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // Kept in a local because WM_NCDESTROY sets handle_ to 0 while DestroyWindow runs. The IsWindow
  // test covers a window that has already gone, for instance together with its parent's.
  HWND h = handle_;
  controlState_ << csDestroyingHandle;
  if (IsWindow(h)) DestroyWindow(h);
  controlState_ >> csDestroyingHandle;
  handle_ = 0;
}

void TWinControl::RecreateWnd() {
  if (!handle_) return;
  // Asked before the window is destroyed, since the focus is lost with it. Without a window there
  // is nothing to do: the next CreateHandle reads the current parameters anyway.
  const bool focused = Focused();
  DestroyHandle();
  CreateHandle();
  if (focused && CanFocus()) ::SetFocus(handle_);
}

// Places a control that has no parent control inside a plain window. The style changes with it, as
// CreateParams would choose it: WS_CHILD inside a window, WS_POPUP when alone.
void TWinControl::SetParentWindow(HWND window) {
  if (Parent() || window == parentWindow_) return;
  parentWindow_ = window;
  if (handle_) {
    ::SetParent(handle_, window);
    DWORD style = DWORD(GetWindowLong(handle_, GWL_STYLE));
    style = window ? (style & ~WS_POPUP) | WS_CHILD : (style & ~WS_CHILD) | WS_POPUP;
    SetWindowLong(handle_, GWL_STYLE, LONG(style));
  }
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError("List index out of bounds (" + AnsiString(index) + ")");
  return controls_[size_t(index)];
}

// The control must already be out of a former parent's lists, as nothing here takes it out. A
// windowed child goes into tabList_ as well, at the end of the tab order.
void TWinControl::InsertControl(TControl* control) {
  if (!control || control->parent_ == this) return;
  controls_.push_back(control);
  control->parent_ = this;
  auto* win = dynamic_cast<TWinControl*>(control);
  if (win) tabList_.push_back(win);
  // Sent after parent_ is set, so that the handlers can read the new parent's colour, font and
  // hint setting.
  control->Perform(CM_PARENTCOLORCHANGED);
  control->Perform(CM_PARENTFONTCHANGED);
  control->Perform(CM_PARENTSHOWHINTCHANGED);
  if (win && handle_) {
    if (win->handle_) {
      ::SetParent(win->handle_, handle_);
      // A child window's position counts from its parent's client area, so the stored bounds are
      // applied again after the change of parent.
      SetWindowPos(win->handle_, 0, win->left_, win->top_, win->width_, win->height_, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      win->CreateHandle();
    }
    if (win->Visible()) win->Invalidate();
  }
  Perform(CM_CONTROLLISTCHANGE, WPARAM(control), 1);
  if (control->Align() != alNone) Realign();
  control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  // Has to come while parent_ is still set, because the area to repaint is the parent's.
  control->InvalidateOnParent(true);
  // The caller may delete the control next, so neither the hover pointer nor the mouse capture may
  // go on pointing to it.
  if (hoverChild_ == control) hoverChild_ = nullptr;
  if (GetCaptureControl() == control) SetCaptureControl(nullptr);
  controls_.erase(it);
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), win), tabList_.end());
    // The control leaves with its window; it becomes a lone one.
    if (win->handle_ && !win->ComponentState().Contains(csDestroying)) win->DestroyHandle();
    if (TCustomForm* form = GetParentForm(this)) form->ControlRemoved(win);
  }
  control->parent_ = nullptr;
  // A parent that is being destroyed neither announces the removal nor lays out the children it is
  // about to delete.
  if (!ComponentState().Contains(csDestroying)) {
    Perform(CM_CONTROLLISTCHANGE, WPARAM(control), 0);
    if (control->Align() != alNone) Realign();
  }
}

// A control counts as containing itself; a null control gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Searches from the end of the list because PaintControls paints from the start, so the last match
// is the one drawn on top. The hit test gets the child's own coordinates: position 50,30 over a
// child at 40,20 is asked as 10,10. A child that answers 0 lets the search go on to those beneath
// it.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    if (!c->BoundsRect().Contains(pos)) continue;
    if (c->Perform(CM_HITTEST, 0, PointToLParam(pos.x - c->Left(), pos.y - c->Top())) != 0) return c;
  }
  return nullptr;
}

// ---- focus ----

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

bool TWinControl::CanFocus() const {
  // A hidden form still lets its controls be chosen; they get the focus when it shows.
  TCustomForm* form = GetParentForm(this);
  // Tests this control and its parents below the form. The form's own state counts just when this
  // control is the form; without a form the walk goes up to the topmost parent.
  for (const TControl* c = this; c && (c != form || c == this); c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

// Inside a form the request goes to the form. A form, or a control without one, throws when it is
// disabled or hidden, and does nothing when its window is not on screen.
void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this) {
    form->FocusControl(this);
    return;
  }
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Showing()) ::SetFocus(Handle());
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The control is already out of the list, so the highest place is the shortened size. Of three
  // controls, order 9 becomes 2, which is last again; a negative order becomes 0.
  order = std::clamp(order, 0, int(list.size()));
  list.insert(list.begin() + order, this);
}

void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  // An existing window has its style bit changed in place; one created later takes it from
  // tabStop_ in CreateParams.
  if (handle_) {
    DWORD style = DWORD(GetWindowLong(handle_, GWL_STYLE));
    SetWindowLong(handle_, GWL_STYLE, LONG(v ? style | WS_TABSTOP : style & ~WS_TABSTOP));
  }
  Perform(CM_TABSTOPCHANGED);
}

// Depth first: each control is followed by its own descendants before its next sibling, so Tab
// walks through a container before moving on.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  const int n = int(list.size());
  if (n == 0) return nullptr;
  auto it = std::find(list.begin(), list.end(), current);
  // An unknown or null current starts one step outside the range. With four controls, forward
  // starts at 3 and first tries (3 + 1) % 4 = 0; backward starts at 0 and first tries (0 - 1 + 4)
  // % 4 = 3.
  int i = it == list.end() ? (goForward ? n - 1 : 0) : int(it - list.begin());
  // Takes n steps, so the search wraps round and tries current itself last. It may therefore
  // return current when no other control qualifies.
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[size_t(i)];
    if ((!checkTabStop || c->tabStop_) && (!checkParent || c->Parent() == this) && c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false)) next->SetFocus();
}

// ---- layout ----

void TWinControl::EnableAlign() {
  // Calls nest: the layout runs when the count returns to 0, and then just if AlignControls was
  // put off in the meantime.
  if (alignDisabled_ > 0 && --alignDisabled_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

TRect TWinControl::ClientRect() const {
  if (handle_) {
    RECT r{0, 0, 0, 0};
    GetClientRect(handle_, &r);
    return TRect(0, 0, r.right, r.bottom);
  }
  // Without a window the client size is worked out from the styles. Adjusting an empty rectangle
  // yields the frame alone: a border of 2 on both sides gives -2 to 2, so a width of 200 leaves
  // 196.
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
  return TRect(0, 0, std::max(0, width_ - (frame.right - frame.left)),
               std::max(0, height_ - (frame.bottom - frame.top)));
}

void TWinControl::SetBounds(int left, int top, int width, int height) { TControl::SetBounds(left, top, width, height); }

void TWinControl::BoundsChanged() {
  if (handle_ && !movingWindow_) {
    // SetWindowPos sends WM_SIZE and WM_MOVE before it returns. The flag makes
    // UpdateBoundsFromWindow ignore them, so the bounds being applied are not read back halfway.
    movingWindow_ = true;
    SetWindowPos(handle_, 0, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    movingWindow_ = false;
  }
  TSize now(ClientWidth(), ClientHeight());
  if (now != lastClientSize_) {
    TSize old = lastClientSize_;
    lastClientSize_ = now;
    // An old size of 0 by 0 means none was recorded yet, and measuring from it would push anchored
    // children far off. Anchored children move first, then the aligned ones are laid out.
    if (old.cx > 0 || old.cy > 0) AnchorChildren(old, now);
    Realign();
  }
}

// Passes the change in client size on to children that are not aligned. When the width grows from
// 300 to 340, dw is 40: a child anchored left and right gets 40 wider, one anchored right moves by
// 40, one anchored to neither side moves by 20. Height works the same way. Halving drops the
// remainder, so a change of 1 moves a centred child by 0.
void TWinControl::AnchorChildren(TSize oldClient, TSize newClient) {
  const int dw = newClient.cx - oldClient.cx, dh = newClient.cy - oldClient.cy;
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (c->Align() != alNone) continue;
    TAnchors a = c->Anchors();
    if (a == TAnchors{akLeft, akTop}) continue;
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft)) w += dw; else l += dw;
    } else if (!a.Contains(akLeft)) {
      l += dw / 2;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop)) h += dh; else t += dh;
    } else if (!a.Contains(akTop)) {
      t += dh / 2;
    }
    c->SetBounds(l, t, w, h);
  }
}

void TWinControl::AlignControls(TControl*) {
  // Setting a child's bounds below can ask for a layout again, which aligning_ turns away. A
  // request refused here leaves csAlignmentNeeded behind for EnableAlign to find.
  if (alignDisabled_ > 0 || aligning_ > 0 || ComponentState().Contains(csLoading)) {
    controlState_ << csAlignmentNeeded;
    return;
  }
  ++aligning_;
  TRect rect = ClientRect();
  AdjustClientRect(rect);
  // The order decides who gets the corners, as each child cuts its strip off rect. In a 200 by 100
  // area, a top child 20 high takes the full width, a left child 50 wide then gets 0,20 with size
  // 50 by 80, and a client child gets 50,20 with size 150 by 80.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Align() == align && c->Visible()) list.push_back(c);
    // Sorts by the edge nearest the side the children are stacked against, so they keep their
    // present order on screen. Equal positions keep the order of controls_, which the stable sort
    // guarantees.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (align) {
        case alTop:
          c->SetBounds(rect.Left, rect.Top, rect.Width(), c->Height());
          // The height is read again after SetBounds, so the strip taken off matches the size the
          // child really ended up with.
          rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
          rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(rect.Left, rect.Top, c->Width(), rect.Height());
          rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
          rect.Right -= c->Width();
          break;
        default:
          c->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
          break;
      }
    }
  }
  --aligning_;
  controlState_ >> csAlignmentNeeded;
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Layout requests made during loading were put off by AlignControls, so one is made here, after
  // the base class has finished its part.
  Realign();
}

// IsWindowVisible also looks at the parent windows, so a visible control on a hidden form is not
// showing.
bool TWinControl::Showing() const {
  if (!handle_) return false;
  return IsWindowVisible(handle_) != FALSE;
}

void TWinControl::UpdateShowing() {
  if (!handle_) {
    // A control shown for the first time gets its window here if its parent has one. Otherwise
    // creation waits for the parent's CreateHandle. SW_SHOWNA below shows it without activating
    // it.
    if (!Visible() || !(Parent() ? Parent()->HandleAllocated() : false)) return;
    CreateHandle();
  }
  ShowWindow(handle_, Visible() ? SW_SHOWNA : SW_HIDE);
  if (Visible()) RedrawWindow(handle_, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Takes over a size or position that came from the window system. Screen coordinates are turned
// into the parent's for a child window: with the parent's client area at 100,80 on screen, a
// window at 130,100 gets Left 30 and Top 20.
void TWinControl::UpdateBoundsFromWindow() {
  if (!handle_ || movingWindow_) return;
  RECT r{0, 0, 0, 0};
  GetWindowRect(handle_, &r);
  HWND parent = GetParent(handle_);
  const bool child = (DWORD(GetWindowLong(handle_, GWL_STYLE)) & WS_CHILD) != 0;
  if (child && parent) {
    POINT pts[2]{{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(0, parent, pts, 2);
    r = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
  }
  // The opposite direction of BoundsChanged: with the flag set, the new bounds are stored without
  // being sent back to the window.
  movingWindow_ = true;
  TControl::SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  movingWindow_ = false;
  // A client area can change without the window's size (a frame style).
  TSize now(ClientWidth(), ClientHeight());
  if (now != lastClientSize_) BoundsChanged();
}

// ---- painting ----

void TWinControl::Invalidate() {
  if (handle_) ::InvalidateRect(handle_, nullptr, controlStyle_.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::EraseBackground(HDC dc) {
  if (!dc || controlStyle_.Contains(csOpaque)) return;
  HBRUSH brush = CreateSolidBrush(ColorToColorRef(Color()));
  RECT r{0, 0, ClientWidth(), ClientHeight()};
  ::FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  if (!dc) return;
  auto it = controls_.begin();
  // Painting starts at first and goes on to the end of the list; when first is not a child,
  // nothing is painted.
  if (first) it = std::find(controls_.begin(), controls_.end(), first);
  RECT clip{0, 0, 0, 0};
  const bool haveClip = GetClipBox(dc, &clip) != 0;
  for (; it != controls_.end(); ++it) {
    TControl* c = *it;
    // Windowed children are skipped because they receive a WM_PAINT of their own.
    if (dynamic_cast<TWinControl*>(c) || !c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
    RECT r{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()};
    RECT common;
    if (haveClip && !IntersectRect(&common, &clip, &r)) continue;
    const int saved = SaveDC(dc);
    // Moves the origin to the child's corner, so it paints from 0,0 and cannot draw outside its
    // own size. The saved state is restored before the next child, also when the painting throws.
    OffsetViewportOrgEx(dc, c->Left(), c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    try {
      c->Perform(WM_PAINT, WPARAM(dc), 0);
    } catch (...) {
      RestoreDC(dc, saved);
      throw;
    }
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintHandler(TMessage& m) {
  PAINTSTRUCT ps{};
  HDC dc = m.WParam ? HDC(m.WParam) : BeginPaint(handle_, &ps);
  if (dc) {
    // BeginPaint has the background erased through WM_ERASEBKGND; a context handed in by the
    // sender gets no such message, so it is erased here. Such a context is not passed to EndPaint
    // either.
    if (m.WParam) EraseBackground(dc);
    const int saved = SaveDC(dc);
    try {
      PaintWindow(dc);
      // Restored before the children are painted, so that clipping or an origin left by
      // PaintWindow does not affect them.
      RestoreDC(dc, saved);
      PaintControls(dc, nullptr);
    } catch (...) {
      // The paint context goes back even when a control's painting fails.
      RestoreDC(dc, saved);
      if (!m.WParam) EndPaint(handle_, &ps);
      throw;
    }
  }
  if (!m.WParam) EndPaint(handle_, &ps);
}

void TWinControl::SetEnabled(bool v) { TControl::SetEnabled(v); }

void TWinControl::SetText(const AnsiString& v) {
  if (v == Caption()) return;
  TControl::SetText(v);
}

// ---- keys ----

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(TKeyChar& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// A form with KeyPreview sees the key before the control does. A handler uses up a key by setting
// it to 0, which gives true here and stops WM_KEYDOWN from reaching the default handling. DoKeyUp
// and DoKeyPress follow the same steps.
bool TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(key, shift)) return true;
  if (key == 0) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    KeyDown(key, shift);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(WORD& key, TShiftState shift) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(key, shift)) return true;
  if (key == 0) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    KeyUp(key, shift);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TKeyChar& key) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(key)) return true;
  if (key == 0) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    KeyPress(key);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoDialogKey(WORD key, LPARAM keyData) {
  // The parents are asked first, through CM_CHILDKEY. Next the control may keep a dialog key for
  // itself, and what is left goes to the form. False means that the key carries on to DoKeyDown.
  if (Perform(CM_CHILDKEY, key, LPARAM(this)) != 0) return true;
  if (!IsDialogKey(key) || Perform(CM_WANTSPECIALKEY, key, 0) != 0) return false;
  TCustomForm* form = GetParentForm(this);
  TWinControl* target = form ? static_cast<TWinControl*>(form) : this;
  return target->Perform(CM_DIALOGKEY, key, keyData) != 0;
}

void TWinControl::NotifyControls(UINT msg) {
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(msg);
}

// ---- messages ----

void TWinControl::MainWndProc(TMessage& message) {
  if (WindowProc)
    WindowProc(message);
  else
    WndProc(message);
}

// Children without a window get no mouse messages from the system, so their parent passes them on.
// The wheel is left out: its position is in screen coordinates, and Dispatch handles it.
bool TWinControl::RouteMouseToChild(TMessage& m) {
  const bool mouse = m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && m.Msg != WM_MOUSEWHEEL;
  if (!mouse) return false;
  TControl* target = nullptr;
  TControl* capture = GetCaptureControl();
  if (capture) {
    // While a control holds the capture, the child under the pointer is not looked up. If the
    // holder is not a windowless child of this control, the target stays null and the message is
    // handled here.
    if (capture->Parent() == this && !dynamic_cast<TWinControl*>(capture)) target = capture;
  } else {
    target = ControlAtPos(TPoint(m.XPos(), m.YPos()));
  }
  // Also called with a null target, so a child hears that the pointer has moved from it onto the
  // bare parent.
  if (m.Msg == WM_MOUSEMOVE) TrackHoverChild(target, m);
  if (!target) return false;
  // The child gets a copy of the message in its own coordinates; the original position is still
  // needed for the context menu below.
  TMessage child{m.Msg, m.WParam, PointToLParam(m.XPos() - target->Left(), m.YPos() - target->Top()), 0};
  target->WindowProc(child);
  m.Result = child.Result;
  // The parent still says what the pointer is (the shape) and opens the context menu.
  if (m.Msg == WM_RBUTTONUP && child.Result == 0 && Enabled()) {
    POINT pt{m.XPos(), m.YPos()};
    ::ClientToScreen(handle_, &pt);
    target->Perform(WM_CONTEXTMENU, WPARAM(handle_), MAKELPARAM(pt.x, pt.y));
  }
  return true;
}

void TWinControl::TrackHoverChild(TControl* target, const TMessage& m) {
  if (target == hoverChild_) return;
  if (TControl* old = hoverChild_) {
    // Cleared before the message is sent, so a leave handler that removes the child or causes
    // another mouse message finds no stale pointer.
    hoverChild_ = nullptr;
    old->mouseInside_ = false;
    old->Perform(CM_MOUSELEAVE, m.WParam, PointToLParam(m.XPos() - old->Left(), m.YPos() - old->Top()));
  }
  if (target) {
    hoverChild_ = target;
    target->mouseInside_ = true;
    target->Perform(CM_MOUSEENTER, m.WParam, PointToLParam(m.XPos() - target->Left(), m.YPos() - target->Top()));
  }
}

void TWinControl::WndProc(TMessage& m) {
  if (RouteMouseToChild(m)) return;
  // Entering is noted here, so a control that handles its own moves still
  // hears CM_MOUSEENTER and, later, CM_MOUSELEAVE.
  if (m.Msg == WM_MOUSEMOVE && !mouseInside_ && Enabled()) {
    mouseInside_ = true;
    Perform(CM_MOUSEENTER, m.WParam, m.LParam);
  }
  // WM_MOUSELEAVE lies outside the range RouteMouseToChild handles, so the child under the pointer
  // is told here before this control handles the message itself.
  if (m.Msg == WM_MOUSELEAVE && hoverChild_) {
    TControl* old = hoverChild_;
    hoverChild_ = nullptr;
    old->mouseInside_ = false;
    old->Perform(CM_MOUSELEAVE, m.WParam, PointToLParam(m.XPos() - old->Left(), m.YPos() - old->Top()));
  }
  TControl::WndProc(m);
}

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_NCDESTROY:
      // DefaultHandler does nothing without a handle, so handle_ may be cleared only after it.
      DefaultHandler(m);
      handle_ = 0;
      return;
    case WM_PAINT:
      PaintHandler(m);
      return;
    case WM_SETTEXT:
      // A title set on the window from outside becomes the control's text.
      DefaultHandler(m);
      // Writes text_ directly. CM_TEXTCHANGED then sets the window's title, which arrives here as
      // a second WM_SETTEXT; by then the texts are equal and the exchange ends.
      if (const char* text = reinterpret_cast<const char*>(m.LParam); text && text_ != text) {
        text_ = text;
        Perform(CM_TEXTCHANGED);
      }
      return;
    case WM_ERASEBKGND:
      EraseBackground(HDC(m.WParam));
      m.Result = 1;
      return;
    case WM_WINDOWPOSCHANGING:
      // A size the user drags still keeps to the control's limits.
      if (auto* wp = reinterpret_cast<WINDOWPOS*>(m.LParam); wp && !(wp->flags & SWP_NOSIZE)) {
        int w = wp->cx, h = wp->cy;
        ConstrainedResize(w, h);
        wp->cx = w;
        wp->cy = h;
      }
      break;
    case WM_SIZE:
    case WM_MOVE:
      DefaultHandler(m);
      UpdateBoundsFromWindow();
      return;
    case WM_SETFOCUS:
      DefaultHandler(m);
      // The form learns of the new focus before OnEnter runs, so the handler finds the form
      // already informed.
      if (TCustomForm* form = GetParentForm(this); form && form != this) form->ControlFocused(this);
      DoEnter();
      return;
    case WM_KILLFOCUS:
      DefaultHandler(m);
      DoExit();
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click focuses a control that is a tab stop. Forms are left out, and the message still
      // goes on to the base class for the click itself.
      if (Enabled() && tabStop_ && !Focused() && CanFocus() && !dynamic_cast<TCustomForm*>(this)) SetFocus();
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Reset on each key press, so a mark left by a key whose character never arrived cannot
      // swallow a later letter.
      g_eatNextChar = false;
      WORD key = WORD(m.WParam);
      if (!Enabled()) return;
      if (DoDialogKey(key, m.LParam)) {
        // Marks just the keys that also queue a character. An arrow queues none, so marking it
        // would lose the next letter typed.
        g_eatNextChar = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_CANCEL;
        return;
      }
      if (DoKeyDown(key, KeyboardStateToShiftState())) return;
      return DefaultHandler(m);
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = WORD(m.WParam);
      if (!Enabled()) return;
      if (DoKeyUp(key, KeyboardStateToShiftState())) return;
      return DefaultHandler(m);
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      if (g_eatNextChar) {
        g_eatNextChar = false;
        return;
      }
      // A letter typed with Alt is no text: it presses the control of the form
      // that underlines it, else it goes on to the form's menu.
      if (m.Msg == WM_SYSCHAR) {
        if (Enabled() && DialogChar(this, TKeyChar(m.WParam), m.LParam)) return;
        return DefaultHandler(m);
      }
      TKeyChar key = TKeyChar(m.WParam);
      if (!Enabled()) return;
      if (DoKeyPress(key)) return;
      // OnKeyPress may have replaced the character, so the changed one is written back for the
      // default handling.
      m.WParam = WPARAM(key);
      return DefaultHandler(m);
    }
    case WM_SETCURSOR:
      if (SHORT(LOWORD(uintptr_t(m.LParam))) == HTCLIENT) {
        // A cursor set on Screen overrides those of the controls. Otherwise the child under the
        // pointer decides, or this control when there is none; crDefault leaves the choice to the
        // base class.
        TCursor cursor = Screen ? Screen->Cursor() : crDefault;
        if (cursor == crDefault) {
          POINT pt{0, 0};
          GetCursorPos(&pt);
          ::ScreenToClient(handle_, &pt);
          TControl* c = ControlAtPos(TPoint(pt.x, pt.y));
          cursor = (c ? c : this)->Cursor();
        }
        if (cursor != crDefault && Screen) {
          ::SetCursor(Screen->Cursors(cursor));
          m.Result = 1;
          return;
        }
      }
      break;
    case CM_CHILDKEY:
      if (Parent()) {
        // The same record travels up from parent to parent, so a Result set by one of them is what
        // DoDialogKey sees.
        Parent()->WindowProc(m);
        return;
      }
      break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Containers pass the message on to their own children in the same way, so it travels down
      // the tree until one child answers. The copy is needed because that answer may run a handler
      // that changes the list.
      for (TControl* c : std::vector<TControl*>(controls_)) {
        if (c->Perform(m.Msg, m.WParam, m.LParam) != 0) {
          m.Result = 1;
          return;
        }
      }
      return;
    case CM_VISIBLECHANGED:
      UpdateShowing();
      return;
    case CM_ENABLEDCHANGED:
      if (handle_) EnableWindow(handle_, Enabled() ? TRUE : FALSE);
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      if (handle_) SetWindowTextA(handle_, Caption().c_str());
      Invalidate();
      return;
    case CM_COLORCHANGED:
      Invalidate();
      NotifyControls(CM_PARENTCOLORCHANGED);
      return;
    case CM_FONTCHANGED:
      Invalidate();
      NotifyControls(CM_PARENTFONTCHANGED);
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_PARENTSHOWHINTCHANGED:
      // The control updates its own setting first, so the children read the new value when they
      // are told.
      TControl::Dispatch(m);
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case WM_MOUSEWHEEL: {
      TShiftState shift = KeysToShiftState(GET_KEYSTATE_WPARAM(m.WParam));
      const TPoint pos(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      bool handled = false;
      // The position is passed on as it comes, in screen coordinates. Unless the handler sets
      // handled, the message continues to the base class.
      if (Enabled() && OnMouseWheel) OnMouseWheel(this, shift, GET_WHEEL_DELTA_WPARAM(m.WParam), pos, handled);
      if (handled) {
        m.Result = 1;
        return;
      }
      break;
    }
    default:
      break;
  }
  TControl::Dispatch(m);
}

void TWinControl::DefaultHandler(TMessage& m) {
  // Without a window there is no default handling, and Result keeps the value it had.
  if (!handle_) return;
  m.Result = DefWindowProc(handle_, m.Msg, m.WParam, m.LParam);
}
