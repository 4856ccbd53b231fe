// The program's long-lived windows made as the program makes them (the main
// window, the about box, the settings dialog and the viewer, whose making
// runs the start-up), with scripted answers, a starter that records what
// would start instead of starting it, and pictures for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/services/vChanFilt.h"
#include "app/shell/ShellStarter.h"
#include "app/shell/TfrmAbout.h"
#include "app/shell/TfrmLogV.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/TfrmProp.h"
#include "platform/image/PixelBuffer.h"
#include "platform/image/PngFile.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowDC.h"
#include "tests/app/shell/MainWindowFixture.h"

namespace shelltest {

// Records every program the shell's commands would start.
class RecordingStarter {
public:
  RecordingStarter() {
    previous_ = SetShellStarter([this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return true;
    });
  }
  ~RecordingStarter() { SetShellStarter(previous_); }
  RecordingStarter(const RecordingStarter&) = delete;
  RecordingStarter& operator=(const RecordingStarter&) = delete;

  std::vector<std::vector<std::string>> started;

private:
  ShellStarter previous_;
};

// The window pictures go to build/test/screenshots.
inline std::filesystem::path ScreenshotFolder() {
  const std::filesystem::path folder = std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

inline void Repaint(HWND window) {
  RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ProcessPendingMessages();
}

// Several top-level windows as they lie on the screen, in one picture: the
// first one and whatever opened over it (a drop-down menu).
inline bool SaveWindowsToPng(std::initializer_list<HWND> windows, const std::string& name, std::string* error) {
  RECT all{};
  bool first = true;
  for (HWND w : windows) {
    RECT r{};
    GetWindowRect(w, &r);
    if (first) {
      all = r;
      first = false;
    } else {
      all.left = std::min(all.left, r.left);
      all.top = std::min(all.top, r.top);
      all.right = std::max(all.right, r.right);
      all.bottom = std::max(all.bottom, r.bottom);
    }
  }
  PixelBuffer picture(all.right - all.left, all.bottom - all.top, PackArgb(0x80, 0x80, 0x80));
  for (HWND w : windows) {
    const Surface* surface = GetWindowSurface(w);
    if (!surface) continue;
    RECT r{};
    GetWindowRect(w, &r);
    for (int y = 0; y < surface->Height(); ++y)
      for (int x = 0; x < surface->Width(); ++x)
        picture.SetPixel(r.left - all.left + x, r.top - all.top + y, surface->Pixel(x, y) | 0xFF000000u);
  }
  return SavePngFile(picture.View(), (ScreenshotFolder() / name).string(), false, error);
}

class ShellFormsFixture : public ScriptedWindowFixture {
protected:
  std::unique_ptr<TfrmAbout> about;
  std::unique_ptr<TfrmProp> prop;
  std::unique_ptr<TfrmLogV> viewer;
  std::unique_ptr<vChanFilt> tables;
  RecordingStarter starter;
  TfrmMain* w = nullptr;

  void TearDown() override {
    CloseForms();
    ScriptedWindowFixture::TearDown();
  }

  // Language tables over the folder "Languages" of the test's program folder.
  void UseLanguages(const char* active = nullptr) {
    fs::create_directories(dir / "Languages");
    if (active) WriteBytes(Path("Languages/active.txt"), active);
    tables = std::make_unique<vChanFilt>();
    tables->RendFolder = Path("Languages");
    tables->ScanAvailRends();
    globalChanFilt = tables.get();
  }

  // The four forms in the program's order; the viewer's making starts the main window.
  TfrmMain* StartForms(const std::string& settings = "easyMode=false;") {
    WriteSettings(settings);
    w = MakeWindow();
    about = std::make_unique<TfrmAbout>(nullptr);
    frmAbout = about.get();
    prop = std::make_unique<TfrmProp>(nullptr);
    frmProp = prop.get();
    viewer = std::make_unique<TfrmLogV>(nullptr);
    frmLogV = viewer.get();
    return w;
  }

  // The main window goes first, as the program ends; then the language
  // tables, which write the texts met without a translation.
  void CloseForms() {
    form.reset();
    frmMain = nullptr;
    w = nullptr;
    viewer.reset();
    prop.reset();
    about.reset();
    if (globalChanFilt == tables.get()) globalChanFilt = nullptr;
    tables.reset();
  }
};

}  // namespace shelltest
