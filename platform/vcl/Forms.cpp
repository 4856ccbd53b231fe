/*
 * Carries forms through their life: creating the window from border, style and state settings,
 * showing, activation and focus, modal running, closing and deletion. A change of visibility
 * arrives in Dispatch as CM_VISIBLECHANGED and goes on to VisibleChanging, which fires OnShow or
 * OnHide before the real ShowWindow. Close and ShowModal meet in modalResult_: a value other than
 * mrNone asks the modal loop to end, and CloseModal may refuse. Release only queues a form for
 * FreeReleasedForms. Menus are reached through a shared link of callbacks, which may be unset and
 * are tested before use.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>

#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"

namespace {

TMainMenuLink& MenuLink() {
  static TMainMenuLink link;
  return link;
}

// Forms given up with Release, freed once the message that asked is done.
std::vector<TCustomForm*>& ReleasedForms() {
  // The list is not freed, so a form destroyed late in the program's exit can still remove itself
  // from it.
  static auto* list = new std::vector<TCustomForm*>;
  return *list;
}

}  // namespace

// Belongs before the first SetMenu: a form given its menu without AsComponent is not signed up to
// hear of the menu's end.
void SetMainMenuLink(const TMainMenuLink& link) { MenuLink() = link; }

void FreeReleasedForms() {
  auto& list = ReleasedForms();
  // The form leaves the list before it is deleted, since its destructor edits the list too and its
  // handlers may release more forms. Hence the loop looks at the list afresh instead of holding an
  // iterator.
  while (!list.empty()) {
    TCustomForm* form = list.back();
    list.pop_back();
    delete form;
  }
}
const TMainMenuLink& GetMainMenuLink() { return MenuLink(); }

VCL_DEFINE_CLASS_NO_PROPERTIES(TCustomForm)

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
  SetVisible(false);
  color_ = clBtnFace;
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  Destroying();
  // OnDestroy runs early, while the controls and the window still exist for it to use.
  DoDestroy();
  auto& released = ReleasedForms();
  // A form deleted directly after Release must leave the queue, or FreeReleasedForms would delete
  // it again.
  released.erase(std::remove(released.begin(), released.end(), this), released.end());
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  if (menu_ && MenuLink().AsComponent) MenuLink().AsComponent(menu_)->RemoveFreeNotification(this);
  menu_ = nullptr;
  activeControl_ = nullptr;
  focusedControl_ = nullptr;
  // Owned components may still reach into the form while they go.
  DestroyComponents();
  canvas_->FreeHandle();
  DestroyHandle();
}

void TCustomForm::DoCreate() {
  if (createdCalled_) return;
  createdCalled_ = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (destroyCalled_) return;
  destroyCalled_ = true;
  if (!OnDestroy) return;
  // The destructor calls this, and an exception leaving it would end the program; it is reported
  // to Application instead.
  try {
    OnDestroy(this);
  } catch (...) {
    if (Application) Application->HandleException(this, std::current_exception());
  }
}

void TCustomForm::CreateParams(TCreateParams& p) {
  TScrollingWinControl::CreateParams(p);
  // Drops the child and visibility styles the base class may have set. Without WS_VISIBLE the
  // window stays hidden until VisibleChanging shows it, after OnShow has run.
  p.Style &= ~(WS_CHILD | WS_POPUP | WS_VISIBLE | WS_TABSTOP);
  p.Style |= WS_CLIPCHILDREN;
  // A form placed in another control is a child window there, frame and all.
  const bool embedded = Parent() || ParentWindow();
  if (embedded) p.Style |= WS_CHILD | WS_CLIPSIBLINGS;
  else p.WndParent = 0;
  switch (borderStyle_) {
    case bsNone:
      if (!embedded) p.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow:
      p.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      p.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case bsDialog:
      p.Style |= (embedded ? 0 : WS_POPUP) | WS_CAPTION;
      p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (borderStyle_ != bsNone) {
    if (borderIcons_.Contains(biSystemMenu)) p.Style |= WS_SYSMENU;
    // Dialogs and tool windows get no minimize or maximize box, whatever borderIcons_ says.
    if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
      if (borderIcons_.Contains(biMinimize)) p.Style |= WS_MINIMIZEBOX;
      if (borderIcons_.Contains(biMaximize)) p.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) p.ExStyle |= WS_EX_TOOLWINDOW;
  if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  if (windowState_ == wsMinimized) p.Style |= WS_MINIMIZE;
  if (windowState_ == wsMaximized) p.Style |= WS_MAXIMIZE;
  p.WinClassName = "TForm";
}

void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  if (borderStyle_ == bsDialog) SetWindowKind(Handle(), WindowKind::Dialog);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == borderIcons_) return;
  borderIcons_ = icons;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle s) {
  if (s == formStyle_) return;
  formStyle_ = s;
  // Staying on top can be changed on the living window, so it is not recreated. Without a handle,
  // CreateParams reads formStyle_ later.
  if (HandleAllocated())
    SetWindowPos(Handle(), s == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState s) {
  if (s == windowState_) return;
  windowState_ = s;
  // On a hidden form the state is just stored; VisibleChanging picks the matching show command
  // next time.
  if (HandleAllocated() && Visible())
    ShowWindow(Handle(), s == wsMinimized ? SW_SHOWMINIMIZED : s == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu == menu_) return;
  auto asComponent = MenuLink().AsComponent;
  if (menu_ && asComponent) asComponent(menu_)->RemoveFreeNotification(this);
  menu_ = menu;
  if (menu_ && asComponent) asComponent(menu_)->FreeNotification(this);
  if (MenuLink().MenuChanged) MenuLink().MenuChanged(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (menu_ && MenuLink().AsComponent && MenuLink().AsComponent(menu_) == component) {
    menu_ = nullptr;
    if (MenuLink().MenuChanged) MenuLink().MenuChanged(this);
  }
  if (component == activeControl_) activeControl_ = nullptr;
  if (component == focusedControl_) focusedControl_ = nullptr;
}

void TCustomForm::ControlRemoved(TWinControl* control) {
  if (activeControl_ && control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (focusedControl_ && control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
}

// Both fields meet here: activeControl_ may be just a wish recorded by SetActiveControl, while
// focusedControl_ is set when the focus has arrived.
void TCustomForm::ControlFocused(TWinControl* control) {
  if (activeControl_ == control && focusedControl_ == control) return;
  activeControl_ = control;
  focusedControl_ = control;
  if (Screen && Screen->ActiveCustomForm() == this) Screen->ActiveControlChanged();
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control && (!ContainsControl(control) || control == this || !control->CanFocus()))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (control == activeControl_) return;
  activeControl_ = control;
  // An inactive form just remembers the control, and SetWindowFocus hands it the focus on
  // activation.
  if (control && Active() && HandleAllocated() && Showing()) ::SetFocus(control->Handle());
}

void TCustomForm::FocusControl(TWinControl* control) {
  SetActiveControl(control);
  // SetActiveControl returns early when the control is already the active one, so the focus is
  // asked for here if it has gone elsewhere.
  if (control && HandleAllocated() && Showing() && !control->Focused()) ::SetFocus(control->Handle());
}

void TCustomForm::SetWindowFocus() {
  TWinControl* target = activeControl_;
  // The remembered control may have been disabled or hidden meanwhile; then another is looked for,
  // and the form itself takes the focus as a last resort.
  if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
  if (target) {
    activeControl_ = target;
    ::SetFocus(target->Handle());
  } else if (HandleAllocated()) {
    ::SetFocus(Handle());
  }
}

void TCustomForm::CenterOn(const TRect& area) {
  // In an area 1000 wide starting at 0, a form 320 wide gets Left (1000 - 320) / 2 = 340. A form
  // wider than the area starts left of it.
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::PlaceOnFirstShow() {
  if (placed_) return;
  // Placed once: later shows leave the form where it has been moved to.
  placed_ = true;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      if (Screen) CenterOn(Screen->WorkAreaRect());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* over = dynamic_cast<TCustomForm*>(Owner());
      if (position_ == poMainFormCenter || !over) over = Application ? Application->MainForm() : nullptr;
      if (over && over != this)
        CenterOn(over->BoundsRect());
      else if (Screen)
        CenterOn(Screen->WorkAreaRect());
      break;
    }
    default:
      break;
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) {
    BringWindowToTop(Handle());
    SetActiveWindow(Handle());
  }
}

void TCustomForm::VisibleChanging(bool visible) {
  if (visible) {
    formState_ << fsShowing;
    // Placing comes before HandleNeeded, so a new window is made at its final position.
    PlaceOnFirstShow();
    HandleNeeded();
    try {
      DoShow();
    } catch (...) {
      formState_ >> fsShowing;
      throw;
    }
    formState_ >> fsShowing;
    if (!Visible()) return;  // OnShow hid the form again
    formState_ << fsVisible;
    ShowWindow(Handle(), windowState_ == wsMinimized   ? SW_SHOWMINIMIZED
                         : windowState_ == wsMaximized ? SW_SHOWMAXIMIZED
                                                       : SW_SHOWNORMAL);
    // Children made while the form was hidden have never been painted.
    RedrawWindow(Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    SetActiveWindow(Handle());
  } else {
    if (!HandleAllocated()) return;
    DoHide();
    formState_ >> fsVisible;
    // Asked before the window is hidden, because hiding it takes the activation away.
    const bool wasActive = GetActiveWindow() == Handle();
    ShowWindow(Handle(), SW_HIDE);
    if (wasActive && Screen) {
      // The focus goes back to another visible form, the main one first.
      TCustomForm* next = Application ? Application->MainForm() : nullptr;
      if (!next || next == this || !next->Visible() || !next->HandleAllocated()) {
        next = nullptr;
        for (int i = 0; i < Screen->CustomFormCount(); ++i) {
          TCustomForm* f = Screen->CustomForms(i);
          // The loop does not stop at a match, so the last suitable form in Screen's list wins.
          // Disabled forms are passed over.
          if (f != this && f->Visible() && f->HandleAllocated() && IsWindowEnabled(f->Handle())) next = f;
        }
      }
      if (next) SetActiveWindow(next->Handle());
    }
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (formState_.Contains(fsModal)) {
    // A modal form just sets the result; the loop in ShowModal then asks CloseQuery through
    // CloseModal, so it is not asked twice.
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
  DoClose(action);
  if (action == caNone) return;
  // Once OnClose has let it go, closing the main form ends the application, whichever action was
  // chosen.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
  }
}

void TCustomForm::Release() {
  auto& list = ReleasedForms();
  // A second Release must not queue the form again, or it would be deleted twice.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  if (Visible()) Hide();
  // Wakes the loop so the form goes soon.
  if (HandleAllocated()) PostMessage(Handle(), WM_NULL, 0, 0);
}

bool TCustomForm::CloseModal() {
  // A refused CloseQuery counts as caNone. Then modalResult_ goes back to mrNone so the loop in
  // ShowModal runs on.
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone) {
    modalResult_ = mrNone;
    return false;
  }
  return true;
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  SetCaptureControl(nullptr);
  HWND previousActive = GetActiveWindow();
  // Other forms take no input while this one is up.
  std::vector<HWND> disabled;
  if (Screen) {
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
      TCustomForm* f = Screen->CustomForms(i);
      // Only forms enabled now are noted, which makes nesting work: if A opens B and B opens C, A
      // is already disabled when C starts, so C's end re-enables B and leaves A for B's end.
      if (f == this || !f->HandleAllocated() || !IsWindowEnabled(f->Handle())) continue;
      EnableWindow(f->Handle(), FALSE);
      disabled.push_back(f->Handle());
    }
  }
  formState_ << fsModal;
  modalResult_ = mrNone;
  if (Application) ++Application->modalLevel_;
  // The desktop keeps a modal form above the window it was opened from.
  HandleNeeded();
  const WindowKind kind = GetWindowKind(Handle());
  SetWindowKind(Handle(), WindowKind::Dialog);
  // Other forms are enabled before this one hides, because the search in VisibleChanging for the
  // next form to activate skips disabled windows. A noted handle may have died meanwhile, hence
  // IsWindow.
  auto restore = [&] {
    if (Application) --Application->modalLevel_;
    formState_ >> fsModal;
    if (HandleAllocated()) SetWindowKind(Handle(), kind);
    for (HWND h : disabled)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    if (Visible()) Hide();
    if (previousActive && IsWindow(previousActive) && IsWindowVisible(previousActive))
      SetActiveWindow(previousActive);
  };
  try {
    Show();
    while (true) {
      bool forced = false;
      if (Application && Application->Terminated()) {
        modalResult_ = mrCancel;
        forced = true;
      } else if (modalResult_ == mrNone && Application) {
        if (!Application->ProcessMessage()) {
          const bool idleDone = Application->Idle();
          MSG msg;
          // Idle may have set a result or posted messages, so both are looked at again before the
          // loop sleeps in WaitMessage.
          if (idleDone && modalResult_ == mrNone && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            if (Application->NothingCanHappen()) {
              // Nobody is left to answer: the safe answer, as a headless message box gives.
              modalResult_ = mrCancel;
              forced = true;
            } else {
              WaitMessage();
            }
          }
        }
      }
      if (modalResult_ != mrNone && (CloseModal() || forced)) {
        // On a forced end CloseModal still runs the handlers, but a refusal, which sets mrNone, is
        // overruled with mrCancel. The caller thus does not get mrNone.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        break;
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  // Kept before restore, since hiding the form runs OnHide, which could change modalResult_.
  TModalResult result = modalResult_;
  restore();
  return result;
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC dc) {
  canvas_->FreeHandle();
  // The canvas borrows dc for this paint and gives it up on both ways out, so later drawing does
  // not use a dead handle.
  canvas_->SetHandle(dc);
  canvas_->Font()->Assign(Font());
  canvas_->Brush()->SetColor(Color());
  try {
    Paint();
  } catch (...) {
    canvas_->SetHandle(0);
    throw;
  }
  canvas_->SetHandle(0);
}

void TCustomForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_VISIBLECHANGED:
      VisibleChanging(m.WParam != 0);
      return;
    case WM_ACTIVATE:
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        active_ = true;
        formState_ << fsActivated;
        if (Screen) Screen->SetActiveForm(this);
        Activate();
        // Comes after Activate, so a control chosen in OnActivate gets the focus.
        if (Visible()) SetWindowFocus();
      } else {
        active_ = false;
        Deactivate();
      }
      return;
    case WM_CLOSE:
      Close();
      return;
    case WM_SYSCOMMAND:
      if ((m.WParam & 0xFFF0) == SC_CLOSE) {
        Close();
        return;
      }
      if ((m.WParam & 0xFFF0) == SC_KEYMENU && MenuLink().KeyMenu && MenuLink().KeyMenu(this, char32_t(m.LParam)))
        return;
      break;
    case CM_RELEASE:
      Release();
      return;
    case WM_GETMINMAXINFO:
      // The sizes a user may drag the form to on the desktop.
      if (auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam)) {
        const TSizeConstraints* c = Constraints();
        // A limit of 0 means none and leaves the system's default in place.
        if (c->MinWidth() > 0) info->ptMinTrackSize.x = c->MinWidth();
        if (c->MinHeight() > 0) info->ptMinTrackSize.y = c->MinHeight();
        if (c->MaxWidth() > 0) info->ptMaxTrackSize.x = c->MaxWidth();
        if (c->MaxHeight() > 0) info->ptMaxTrackSize.y = c->MaxHeight();
      }
      return;
    case CM_DIALOGKEY:
      // GetKeyState is negative while a key is down: Tab with Ctrl or Alt goes on to the base
      // class, and Shift turns the direction round.
      if (m.WParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
        m.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TScrollingWinControl::Dispatch(m);
}

VCL_DEFINE_CLASS(TForm)

void TForm::RegisterProperties(TPropertyRegistrar<TForm>& r) {
  r.Enumeration("Align", &TForm::Align, &TForm::SetAlign,
                {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"})
      .SetDefault(alNone);
  r.Set("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons)
      .SetDefault(int64_t(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.ToInt()));
  r.Enumeration("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle,
                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"})
      .SetDefault(bsSizeable);
  r.String("Caption", &TForm::Caption, &TForm::SetCaption);
  r.Integer("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
  r.Integer("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
  r.Integer("Color", &TForm::Color, &TForm::SetColor).SetDefault(clBtnFace);
  r.Object("Font", &TForm::Font, &TForm::SetFont);
  r.Enumeration("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle,
                {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"})
      .SetDefault(fsNormal);
  r.Boolean("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview).SetDefault(false);
  r.Enumeration("Position", &TForm::Position, &TForm::SetPosition,
                {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                 "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"})
      .SetDefault(poDesigned);
  r.Boolean("ShowHint", &TForm::ShowHint, &TForm::SetShowHint).SetDefault(false);
  r.Boolean("Visible", &TForm::Visible, &TForm::SetVisible).SetDefault(false);
  r.Enumeration("WindowState", &TForm::WindowState, &TForm::SetWindowState,
                {"wsNormal", "wsMinimized", "wsMaximized"})
      .SetDefault(wsNormal);
  // Events are registered by name alone; the handlers themselves are not passed here.
  for (const char* e : {"OnActivate", "OnClick", "OnClose", "OnCloseQuery", "OnCreate", "OnDblClick", "OnDeactivate",
                        "OnDestroy", "OnHide", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
                        "OnMouseUp", "OnPaint", "OnResize", "OnShow"})
    r.Event(e);
}
