// The application object: the forms it made, the message loop, idle time,
// exceptions that escape event handlers, hints, and message boxes through the
// UI service. TApplicationEvents lets a component hear the application's events.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/Messages.h"

class TCustomForm;
class TForm;
class TApplicationEvents;
class THintWindow;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
// E is the text of what was thrown (the Exception's Message when it was one).
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;

class TApplication : public TComponent {
  VCL_DECLARE_CLASS(TApplication, TComponent)

public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  void Initialize() {}
  // Makes a form owned by the application; the first one becomes MainForm.
  template <class T>
  void CreateForm(T*& reference) {
    auto* form = new T(this);
    reference = form;
    FormCreated(form);
  }
  // Shows the main form and runs the loop until Terminate or the main form
  // closes. Without a display it returns once nothing more can happen.
  void Run();
  // Handles every message waiting, then returns.
  void ProcessMessages();
  // Handles one message, or idles when none waits.
  void HandleMessage();
  // Ends Run (and any modal loop).
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Back to a fresh state between tests: not terminated, no main form.
  void ResetForTests();

  // The forms the application made (and still has).
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool v) { showMainForm_ = v; }

  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& t) { title_ = t; }
  // The program's own absolute path.
  AnsiString ExeName() const;
  // A hidden top-level window that owns dialogs.
  HWND Handle();
  bool Active() const;

  // An exception escaped an event handler: OnException (or the
  // TApplicationEvents ones) hear it, else its text is shown in a box.
  void HandleException(TObject* sender);
  void HandleException(TObject* sender, std::exception_ptr error);
  void ShowException(const Exception& e);
  // A message box through the UI service, captioned with Title when caption is empty.
  int MessageBox(const AnsiString& text, const AnsiString& caption = AnsiString(), uint32_t flags = 0);

  // Hints.
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor c) { hintColor_ = c; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int ms) { hintPause_ = ms; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int ms) { hintShortPause_ = ms; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int ms) { hintHidePause_ = ms; }
  // A control's Hint (the part before any "|") shows in the hint window once
  // the pointer has rested on the control for HintPause, when ShowHint is on
  // for the control and the application. Leaving the control, a click, the
  // wheel or a key hides it. The controls report those through HintMouseMessage.
  void HintMouseMessage(TControl* control, const TMessage& message);
  // Hides the hint and forgets the control waiting for one.
  void CancelHint();
  // Shows the waiting control's hint below the pointer at cursorPos (screen);
  // the pause's timer calls it.
  void ActivateHint(TPoint cursorPos);
  // The window hints show in: made for the first hint, then kept and hidden
  // between hints, never destroyed while the program runs.
  THintWindow* HintWindow() const { return hintWindow_.get(); }

  // Runs the idle handlers once; true when they are done (no more idle calls wanted).
  bool Idle();
  // Modal loops nest; the innermost form is on top.
  int ModalLevel() const { return modalLevel_; }

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnHint;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TMessageEvent OnMessage;

  // For TApplicationEvents.
  void AddEvents(TApplicationEvents* events);
  void RemoveEvents(TApplicationEvents* events);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TCustomForm;
  void FormCreated(TForm* form);
  // Takes one message from the queue and handles it; false when none waited.
  bool ProcessMessage();
  // Nothing is queued and nothing can arrive (no display, no timers).
  bool NothingCanHappen() const;

  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  bool showMainForm_ = true;
  AnsiString title_;
  HWND handle_ = 0;
  AnsiString hint_;
  bool showHint_ = true;
  TColor hintColor_ = clInfoBk;
  int hintPause_ = 500;
  int hintShortPause_ = 50;
  int hintHidePause_ = 2500;
  std::unique_ptr<THintWindow> hintWindow_;
  TControl* hintControl_ = nullptr;  // the control whose hint waits or shows
  uintptr_t hintTimer_ = 0;          // the pause's timer, 0 when none runs
  int modalLevel_ = 0;
  bool handlingException_ = false;
  std::vector<TApplicationEvents*> events_;
};

// The application; it lives for the whole run.
extern TApplication* Application;

// Hears the application's events; several may exist, each gets them all.
class TApplicationEvents : public TComponent {
  VCL_DECLARE_CLASS(TApplicationEvents, TComponent)

public:
  explicit TApplicationEvents(TComponent* owner);
  ~TApplicationEvents() override;

  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TMessageEvent OnMessage;
  TNotifyEvent OnHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
};
