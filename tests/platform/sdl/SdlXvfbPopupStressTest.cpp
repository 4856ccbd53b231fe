// Menus and drop-down lists opened and closed thousands of times on a real X
// display, while another thread keeps waking the loop (as posts from other
// threads do) and every processor is busy: the X requests of the wake-ups
// never meet a window the program has closed, and the program goes on.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/sdl/X11Desktop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdLists.h"
#include "tests/platform/sdl/SdlOnXvfb.h"

namespace {

class PopupStress : public SdlOnXvfb {
protected:
  void SetUp() override { StartDesktop(false); }

  // One round of the loop: the back end reads X, the window system delivers.
  void Pump() {
    driver->WaitForEvents(1);
    ProcessPendingMessages();
  }
  bool Shown(HWND popup) {
    SDL_Window* w = SdlWindowOf(popup);
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
  }
};

TEST_F(PopupStress, MenusAndListsOpenAndClose3000TimesWhileWakeUpsArriveFromAnotherThread) {
  testsupport::BusyProcessors busy;
  ASSERT_GT(busy.Count(), 0u);

  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption("Stress");
  form->SetBounds(40, 40, 420, 300);
  auto* menu = new TMainMenu(form.get());
  for (const char* caption : {"&Project", "&Help", "&Language"}) {
    auto* top = new TMenuItem(form.get());
    top->SetCaption(caption);
    for (const char* sub : {"&One", "&Two", "T&hree"}) {
      auto* item = new TMenuItem(form.get());
      item->SetCaption(sub);
      top->Add(item);
    }
    menu->Items()->Add(top);
  }
  form->SetMenu(menu);
  auto* popup = new TPopupMenu(form.get());
  for (const char* caption : {"Cut", "Copy", "Paste"}) {
    auto* item = new TMenuItem(form.get());
    item->SetCaption(caption);
    popup->Items()->Add(item);
  }
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(20, 60, 160, 21);
  for (const char* s : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}) combo->Items()->Add(s);
  form->Show();
  ASSERT_TRUE(PumpUntil([&] { return Shown(form->Handle()); }));

  const HWND target = form->Handle();
  std::atomic<bool> stop{false};
  std::thread waker([&] {
    while (!stop.load()) {
      PostMessage(target, WM_NULL, 0, 0);
      // Thousands a second, but not faster than the window reads them: a
      // thread posting flat out on an idle processor fills the queue quicker
      // than any pump empties it, and the rounds never end.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  const char letters[] = {'p', 'h', 'l'};
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    HWND shown = 0;
    switch (round % 3) {
      case 0:
        ASSERT_TRUE(FormMenuAltKey(form.get(), char32_t(letters[(round / 3) % 3])));
        ASSERT_NE(menu->DropDown(), nullptr);
        shown = menu->DropDown()->Handle();
        break;
      case 1:
        combo->SetDroppedDown(true);
        ASSERT_NE(combo->ListWindow(), nullptr);
        shown = combo->ListWindow()->Handle();
        break;
      default:
        popup->Popup(100 + round % 50, 120);
        ASSERT_NE(popup->Window(), nullptr);
        shown = popup->Window()->Handle();
        break;
    }
    ASSERT_TRUE(PumpUntil([&] { return Shown(shown); })) << "round " << round;
    opened += 1;
    Pump();
    switch (round % 3) {
      case 0: menu->CloseDropDown(); break;
      case 1: combo->SetDroppedDown(false); break;
      default: popup->CloseMenu(); break;
    }
    Pump();
    Pump();
  }
  stop = true;
  waker.join();
  EXPECT_EQ(opened, 3000);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  // Not even a logged error: no request named a closed popup's window.
  EXPECT_EQ(IgnoredX11Errors(), 0u);
}

}  // namespace
