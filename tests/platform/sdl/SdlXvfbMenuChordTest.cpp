// Alt held with a letter, typed on a real X display (xdotool into the test's
// own Xvfb), with and without a window manager: the menu of the letter opens
// and stays open once Alt is let go, as Alt and then the letter does.
#include <memory>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/sdl/SdlOnXvfb.h"

namespace {

class MenuChord : public SdlOnXvfb, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override { StartDesktop(GetParam()); }

  // What the user sees of the menus: the title of the open one, "" for none.
  std::string OpenMenu() const {
    const int open = menu->DropDown() ? menu->OpenIndex() : -1;
    return open >= 0 ? menu->Items()->Items(open)->Caption().str() : std::string();
  }
  // Pumps for a while and says whether the open menu stayed what it was.
  bool Stays(const std::string& open) {
    for (int i = 0; i < 25; ++i) {
      driver->WaitForEvents(20);
      ProcessPendingMessages();
      if (OpenMenu() != open) return false;
    }
    return true;
  }

  std::unique_ptr<TForm> form;
  TMainMenu* menu = nullptr;
};

TEST_P(MenuChord, AltAndALetterOpenTheMenuOfTheLetterAndItStaysOpen) {
  form = std::make_unique<TForm>(nullptr);
  form->SetCaption("Menus");
  form->SetBounds(60, 60, 420, 300);
  menu = new TMainMenu(form.get());
  for (const char* caption : {"&Project", "&Help"}) {
    auto* top = new TMenuItem(form.get());
    top->SetCaption(caption);
    for (const char* sub : {"&One", "&Two"}) {
      auto* item = new TMenuItem(form.get());
      item->SetCaption(sub);
      top->Add(item);
    }
    menu->Items()->Add(top);
  }
  form->SetMenu(menu);
  form->Show();
  ASSERT_TRUE(KeyboardIn(form->Handle())) << "the shown form never got the keyboard";

  // As a person types the chord: the menu opens (and takes the desktop's
  // keyboard, where no window manager keeps it) while Alt is still down.
  ASSERT_EQ(Xdotool({"keydown", "alt", "keydown", "h"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return OpenMenu() == "&Help"; })) << "the chord opened no menu";
  ASSERT_EQ(Xdotool({"keyup", "h", "keyup", "alt"}), 0);
  EXPECT_TRUE(Stays("&Help")) << "the menu closed again";

  // Escape goes back to the bar, Escape again leaves the menus; Alt, then
  // the letter, opens the menu as before.
  ASSERT_EQ(Xdotool({"key", "Escape"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return OpenMenu().empty() && menu->InMenuMode(); }));
  ASSERT_EQ(Xdotool({"key", "Escape"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return !menu->InMenuMode(); }));
  ASSERT_EQ(Xdotool({"key", "alt"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return menu->InMenuMode(); }));
  ASSERT_EQ(Xdotool({"key", "h"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return OpenMenu() == "&Help"; }));
  EXPECT_TRUE(Stays("&Help"));
  form.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktop, MenuChord, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "UnderOpenbox" : "WithoutWindowManager");
});

}  // namespace
