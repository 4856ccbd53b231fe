// Forms: top-level windowed controls with a frame, a caption, an active
// control and the modal loop. The application object and the screen are in
// Application.h and Screen.h, included here as the VCL's Forms unit has them.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

class TMainMenu;  // Menus.h

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;

class TScrollingWinControl;

// One scroll bar of a scrolling container: Position is how far the contents
// are scrolled, Range how far they reach. The window's own bar shows while
// Range exceeds the client size.
class TControlScrollBar : public TPersistent {
  VCL_DECLARE_CLASS(TControlScrollBar, TPersistent)

public:
  TControlScrollBar(TScrollingWinControl* control, bool horizontal) : control_(control), horizontal_(horizontal) {}
  bool Horizontal() const { return horizontal_; }
  // Kept within 0 .. Range - client size; the children move along.
  int Position() const { return position_; }
  void SetPosition(int v);
  int Range() const { return range_; }
  void SetRange(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v > 0 ? v : 1; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  int Margin() const { return margin_; }
  void SetMargin(int v) { margin_ = v > 0 ? v : 0; }
  bool Tracking() const { return tracking_; }
  void SetTracking(bool v) { tracking_ = v; }
  // The bar is shown: visible and with more to scroll than fits.
  bool IsScrollBarVisible() const;
  int MaxPosition() const;
  void Assign(TPersistent* source) override;

private:
  friend class TScrollingWinControl;
  int ClientSize() const;
  TScrollingWinControl* control_;
  bool horizontal_;
  int position_ = 0;
  int range_ = 0;
  int increment_ = 8;
  bool visible_ = true;
  int margin_ = 0;
  bool tracking_ = false;
};

// A windowed container whose contents scroll (forms and scroll boxes).
class TScrollingWinControl : public TWinControl {
  VCL_DECLARE_CLASS(TScrollingWinControl, TWinControl)

public:
  explicit TScrollingWinControl(TComponent* owner);
  ~TScrollingWinControl() override;

  TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
  TControlScrollBar* VertScrollBar() const { return vert_.get(); }
  void SetHorzScrollBar(TControlScrollBar* v) { horz_->Assign(v); }
  void SetVertScrollBar(TControlScrollBar* v) { vert_->Assign(v); }
  // With AutoScroll the ranges follow the children's extent.
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool v);
  // Moves every child by dx, dy (the contents scroll).
  void ScrollBy(int dx, int dy);
  // Scrolls so that the control is in view.
  void ScrollInView(TControl* control);
  // Brings the window's scroll bars in line with the ranges and positions.
  void UpdateScrollBars();

  void Dispatch(TMessage& message) override;

protected:
  void AdjustClientRect(TRect& rect) const override;
  void AlignControls(TControl* control) override;
  void CreateWnd() override;

private:
  friend class TControlScrollBar;
  void CalcAutoRange();
  void ScrollMessage(TControlScrollBar& bar, WPARAM wParam);

  std::unique_ptr<TControlScrollBar> horz_;
  std::unique_ptr<TControlScrollBar> vert_;
  bool autoScroll_ = false;
  int updatingBars_ = 0;
};

// A bordered scrolling container.
class TScrollBox : public TScrollingWinControl {
  VCL_DECLARE_CLASS(TScrollBox, TScrollingWinControl)

public:
  explicit TScrollBox(TComponent* owner);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);

protected:
  void CreateParams(TCreateParams& params) override;

private:
  TBorderStyle borderStyle_ = bsSingle;
};

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TScrollingWinControl {
  VCL_DECLARE_CLASS(TCustomForm, TScrollingWinControl)

public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  TCanvas* Canvas() const { return canvas_.get(); }

  // Show makes the form visible and active; Hide hides it. Close asks
  // OnCloseQuery, then OnClose decides: hide (default), free (later, as
  // Release), minimize or nothing. A modal form only gets ModalResult
  // mrCancel; closing the main form ends the application.
  void Show();
  void Hide() { SetVisible(false); }
  void Close();
  virtual bool CloseQuery();
  // Shows the form modal: other forms take no input until ModalResult turns
  // non-zero (a button with a ModalResult, code, or Close). Without a display
  // a form left with nothing to do (no queued message, no timer, no idle
  // handler that changes anything) answers mrCancel.
  // Throws EInvalidOperation for a visible or disabled form.
  virtual TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  // Frees the form once the messages being handled are done.
  void Release();

  TWinControl* ActiveControl() const { return activeControl_; }
  // Throws EInvalidOperation for a control that is not on the form or cannot take the focus.
  void SetActiveControl(TWinControl* control);
  // The focus went to control (or is to go there when the form is shown).
  void FocusControl(TWinControl* control);
  bool Active() const { return active_; }
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle s);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle s);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState s);
  TFormState FormState() const { return formState_; }
  // Menus.h attaches the bar; the form drops it when the menu is freed.
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  int PixelsPerInch() const { return 96; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool v) { scaled_ = v; }

  // Puts the form over the screen's or the main form's centre.
  void CenterOn(const TRect& area);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void Dispatch(TMessage& message) override;

  // Told by the controls: one of them got the focus, one left the form.
  void ControlFocused(TWinControl* control);
  void ControlRemoved(TWinControl* control);

  // Runs OnCreate; called by whoever made the form once it is built
  // (TApplication::CreateForm does it).
  virtual void DoCreate();
  // Runs OnDestroy once. The form's destructor calls it; a derived form whose
  // OnDestroy handler uses its own members calls it first from its destructor.
  void DoDestroy();

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void PaintWindow(HDC dc) override;
  virtual void Paint();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  void Notification(TComponent* component, TOperation operation) override;

private:
  void VisibleChanging(bool visible);
  void PlaceOnFirstShow();
  void SetWindowFocus();
  bool CloseModal();

  std::unique_ptr<TControlCanvas> canvas_;
  TModalResult modalResult_ = mrNone;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  bool active_ = false;
  bool keyPreview_ = false;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  TFormState formState_;
  TMainMenu* menu_ = nullptr;
  bool scaled_ = true;
  bool placed_ = false;
  bool createdCalled_ = false;
  bool destroyCalled_ = false;
};

// The application's forms derive from TForm; "is a form" means IsA<TForm>.
class TForm : public TCustomForm {
  VCL_DECLARE_CLASS(TForm, TCustomForm)

public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Main menus (Menus.h) reach their form through this.
struct TMainMenuLink {
  TComponent* (*AsComponent)(TMainMenu* menu) = nullptr;
  TMainMenu* (*FromComponent)(TComponent* component) = nullptr;
  // The form's menu changed (attached, replaced or removed).
  void (*MenuChanged)(TCustomForm* form) = nullptr;
  // Alt, F10 (letter 0) or Alt+letter reached the form: its menu's keyboard
  // road; true when the menu took the key.
  bool (*KeyMenu)(TCustomForm* form, char32_t letter) = nullptr;
};
void SetMainMenuLink(const TMainMenuLink& link);
// Frees the forms given up with Release (the message loop calls it).
void FreeReleasedForms();
const TMainMenuLink& GetMainMenuLink();

#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
