// A started main window with logs, a small template and a disk target of its
// own, for the tests of the roads and the command line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QolnLib/services/Processes.h"
#include "app/analysis/vAModule.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMain.h"
#include "app/transfer/vDiskProp.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/shell/MainWindowFixture.h"
#include "tests/support/LogGenerator.h"

namespace shelltest {

// Summaries only: quick to render, and the figures are easy to find.
inline const char* const kTinyReport =
    "<html><body>\n"
    "hits=<REP type=summ; coll=18; calc=val>;\n"
    "visits=<REP type=summ; coll=vis; calc=count>;\n"
    "</body></html>\n";

class RoadsFixture : public MainWindowFixture {
protected:
  ScriptedUiService ui;
  std::unique_ptr<UiServiceGuard> uiGuard;
  TfrmMain* w = nullptr;
  testsupport::LogTruth truth;

  void SetUp() override {
    MainWindowFixture::SetUp();
    uiGuard = std::make_unique<UiServiceGuard>(ui);
    // Templates of our own, with the shipped ones beside them.
    fs::remove(dir / "templates");
    fs::create_directories(dir / "templates" / "tiny");
    WriteBytes(Path("templates/tiny/report.html"), kTinyReport);
    WriteBytes(Path("templates/tiny/style.css"), "body{}\n");
    const fs::path shipped = fs::path(ORVANTA_RUNTIME_DIR) / "templates" / "default";
    if (fs::exists(shipped)) fs::create_directory_symlink(shipped, dir / "templates" / "default");
    fs::create_directories(dir / "logs");
    fs::create_directories(dir / "projects");
    WriteSettings("easyMode=false;");
    w = StartWindow();
    UseSources(Path("logs") + "/*.log");
    UseTarget(Path("out"));
    w->aModule->repTargeter.templateName = "tiny";
  }

  void TearDown() override {
    uiGuard.reset();
    MainWindowFixture::TearDown();
  }

  // A small log of browsers and robots; its true figures are kept.
  void WriteLog(const char* name = "access.log", int days = 2) {
    testsupport::LogGenSettings settings;
    settings.lines = 1500;
    settings.clients = 80;
    settings.days = days;
    const testsupport::LogGenerator generator(settings);
    truth = generator.Truth();
    ASSERT_TRUE(generator.WriteApache((dir / "logs" / name).string()));
  }

  static void UseDisk(vCustomPropCollection& list, const AnsiString& path) {
    list.items.DeleteAll();
    auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &list));
    disk->pathOrMasks = path;
    disk->name = "s0";
    list.items.Add(disk);
  }
  // The editors show the lists' items: refresh them after replacing those.
  void UseSources(const AnsiString& masks) {
    UseDisk(w->aModule->logSourcer, masks);
    if (w->srcFrame) w->srcFrame->RefreshList();
  }
  void UseTarget(const AnsiString& folder) {
    UseDisk(w->aModule->repTargeter, folder);
    if (w->trgFrame) w->trgFrame->RefreshList();
  }

  std::vector<std::string> Memo() const {
    std::vector<std::string> lines;
    std::istringstream in(w->memoLog->Text().str());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  bool MemoHas(const std::string& line) const {
    for (const std::string& l : Memo())
      if (l == line) return true;
    return false;
  }
  int MemoCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : Memo()) n += l == line;
    return n;
  }
  bool MemoHasPrefix(const std::string& prefix) const {
    for (const std::string& l : Memo())
      if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }

  // A program that appends its arguments, one line per start, to a file.
  AnsiString RecordingProgram(const char* name, const char* record) {
    const AnsiString path = Path(name);
    WriteBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + std::string(Path(record).c_str()) + "'\n");
    fs::permissions(path.c_str(), fs::perms::owner_all);
    return path;
  }
  // Waits for the last program started, so what it wrote can be read.
  static void WaitForLastStart() {
    if (LastStartedProcess() > 0) WaitForStartedProcess(LastStartedProcess());
  }

  int FileDialogs() const {
    int n = 0;
    for (const auto& call : ui.Calls) n += call.Kind == ScriptedUiService::CallKind::FileDialog;
    return n;
  }
};

}  // namespace shelltest
