// Controls: TControl (a rectangle on a parent, with state and input events),
// TWinControl (a control with a window of the window system, made when first
// needed, holding child controls), TCustomControl (a windowed control that
// paints itself on a canvas) and TGraphicControl (a windowless control that
// paints on its parent's pixels and gets its input through the parent).
//
// Every message a control gets runs WindowProc (by default WndProc), which
// calls Dispatch; Dispatch turns the messages it knows into the virtual
// handlers (MouseDown, KeyDown, Paint...) and their events, and gives the
// rest to DefaultHandler. A derived control overrides Dispatch (handling its
// own messages and passing the rest to inherited::Dispatch), or replaces
// WindowProc to subclass a control from outside.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ControlsMessages.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Input.h"  // the virtual keys of key events
#include "platform/win32/Win32Types.h"
#include "platform/win32/Window.h"

class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;  // Menus.h

class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

// Align keeps these ordinals: stored settings hold them.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

// Forms use all of them; a control's BorderStyle only bsNone and bsSingle.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;  // IDOK
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

// Cursors: negative numbers are the standard shapes, positive ones the
// program's own (Screen->Cursors).
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum TControlStyleFlag {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,  // paints all its area: no background erase
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents
};
using TControlStyle = TSet<TControlStyleFlag>;

enum TControlStateFlag { csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
                         csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking };
using TControlState = TSet<TControlStateFlag>;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };

// Key characters are Unicode code points (WM_CHAR); 0 swallows the key.
using TKeyChar = char32_t;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, TKeyChar& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TWndMethod = std::function<void(TMessage& Message)>;

// Size limits; 0 means none.
class TSizeConstraints : public TPersistent {
  VCL_DECLARE_CLASS(TSizeConstraints, TPersistent)

public:
  explicit TSizeConstraints(TControl* control) : control_(control) {}
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const { return maxHeight_; }
  void SetMinWidth(int v);
  void SetMinHeight(int v);
  void SetMaxWidth(int v);
  void SetMaxHeight(int v);
  void Assign(TPersistent* source) override;
  // The size brought inside the limits.
  void Apply(int& width, int& height) const;

private:
  void Changed();
  TControl* control_;
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

// A canvas on a control's pixels: a windowed control's client area, or a
// graphic control's rectangle on its parent. Outside painting it takes a
// context of its own when first drawn on and keeps it until FreeHandle.
class TControlCanvas : public TCanvas {
  VCL_DECLARE_CLASS(TControlCanvas, TCanvas)

public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return control_; }
  void SetControl(TControl* control);
  // Gives back a context the canvas took itself.
  void FreeHandle();

protected:
  void CreateHandle() override;

private:
  TControl* control_ = nullptr;
  HDC ownDC_ = 0;
  HWND ownWindow_ = 0;
};

class TControl : public TComponent {
  VCL_DECLARE_CLASS(TControl, TComponent)

public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // ---- geometry, in the parent's client coordinates (a form's on the screen) ----
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Negative sizes become 0; Constraints apply.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // From this control's client coordinates to its parent's.
  TPoint ClientToParent(TPoint p, TWinControl* parent = nullptr) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* c) { constraints_->Assign(c); }
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool v);

  // ---- tree and state ----
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent up to a top-level window too.
  bool IsControlVisible() const;
  // True while the control and all its parents are visible and the top one shows.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  const AnsiString& Caption() const { return text_; }
  void SetCaption(const AnsiString& v) { SetText(v); }
  // Caption and Text are one value; a change sends CM_TEXTCHANGED.
  virtual AnsiString Text() const { return text_; }
  virtual void SetText(const AnsiString& v);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* f) { font_->Assign(f); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor c) { dragCursor_ = c; }
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode m) { dragMode_ = m; }
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind k) { dragKind_ = k; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v) { helpContext_ = v; }
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode m) { biDiMode_ = m; }
  // Menus.h links the menu; the control drops it when the menu is freed.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  virtual void SetPopupMenu(TPopupMenu* menu);

  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle s) { controlStyle_ = s; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState s) { controlState_ = s; }

  // ---- painting ----
  virtual void Invalidate();
  // Paints what is invalid now.
  virtual void Update();
  void Repaint() { Invalidate(); Update(); }
  virtual void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // ---- messages ----
  TWndMethod WindowProc;
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual void WndProc(TMessage& message);
  virtual void Dispatch(TMessage& message);
  virtual void DefaultHandler(TMessage& message);
  // The mouse is held for this control (windowless ones through the parent).
  bool MouseCapture() const;
  void SetMouseCapture(bool v);

  // ---- events ----
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;
  TContextPopupEvent OnContextPopup;

  // Simulated input for code (and tests) that acts as the user would.
  virtual void Click();
  virtual void DblClick();

  // The form the control lies on (nullptr without one).
  TCustomForm* ParentForm() const;

protected:
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // Handled stops the wheel from going on to the parent.
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
  virtual void Resize();
  // Called when a size change is asked; the base applies the constraints.
  virtual void ConstrainedResize(int& width, int& height);
  virtual void AdjustSize() {}
  virtual void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The bounds changed (the window, if any, is already moved).
  virtual void BoundsChanged() {}

  // Sends a message to every child (windowed containers override).
  virtual void NotifyControls(UINT msg) { (void)msg; }

  void FontChanged();
  // Repaints the control's rectangle on its parent (windowless controls).
  // Where the control leaves the rectangle (moved, shrunk, hidden, removed)
  // the parent's background is painted there again, opaque control or not.
  void InvalidateOnParent(bool leaving = false);
  friend class TWinControl;
  friend class TControlCanvas;
  friend class TSizeConstraints;

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState controlState_;
  TColor color_ = clWindow;

private:
  void HandleMouseButton(TMessage& m, TMouseButton button, bool down, bool dbl);
  void HandleMouseLeave(TMessage& m);

  TWinControl* parent_ = nullptr;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  std::unique_ptr<TSizeConstraints> constraints_;
  bool autoSize_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  AnsiString text_;
  bool parentColor_ = false;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool updatingFromParent_ = false;
  AnsiString hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  TCursor dragCursor_ = crDrag;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  int helpContext_ = 0;
  TBiDiMode biDiMode_ = bdLeftToRight;
  TPopupMenu* popupMenu_ = nullptr;
  bool mouseInside_ = false;
};

// What a windowed control asks the window system for.
struct TCreateParams {
  AnsiString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  AnsiString WinClassName;  // the VCL class name unless a control sets another
  UINT WindowClassStyle = CS_DBLCLKS;
};

class TWinControl : public TControl {
  VCL_DECLARE_CLASS(TWinControl, TControl)

public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The window, made with the parents' windows when first asked for.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  void HandleNeeded() { (void)Handle(); }
  // Destroys the window and remakes it with the current parameters.
  void RecreateWnd();
  // For a control without a Parent: the window its window lies in.
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND window);

  int ControlCount() const { return int(controls_.size()); }
  // Throws EListError outside 0..ControlCount()-1.
  TControl* Controls(int index) const;
  // Adds or removes a child (SetParent calls these).
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;
  // The visible, enabled child (windowed ones only with allowWinControls)
  // under a client point; nullptr when none.
  TControl* ControlAtPos(TPoint pos, bool allowDisabled = false, bool allowWinControls = false) const;

  // ---- focus and tab order ----
  bool Focused() const;
  virtual bool CanFocus() const;
  // Throws EInvalidOperation when the control cannot take the focus. On a
  // hidden form it only becomes the form's ActiveControl.
  virtual void SetFocus();
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // Windowed descendants in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The next (or previous) focusable control after current among this
  // control's descendants, wrapping round; nullptr when none.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

  // ---- layout ----
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  void Realign() { AlignControls(nullptr); }
  // The area aligned children share; a bordered control makes it smaller.
  virtual void AdjustClientRect(TRect& rect) const { (void)rect; }
  TRect ClientRect() const override;
  void SetBounds(int left, int top, int width, int height) override;
  bool Showing() const override;

  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }  // drawing goes to memory anyway
  bool ParentCtl3D() const { return true; }

  void Invalidate() override;
  void Update() override;
  // Paints the windowless children onto a context of this control's client area.
  void PaintControls(HDC dc, TControl* first = nullptr);

  void SetEnabled(bool v) override;
  void SetText(const AnsiString& v) override;

  // ---- events ----
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseWheelEvent OnMouseWheel;

  // Mouse messages over a windowless child go to that child first.
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

protected:
  virtual void CreateParams(TCreateParams& params);
  // Makes the window (CreateWnd), then the children's windows.
  virtual void CreateHandle();
  virtual void CreateWnd();
  // Called once the window exists.
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyHandle();
  virtual void DestroyWnd();
  // Paints the window's own client area (the windowless children follow).
  virtual void PaintWindow(HDC dc) { (void)dc; }
  // Fills the background with Color; Result 1.
  virtual void EraseBackground(HDC dc);
  virtual void AlignControls(TControl* control);
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(TKeyChar& key);
  virtual void DoEnter();
  virtual void DoExit();
  void NotifyControls(UINT msg) override;
  void BoundsChanged() override;
  void Loaded() override;

  // True when the key went to a form's KeyPreview handler or an own handler that cleared it.
  bool DoKeyDown(WORD& key, TShiftState shift);
  bool DoKeyUp(WORD& key, TShiftState shift);
  bool DoKeyPress(TKeyChar& key);
  // Tab, arrows, Return and Escape: CM_CHILDKEY to the parents, then
  // CM_DIALOGKEY to the form unless the control wants the key. True when used.
  bool DoDialogKey(WORD key, LPARAM keyData);

  void UpdateShowing();

  friend class TControl;
  friend class TCustomForm;
  friend class TControlCanvas;

private:
  static LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void MainWndProc(TMessage& message);
  void PaintHandler(TMessage& m);
  bool RouteMouseToChild(TMessage& m);
  void TrackHoverChild(TControl* target, const TMessage& m);
  void UpdateBoundsFromWindow();
  void AnchorChildren(TSize oldClient, TSize newClient);

  HWND handle_ = 0;
  HWND parentWindow_ = 0;
  std::vector<TControl*> controls_;  // not owned; paint and hit order, bottom first
  std::vector<TWinControl*> tabList_;
  bool tabStop_ = false;
  bool doubleBuffered_ = false;
  int alignDisabled_ = 0;
  int aligning_ = 0;
  bool movingWindow_ = false;
  TSize lastClientSize_;
  TControl* hoverChild_ = nullptr;
};

class TCustomControl : public TWinControl {
  VCL_DECLARE_CLASS(TCustomControl, TWinControl)

public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }

protected:
  // Draws the control on Canvas (clipped to what needs painting).
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

private:
  std::unique_ptr<TControlCanvas> canvas_;
};

class TGraphicControl : public TControl {
  VCL_DECLARE_CLASS(TGraphicControl, TControl)

public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }
  void Dispatch(TMessage& message) override;

protected:
  // Draws the control on Canvas, origin at the control's top-left.
  virtual void Paint() {}

private:
  std::unique_ptr<TControlCanvas> canvas_;
};

// The control that holds the mouse for windowless controls (nullptr when none).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// The windowed control behind a window of ours; nullptr for other windows.
TWinControl* FindControl(HWND hwnd);
// The form a control lies on; nullptr without one.
TCustomForm* GetParentForm(const TControl* control);
// Whether key is the character a caption underlines (the one after a single
// "&"), compared case-blind.
bool IsAccel(TKeyChar key, const AnsiString& caption);
// CM_DIALOGCHAR for a character typed on control to its form; true when a
// control of the form took it.
bool DialogChar(TWinControl* control, TKeyChar key, LPARAM keyData);

// Menus.h installs these so controls link to popup menus without including it.
struct TPopupMenuLink {
  TComponent* (*AsComponent)(TPopupMenu* menu) = nullptr;
  TPopupMenu* (*FromComponent)(TComponent* component) = nullptr;  // nullptr when it is no popup menu
  // Shows the menu for control at a screen point.
  void (*Popup)(TPopupMenu* menu, TControl* control, int screenX, int screenY) = nullptr;
};
void SetPopupMenuLink(const TPopupMenuLink& link);
const TPopupMenuLink& GetPopupMenuLink();
