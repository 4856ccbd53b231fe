// A main window made in a program folder of its own: the run-time data is
// linked in, the process's parameters are emptied, and the working folder,
// the program folder variable and the shell link come back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/CommandLineArgs.h"
#include "app/shell/TfrmMain.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Surface.h"
#include "platform/win32/WindowDC.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {

// Where a control lies on the screen.
inline TRect ScreenRectOf(TControl* control) {
  const TPoint origin = control->ClientToScreen(TPoint(0, 0));
  return TRect(origin.x, origin.y, origin.x + control->Width(), origin.y + control->Height());
}

// What a top-level window shows in a part of the screen, row by row: a test
// compares it before and after a change to see that the change is drawn.
inline std::vector<uint32_t> PixelsIn(TForm* form, const TRect& screen) {
  std::vector<uint32_t> pixels;
  const Surface* surface = GetWindowSurface(form->Handle());
  RECT window{};
  if (!surface || !GetWindowRect(form->Handle(), &window)) return pixels;
  for (int y = screen.Top; y < screen.Bottom; ++y)
    for (int x = screen.Left; x < screen.Right; ++x) pixels.push_back(surface->Pixel(x - window.left, y - window.top));
  return pixels;
}

class MainWindowFixture : public TempFolder {
protected:
  fs::path savedCwd;
  std::string savedRoot;
  bool hadRoot = false;
  std::unique_ptr<TfrmMain> form;

  void SetUp() override {
    TempFolder::SetUp();
    savedCwd = fs::current_path();
    if (const char* r = std::getenv("ORVANTA_ROOT")) {
      hadRoot = true;
      savedRoot = r;
    }
    // The shipped data (parser configuration, country database, templates)
    // is read from the real run-time tree; everything written stays here.
    const fs::path runtime = ORVANTA_RUNTIME_DIR;
    for (const char* part : {"data", "templates", "examples"})
      if (fs::exists(runtime / part)) fs::create_directory_symlink(runtime / part, dir / part);
    ::setenv("ORVANTA_ROOT", dir.c_str(), 1);
    SetProgramParameters(std::vector<std::string>{});
    Application->ResetForTests();
  }

  void TearDown() override {
    form.reset();
    frmMain = nullptr;
    SetProgramParameters(std::nullopt);
    if (hadRoot)
      ::setenv("ORVANTA_ROOT", savedRoot.c_str(), 1);
    else
      ::unsetenv("ORVANTA_ROOT");
    fs::current_path(savedCwd);
    DecimalSeparator = '.';
    TempFolder::TearDown();
  }

  // Settings that keep the window out of easy mode (the first start's default).
  void WriteSettings(const std::string& body) {
    WriteBytes(Path("settings.t"), "PRGCFG {" + body + "} prgCfg;\n");
  }

  TfrmMain* MakeWindow() {
    form = std::make_unique<TfrmMain>(nullptr);
    frmMain = form.get();
    return form.get();
  }

  TfrmMain* StartWindow() {
    MakeWindow();
    form->StartUp();
    return form.get();
  }
};

// The same with scripted answers to every box and dialog, and a projects folder.
class ScriptedWindowFixture : public MainWindowFixture {
protected:
  ScriptedUiService ui;
  std::unique_ptr<UiServiceGuard> guard;

  void SetUp() override {
    MainWindowFixture::SetUp();
    guard = std::make_unique<UiServiceGuard>(ui);
    fs::create_directories(dir / "projects");
  }
  void TearDown() override {
    form.reset();
    guard.reset();
    MainWindowFixture::TearDown();
  }
};

}  // namespace shelltest
