// A list editor frame placed on a host window as the main window places it,
// editing a source or a target list with the default item texts the program
// uses, with a scripted UI service and simulated input.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/controls/Vstringgrid.h"
#include "QolnLib/services/SixBit.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vOneLogSource.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "platform/win32/WindowDC.h"

namespace logloctest {

// The path goes through EncodeMIMEStr before it is put between the quotes, while the flag and the
// trailing item name s0 stay plain text.
inline AnsiString DefaultSourceText() {
  return "Disk {diskFilePathOrMask='" + EncodeMIMEStr("%APP_ROOT%/examples/*.log") +
         "';diskIncludeSubDirs=false;} s0;";
}

inline AnsiString DefaultTargetText() {
  return "Disk {diskFilePathOrMask='" + EncodeMIMEStr("%APP_ROOT%/reports") + "';diskIncludeSubDirs=false;} s0;";
}

class LogLocFixture : public ::testing::Test {
protected:
  // Input and messages left by an earlier test are dropped before a window exists. The default
  // texts must be set before Place loads the frame. The panel belongs to the host, so the raw
  // pointer is never deleted here.
  void SetUp() override {
    DiscardQueuedMessages();
    ResetInputState();
    Application->ResetForTests();
    sources.defaultText = DefaultSourceText();
    targets.defaultText = DefaultTargetText();
    host = std::make_unique<TForm>(nullptr);
    host->SetBounds(20, 20, 660, 360);
    panel = new TPanel(host.get());
    panel->SetBevelOuter(bvNone);
    panel->SetAlign(alClient);
    panel->SetParent(host.get());
  }
  // The frame goes before the host, because its parent panel dies with the host. The queue is
  // emptied once both are gone, so their last messages do not reach the next test.
  void TearDown() override {
    frame.reset();
    host.reset();
    DiscardQueuedMessages();
    ResetInputState();
    Application->ResetForTests();
  }

  // The source frame (Mail hidden) or the target frame (HTTP hidden).
  TfrmLogLoc* Place(bool sourceList = true) {
    frame = std::make_unique<TfrmLogLoc>(nullptr);
    frame->SetBorderStyle(bsNone);
    frame->SetParent(panel);
    frame->SetAlign(alClient);
    frame->SetVisible(true);
    if (sourceList)
      frame->hideMail = true;
    else
      frame->hideHttp = true;
    // Both hide flags must be settled by now, since the menu is updated only this once.
    frame->UpdateAddMenu();
    // The two lists are different classes, so the conditional needs one side cast to their common
    // base.
    frame->collection = sourceList ? static_cast<vCustomPropCollection*>(&sources) : &targets;
    frame->OnItemSelected = [this](TfrmLogLoc*) { ++selectedNotices; };
    // The collection and the handler are in place before the load, so a selection notice raised by
    // it already counts in selectedNotices.
    frame->LoadFromFile(AnsiString());
    host->Show();
    ProcessPendingMessages();
    return frame.get();
  }

  // Adds an item as the Add-new menu entry of that caption does.
  void AddKind(TMenuItem* entry) { frame->Diskfile1Click(entry); }

  void SelectRow(int row) {
    frame->sg1->SetRow(row);
    frame->ShowSelectedItem();
  }

  // Walks the linked list from its first node, so the text shows list order, such as "s0,s1"; an
  // empty list gives an empty string.
  AnsiString NamesInOrder() {
    AnsiString out;
    for (auto* n = frame->collection->items.first; n; n = n->next) {
      if (!out.IsEmpty()) out += ",";
      out += n->item->name;
    }
    return out;
  }

  POINT CellCentre(int col, int row) {
    const TRect r = frame->sg1->CellRect(col, row);
    return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }

  std::filesystem::path ScreenshotFolder() {
    const std::filesystem::path dir = std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
  }

  ScriptedUiService ui;
  // Declared after ui, so it is destroyed first, while the service it refers to still exists.
  UiServiceGuard uiGuard{ui};
  InputSimulator sim;
  vLogSourcer sources;
  vRepTargeter targets;
  std::unique_ptr<TForm> host;
  TPanel* panel = nullptr;
  std::unique_ptr<TfrmLogLoc> frame;
  int selectedNotices = 0;
};

}  // namespace logloctest
