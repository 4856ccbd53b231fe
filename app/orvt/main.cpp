// orvt: the program's entry. It makes the language tables, the application
// object and the four long-lived forms; the viewer window's constructor runs
// the main window's start-up, so a whole command-line run ends before the
// message loop begins.
#include <exception>
#include <memory>

#include "QolnLib/services/vChanFilt.h"
#include "app/shell/CommandLineArgs.h"
#include "app/shell/TfrmAbout.h"
#include "app/shell/TfrmLogV.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/TfrmProp.h"
#include "platform/vcl/Forms.h"

namespace {

// Names other programs of the family look for. Linux has no named mutex or
// broadcast window message, and nothing ever answered the broadcast, so a
// second instance simply starts like the first.
constexpr const char* kSingleInstanceMutex = "TarvoSingleInstance";
constexpr const char* kTerminateStripeMessage = "TarvoTerminateStripeMessage";

void SignalOtherInstances(const char* mutexName, const char* messageName) {
  (void)mutexName;
  (void)messageName;
}

// What an exception that ended start-up makes the process return.
constexpr int kStartUpFailed = 1;

// Whether the model of a command-line run is freed at the exit: the sanitizer
// and debug builds free everything, so that a leak shows; the program that
// users run leaves the model to the system, which takes its pages back at
// once, where freeing it object by object takes a good part of a second on a
// large log.
#if defined(ORVANTA_SANITIZED) || !defined(NDEBUG)
constexpr bool kFreeModelAtExit = true;
#else
constexpr bool kFreeModelAtExit = false;
#endif

int WinMain() {
  // Before the main window makes the program's folder the current one.
  RememberLaunchFolder();
  auto chanFilt = std::make_unique<vChanFilt>();
  chanFilt->CollectUnrendered = true;
  globalChanFilt = chanFilt.get();
  chanFilt->RendFolder = vChanFilt::DefaultRendFolder();
  chanFilt->ScanAvailRends();

  Application->Initialize();
  SignalOtherInstances(kSingleInstanceMutex, kTerminateStripeMessage);
  // With parameters the command line decides what is shown.
  Application->SetShowMainForm(ProgramParameters().empty());
  Application->SetTitle("Orvanta");

  int exitCode = 0;
  const bool commandLine = !ProgramParameters().empty();
  try {
    Application->CreateForm(frmMain);
    Application->CreateForm(frmAbout);
    Application->CreateForm(frmProp);
    Application->CreateForm(frmLogV);
    // Without a display the loop returns once nothing more can happen: after
    // the close a command-line run posted, or at once when no window can
    // ever get input.
    Application->Run();
    exitCode = frmMain ? frmMain->commandLineExitCode : 0;
  } catch (...) {
    // Plain texts, library exceptions and anything else: shown in a box
    // (on stderr without a display), then the program shuts down.
    Application->HandleException(Application, std::current_exception());
    exitCode = frmMain && frmMain->commandLineExitCode ? frmMain->commandLineExitCode : kStartUpFailed;
  }

  // The forms go now, not at process end, so the main window's own clean-up
  // (the settings file among it) runs while everything it uses still exists.
  try {
    Application->DestroyComponents();
  } catch (...) {
    Application->HandleException(Application, std::current_exception());
  }
  if (commandLine && !kFreeModelAtExit) LeaveModulesToProcessEnd();
  globalChanFilt = nullptr;
  chanFilt.reset();
  return exitCode;
}

}  // namespace

int main() { return WinMain(); }
