// orvt: the program's entry. It makes the language tables, the application
// object and the four long-lived forms; the viewer window's constructor runs
// the main window's start-up, so a whole command-line run ends before the
// message loop begins.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "QolnLib/services/vChanFilt.h"
#include "app/shell/CommandLineArgs.h"
#include "app/shell/TfrmAbout.h"
#include "app/shell/TfrmLogV.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/TfrmProp.h"
#include "platform/sdl/SdlDriver.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/InteractiveUiService.h"

#if defined(ORVANTA_SANITIZED)
// fontconfig (2.14) loses a block or two of its configuration loading when
// the home folder's path is long (some 70 characters and more), whatever
// the program does; the leak check of the test build leaves out what is
// lost inside fontconfig (its frames are all that a fast unwinding sees).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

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
// Started for the desktop, but no window can be shown.
constexpr int kNoDisplay = 1;

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Without a project on the command line the program is a desktop program.
// Its windows show through the SDL back end when a display is there (and
// ORVANTA_HEADLESS does not ask for a run without windows); a command-line
// run stays headless. False when the windows cannot be shown: then the
// reason is on stderr.
bool ChooseBackEnd(std::unique_ptr<UiService>& ui) {
  if (!ProgramParameters().empty()) return true;
  const bool display = EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
  if (display && EnvSet("ORVANTA_HEADLESS")) return true;
  std::string reason = "no display is set (DISPLAY or WAYLAND_DISPLAY)";
  if (display) {
    std::string error;
    if (auto driver = SdlWindowDriver::CreateOnDesktop(&error)) {
      // A debug switch: every window shown is also written as a picture there.
      if (const char* dump = std::getenv("ORVANTA_PRESENT_DUMP"); dump && *dump) driver->SetPresentDumpFolder(dump);
      SetWindowDriver(std::move(driver));
      ui = std::make_unique<InteractiveUiService>();
      SetUiService(ui.get());
      return true;
    }
    reason = "the display cannot be opened (" + error + ")";
  }
  std::fprintf(stderr,
               "Orvanta cannot show its window: %s.\n"
               "To analyse a site without windows, name its project on the command line, for example:\n"
               "  orvt mysite.prj upload\n"
               "The program understands: %s\n",
               reason.c_str(), CommandLineUsage());
  return false;
}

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
  std::unique_ptr<UiService> ui;
  if (!ChooseBackEnd(ui)) return kNoDisplay;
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
  // The desktop's windows close with the back end.
  if (ui) {
    SetUiService(nullptr);
    SetWindowDriver(nullptr);
  }
  return exitCode;
}

}  // namespace

int main() {
  const int code = WinMain();
  // The optimised program's command-line run ends here: what the static
  // objects and exit handlers would still free (the font caches among them)
  // the system takes back with the process, and nothing of theirs is written.
  if (!kFreeModelAtExit && !ProgramParameters().empty()) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
