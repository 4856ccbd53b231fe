/*
 * Runs the program's main loop and what hangs on it. Run takes messages off the queue one at a
 * time, offers each to OnMessage and the registered listeners, and dispatches what nobody handled;
 * with the queue empty it runs the idle handlers, and only then waits. Hints share one timer, one
 * control and one window: a mouse enter starts the pause, the timer shows the text, and CancelHint
 * undoes either stage. Exceptions passed to HandleException go to the handlers, or to a message
 * box when there are none.
 */
#include "platform/vcl/Application.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ui/UiService.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win32/Input.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowDriver.h"

// Made once and never freed: forms the application still owns at exit would
// otherwise be torn down after the window system.
TApplication* Application = new TApplication(nullptr);

namespace {

// The hint's own text: what comes before a "|" (the rest is for a status line).
AnsiString ShortHint(const AnsiString& hint) {
  // Pos counts from 1 and gives 0 when nothing is found: "Save|Saves the file" has its bar at 5,
  // so SubString(1, 4) gives "Save". A hint that starts with the bar comes out empty and counts as
  // no hint.
  const int bar = hint.Pos("|");
  return bar > 0 ? hint.SubString(1, bar - 1) : hint;
}

// Reads the pointer when the pause ends, not when it began, so the hint appears where the pointer
// is now.
LRESULT HintPauseEnded(HWND, UINT, UINT_PTR, DWORD) {
  POINT pt{0, 0};
  GetCursorPos(&pt);
  if (Application) Application->ActivateHint(TPoint(pt.x, pt.y));
  return 0;
}

}  // namespace

VCL_DEFINE_CLASS_NO_PROPERTIES(TApplication)

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  // The title is the file name up to its first dot: "/opt/app/editor.bin" gives "editor". A
  // leading dot is at position 1 and is kept.
  AnsiString exe = ExeName();
  const char* base = std::strrchr(exe.c_str(), '/');
  title_ = base ? base + 1 : exe.c_str();
  int dot = title_.Pos(".");
  if (dot > 1) title_ = title_.SubString(1, dot - 1);
}

TApplication::~TApplication() {
  // Done here rather than left to the base destructor, where Notification would no longer reach
  // this class's override.
  DestroyComponents();
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

AnsiString TApplication::ExeName() const {
  char buffer[PATH_MAX];
  // readlink does not terminate what it writes, so the length it returns is passed on with the
  // buffer.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return AnsiString();
  return AnsiString(buffer, int(n));
}

HWND TApplication::Handle() {
  // Made on first use, and again if the window has been destroyed since; the window class is
  // registered only once.
  if (!handle_ || !IsWindow(handle_)) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "TApplication";
      RegisterClassA(&wc);
      registered = true;
    }
    handle_ = CreateWindowExA(0, "TApplication", title_.c_str(), WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  }
  return handle_;
}

bool TApplication::Active() const {
  HWND active = GetActiveWindow();
  return active && FindControl(active);
}

void TApplication::FormCreated(TForm* form) {
  // Set before DoCreate, so code run during the first form's creation already finds it as
  // MainForm.
  if (!mainForm_) mainForm_ = form;
  form->DoCreate();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
  if (operation == opRemove && component == hintControl_) {
    // Cleared before CancelHint, so that CancelHint does not call into a control that is being
    // removed; the timer and window are still dealt with.
    hintControl_ = nullptr;
    CancelHint();
  }
}

void TApplication::AddEvents(TApplicationEvents* events) { events_.push_back(events); }

void TApplication::RemoveEvents(TApplicationEvents* events) {
  events_.erase(std::remove(events_.begin(), events_.end(), events), events_.end());
}

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return false;
  // WM_QUIT is not offered to handlers or dispatched. It still counts as a message taken, and the
  // callers' loops then see terminated_.
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  bool handled = false;
  if (OnMessage) OnMessage(msg, handled);
  // Walks a copy, since a handler may add or remove listeners and so change events_. The first one
  // to set handled ends the round.
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_))
    if (!handled && e->OnMessage) e->OnMessage(msg, handled);
  if (!handled) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  FreeReleasedForms();
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

bool TApplication::Idle() {
  FreeReleasedForms();
  // All handlers share this one flag, so the last to write it decides. An exception skips the
  // remaining handlers but keeps the value reached so far.
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_))
      if (e->OnIdle) e->OnIdle(e, done);
  } catch (...) {
    HandleException(this, std::current_exception());
  }
  return done;
}

bool TApplication::NothingCanHappen() const {
  return !GetWindowDriver().HasNativeInput() && ActiveTimerCount() == 0;
}

void TApplication::HandleMessage() {
  if (ProcessMessage()) return;
  if (!Idle()) return;
  MSG msg;
  // The queue is looked at again because the idle handlers may have posted something; waiting
  // without a possible source of messages would never end.
  if (!terminated_ && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && !NothingCanHappen()) WaitMessage();
}

void TApplication::Run() {
  if (mainForm_ && showMainForm_) mainForm_->Show();
  while (!terminated_) {
    if (ProcessMessage()) continue;
    // Done false: the idle handlers want another turn before any wait.
    if (!Idle()) continue;
    MSG msg;
    if (terminated_ || PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) continue;
    // Headless and nothing scheduled: nothing more can ever arrive.
    if (NothingCanHappen()) break;
    WaitMessage();
  }
  // Also set when the loop ends by the break, so Terminated() is true however Run finishes.
  terminated_ = true;
}

void TApplication::Terminate() { terminated_ = true; }

// Listeners, the title, the hint settings and the hint window are left as they are.
void TApplication::ResetForTests() {
  CancelHint();
  terminated_ = false;
  mainForm_ = nullptr;
  hint_ = AnsiString();
  OnIdle = nullptr;
  OnException = nullptr;
  OnMessage = nullptr;
  OnHint = nullptr;
}

// Meant for use inside a catch block; elsewhere there is no current exception and nothing happens.
void TApplication::HandleException(TObject* sender) { HandleException(sender, std::current_exception()); }

void TApplication::HandleException(TObject* sender, std::exception_ptr error) {
  if (!error) return;
  // Handlers get a plain Exception whatever was thrown: a derived one is cut down to its base
  // part, anything else is turned into text.
  Exception e("");
  try {
    std::rethrow_exception(error);
  } catch (const Exception& thrown) {
    e = thrown;
  } catch (...) {
    e = Exception(ExceptionMessage(std::current_exception()));
  }
  // A handler that throws again is not asked a second time.
  if (handlingException_) return ShowException(e);
  handlingException_ = true;
  try {
    bool heard = false;
    if (OnException) {
      OnException(sender, e);
      heard = true;
    }
    // Unlike messages, an exception goes to every listener that has a handler; the box appears
    // only when nobody heard it.
    for (TApplicationEvents* events : std::vector<TApplicationEvents*>(events_)) {
      if (events->OnException) {
        events->OnException(sender, e);
        heard = true;
      }
    }
    if (!heard) ShowException(e);
  } catch (...) {
    // The box then shows the handler's own error, not the one it was given.
    handlingException_ = false;
    ShowException(Exception(ExceptionMessage(std::current_exception())));
    return;
  }
  handlingException_ = false;
}

void TApplication::ShowException(const Exception& e) {
  // Indexing is 1-based, so Length() names the last character. "Disk full" gains a stop, while
  // "Done!" does not, as '!' sorts below '.'. The unsigned cast makes bytes from 0x80 up compare
  // as high values.
  AnsiString text = e.Message;
  // A sentence ends with a full stop, unless it already ends in punctuation.
  if (!text.IsEmpty() && static_cast<unsigned char>(text[text.Length()]) > '.') text += ".";
  GetUiService().MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) {
  return GetUiService().MessageBox(text, caption.IsEmpty() ? title_ : caption, flags);
}

void TApplication::SetHint(const AnsiString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (OnHint) OnHint(this);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_))
    if (e->OnHint) e->OnHint(e);
}

void TApplication::HintMouseMessage(TControl* control, const TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER: {
      const bool hinted = control->ShowHint() && !ShortHint(control->Hint()).IsEmpty();
      // Entering the same control again neither restarts the pause nor hides a hint already
      // showing.
      if (hinted && control == hintControl_) return;
      CancelHint();
      if (!hinted || !showHint_) return;
      hintControl_ = control;
      // If the control goes away during the pause, Notification then clears the pointer.
      control->FreeNotification(this);
      // A negative pause becomes 0; converted to UINT, -1 would mean a wait of weeks.
      hintTimer_ = SetTimer(0, 0, UINT(std::max(hintPause_, 0)), &HintPauseEnded);
      return;
    }
    case CM_MOUSELEAVE:
      if (control == hintControl_) CancelHint();
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      CancelHint();
      return;
    default:
      return;
  }
}

void TApplication::CancelHint() {
  if (hintTimer_) {
    KillTimer(0, hintTimer_);
    hintTimer_ = 0;
  }
  if (hintControl_) {
    hintControl_->RemoveFreeNotification(this);
    hintControl_ = nullptr;
  }
  // Hidden, not destroyed: a window that comes and goes with every hint
  // could still be named by the desktop's events after it went.
  if (hintWindow_ && hintWindow_->Visible()) hintWindow_->Hide();
}

void TApplication::ActivateHint(TPoint cursorPos) {
  // A timer repeats until it is killed, so this comes before the early returns.
  if (hintTimer_) {
    KillTimer(0, hintTimer_);
    hintTimer_ = 0;
  }
  TControl* control = hintControl_;
  // Checked again, as the settings may have changed during the pause.
  if (!control || !showHint_ || !control->ShowHint() || !control->IsControlVisible()) return;
  const AnsiString text = ShortHint(control->Hint());
  if (text.IsEmpty()) return;
  if (!hintWindow_) hintWindow_ = std::make_unique<THintWindow>(nullptr);
  hintWindow_->Brush()->SetColor(hintColor_);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const TRect size = hintWindow_->CalcHintRect(std::max(screenWidth, 100), text, nullptr);
  // Below the pointer's arrow; above it, or moved left, where the screen ends.
  const int below = GetSystemMetrics(SM_CYCURSOR) > 0 ? GetSystemMetrics(SM_CYCURSOR) : 20;
  // On a 1920x1080 screen with a cursor height of 32, a 200x20 hint for the pointer at (1850,
  // 1070) would reach x 2050 and y 1122, so it moves to left 1720 and top 1050.
  int left = cursorPos.x;
  int top = cursorPos.y + below;
  if (screenWidth > 0 && left + size.Width() > screenWidth) left = std::max(0, screenWidth - size.Width());
  if (screenHeight > 0 && top + size.Height() > screenHeight) top = std::max(0, cursorPos.y - size.Height());
  hintWindow_->ActivateHint(TRect(left, top, left + size.Width(), top + size.Height()), text);
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TApplicationEvents)

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  // Application is null until its own initialiser has run; a listener built before that is not
  // registered.
  if (Application) Application->AddEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (Application) Application->RemoveEvents(this);
}
