#include "platform/vcl/Application.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ui/UiService.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowDriver.h"

// Made once and never freed: forms the application still owns at exit would
// otherwise be torn down after the window system.
TApplication* Application = new TApplication(nullptr);

VCL_DEFINE_CLASS_NO_PROPERTIES(TApplication)

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  AnsiString exe = ExeName();
  const char* base = std::strrchr(exe.c_str(), '/');
  title_ = base ? base + 1 : exe.c_str();
  int dot = title_.Pos(".");
  if (dot > 1) title_ = title_.SubString(1, dot - 1);
}

TApplication::~TApplication() {
  DestroyComponents();
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

AnsiString TApplication::ExeName() const {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return AnsiString();
  return AnsiString(buffer, int(n));
}

HWND TApplication::Handle() {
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
  if (!mainForm_) mainForm_ = form;
  form->DoCreate();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
}

void TApplication::AddEvents(TApplicationEvents* events) { events_.push_back(events); }

void TApplication::RemoveEvents(TApplicationEvents* events) {
  events_.erase(std::remove(events_.begin(), events_.end(), events), events_.end());
}

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  bool handled = false;
  if (OnMessage) OnMessage(msg, handled);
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
  terminated_ = true;
}

void TApplication::Terminate() { terminated_ = true; }

void TApplication::ResetForTests() {
  terminated_ = false;
  mainForm_ = nullptr;
  hint_ = AnsiString();
  OnIdle = nullptr;
  OnException = nullptr;
  OnMessage = nullptr;
  OnHint = nullptr;
}

void TApplication::HandleException(TObject* sender) { HandleException(sender, std::current_exception()); }

void TApplication::HandleException(TObject* sender, std::exception_ptr error) {
  if (!error) return;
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
    for (TApplicationEvents* events : std::vector<TApplicationEvents*>(events_)) {
      if (events->OnException) {
        events->OnException(sender, e);
        heard = true;
      }
    }
    if (!heard) ShowException(e);
  } catch (...) {
    handlingException_ = false;
    ShowException(Exception(ExceptionMessage(std::current_exception())));
    return;
  }
  handlingException_ = false;
}

void TApplication::ShowException(const Exception& e) {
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

VCL_DEFINE_CLASS_NO_PROPERTIES(TApplicationEvents)

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  if (Application) Application->AddEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (Application) Application->RemoveEvents(this);
}
