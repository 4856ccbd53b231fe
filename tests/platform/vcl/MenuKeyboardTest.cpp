// The road of the keyboard and the pointer to a form's menus, through the
// window system's simulated input: Alt, F10 and Alt+letter, the bar's keyboard
// mode, the neighbouring menus, the open menu following the pointer along the
// bar, and a click outside that closes.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Project (New, Open, Recent > (One, Two), Exit), Help (About, Settings),
// Language (English, Deutsch); an edit with the focus and a panel below it.
class MenuKeyboard : public ::testing::Test {
public:
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetCaption("Menus");
    form->SetBounds(100, 80, 460, 320);
    menu = new TMainMenu(form.get());
    TMenuItem* project = Top("&Project", {"&New", "&Open"});
    TMenuItem* recent = Item("&Recent");
    recent->Add(Item("One"));
    recent->Add(Item("Two"));
    project->Add(recent);
    project->Add(Item("E&xit"));
    Top("&Help", {"&About", "&Settings"});
    Top("&Language", {"&English", "&Deutsch"});
    form->SetMenu(menu);
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 40, 200, 22);
    form->Show();
    ProcessPendingMessages();
    edit->SetFocus();
    ProcessPendingMessages();
    ASSERT_EQ(GetFocus(), edit->Handle());
  }
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }

  TMenuItem* Item(const char* caption) {
    auto* item = new TMenuItem(form.get());
    item->SetCaption(caption);
    item->OnClick = [this, caption](TObject*) { clicks.push_back(caption); };
    return item;
  }
  TMenuItem* Top(const char* caption, std::vector<const char*> subs) {
    TMenuItem* top = Item(caption);
    top->OnClick = nullptr;
    for (const char* s : subs) top->Add(Item(s));
    menu->Items()->Add(top);
    return top;
  }

  HWND Bar() { return menu->Bar()->Handle(); }
  POINT BarItemCentre(int index) {
    HDC dc = GetDC(Bar());
    RECT r{0, 0, menu->Bar()->ClientWidth(), menu->Bar()->ClientHeight()};
    RECT item = menu->BarItemRect(dc, r, index);
    ReleaseDC(Bar(), dc);
    return POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  }
  POINT ItemCentre(TMenuWindow* w, int index) {
    RECT r = w->ItemRect(index);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }
  // Alt pressed and released with nothing else.
  void AltAlone() { Key(VK_LMENU); }
  // The menus left: nothing open, the focus back in the edit.
  void ExpectLeft() {
    EXPECT_FALSE(menu->InMenuMode());
    EXPECT_EQ(menu->DropDown(), nullptr);
    EXPECT_EQ(menu->BarIndex(), -1);
    EXPECT_EQ(GetFocus(), edit->Handle());
    EXPECT_EQ(GetCapture(), 0u);
  }

  std::unique_ptr<TForm> form;
  TMainMenu* menu = nullptr;
  TEdit* edit = nullptr;
  std::vector<std::string> clicks;
  InputSimulator sim;
};

TEST_F(MenuKeyboard, AltOrF10EntersTheBarWhereArrowsMoveEnterOpensAndEscapeLeaves) {
  struct Road {
    const char* name;
    std::function<void(MenuKeyboard&)> enter;
  } roads[] = {
      {"Alt", [](MenuKeyboard& t) { t.AltAlone(); }},
      {"F10", [](MenuKeyboard& t) { t.Key(VK_F10); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.enter(*this);
    ASSERT_TRUE(menu->InMenuMode());
    EXPECT_EQ(menu->BarIndex(), 0);
    EXPECT_EQ(menu->DropDown(), nullptr);
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "menu_keyboard_bar.png"));
    Key(VK_RIGHT);
    EXPECT_EQ(menu->BarIndex(), 1);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(menu->BarIndex(), 2);  // round the bar
    Key(VK_RETURN);
    ASSERT_NE(menu->DropDown(), nullptr);
    EXPECT_EQ(menu->OpenIndex(), 2);
    EXPECT_EQ(menu->DropDown()->Highlighted(), 0);
    // Escape goes back to the bar, a second one leaves.
    Key(VK_ESCAPE);
    EXPECT_EQ(menu->DropDown(), nullptr);
    EXPECT_EQ(menu->BarIndex(), 2);
    Key(VK_ESCAPE);
    ExpectLeft();
    // Alt, or F10, again leaves too.
    road.enter(*this);
    ASSERT_EQ(menu->BarIndex(), 0);
    road.enter(*this);
    ExpectLeft();
  }
  EXPECT_EQ(edit->Text(), "");
  EXPECT_TRUE(clicks.empty());
}

TEST_F(MenuKeyboard, AnUnderlinedLetterOpensItsMenuWithAltOrOnTheBar) {
  Key('H', kModAlt);
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_EQ(menu->OpenIndex(), 1);
  EXPECT_EQ(menu->DropDown()->Highlighted(), 0);
  EXPECT_TRUE(SaveWindowToPng(menu->DropDown()->Handle(), "menu_keyboard_help.png"));
  Key('S');  // Settings
  EXPECT_EQ(clicks, std::vector<std::string>{"&Settings"});
  ExpectLeft();

  AltAlone();
  Key('L');
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_EQ(menu->OpenIndex(), 2);
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(clicks.back(), "&Deutsch");
  ExpectLeft();

  // A letter no menu has opens nothing, and types nothing either.
  Key('Z', kModAlt);
  EXPECT_FALSE(menu->InMenuMode());
  EXPECT_EQ(edit->Text(), "");
  // Alt held while another key is pressed is no way into the menus.
  sim.KeyDown(VK_LMENU);
  sim.KeyPress(VK_LSHIFT);
  sim.KeyUp(VK_LMENU);
  ProcessPendingMessages();
  EXPECT_FALSE(menu->InMenuMode());
}

TEST_F(MenuKeyboard, LeftAndRightInAnOpenMenuGoToTheNeighbouringMenus) {
  Key('P', kModAlt);
  ASSERT_EQ(menu->OpenIndex(), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);  // Recent
  Key(VK_RIGHT);  // its sub-menu, not the next menu
  ASSERT_NE(menu->DropDown()->Child(), nullptr);
  EXPECT_EQ(menu->OpenIndex(), 0);
  Key(VK_RIGHT);  // One has no sub-menu: on to Help
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_EQ(menu->OpenIndex(), 1);
  EXPECT_EQ(menu->DropDown()->Highlighted(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(menu->OpenIndex(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(menu->OpenIndex(), 2);  // round the bar
  Key(VK_RETURN);
  EXPECT_EQ(clicks, std::vector<std::string>{"&English"});
  ExpectLeft();
  // Alt, or F10, in an open menu leaves the menus.
  for (BYTE leave : {BYTE(VK_LMENU), BYTE(VK_F10)}) {
    Key('H', kModAlt);
    ASSERT_NE(menu->DropDown(), nullptr);
    Key(leave);
    ExpectLeft();
  }
}

TEST_F(MenuKeyboard, TheOpenMenuFollowsThePointerAlongTheBar) {
  const POINT project = BarItemCentre(0);
  sim.Click(Bar(), project.x, project.y);
  ProcessPendingMessages();
  ASSERT_EQ(menu->OpenIndex(), 0);
  for (int index : {1, 2, 0}) {
    const POINT at = BarItemCentre(index);
    sim.MoveTo(Bar(), at.x, at.y);
    ProcessPendingMessages();
    ASSERT_NE(menu->DropDown(), nullptr);
    EXPECT_EQ(menu->OpenIndex(), index);
  }
  // Into the open menu: its items light up under the pointer.
  const POINT open = ItemCentre(menu->DropDown(), 1);
  sim.MoveTo(menu->DropDown()->Handle(), open.x, open.y);
  ProcessPendingMessages();
  EXPECT_EQ(menu->DropDown()->Highlighted(), 1);
  // A press on the open item's name closes it.
  sim.Click(Bar(), project.x, project.y);
  ProcessPendingMessages();
  ExpectLeft();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(MenuKeyboard, AClickOutsideClosesAnOpenMenu) {
  RECT barRect{};
  GetClientRect(Bar(), &barRect);
  struct Case {
    const char* name;
    HWND (*window)(MenuKeyboard&);
    POINT at;  // in the window's client area
  } cases[] = {
      {"a blank part of the form", [](MenuKeyboard& t) { return t.form->Handle(); }, {300, 200}},
      {"a blank part of the bar", [](MenuKeyboard& t) { return t.Bar(); }, {barRect.right - 10, 5}},
      {"another control", [](MenuKeyboard& t) { return t.edit->Handle(); }, {10, 10}},
  };
  for (bool byKeyboard : {false, true}) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].name) + (byKeyboard ? ", opened by the keyboard" : ", opened by a click"));
      if (byKeyboard) {
        Key('L', kModAlt);
      } else {
        const POINT at = BarItemCentre(1);
        sim.Click(Bar(), at.x, at.y);
        ProcessPendingMessages();
      }
      ASSERT_NE(menu->DropDown(), nullptr);
      sim.Click(cases[i].window(*this), cases[i].at.x, cases[i].at.y);
      ProcessPendingMessages();
      ExpectLeft();
      EXPECT_TRUE(clicks.empty());
    }
  }
  // The bar's keyboard mode too.
  AltAlone();
  ASSERT_EQ(menu->BarIndex(), 0);
  sim.Click(form->Handle(), 300, 200);
  ProcessPendingMessages();
  ExpectLeft();
  EXPECT_TRUE(clicks.empty());
}

// Captions without an underlined letter, as the program's own menus have:
// their first letters reach them, and the keyboard's cues underline those.
TEST_F(MenuKeyboard, CaptionsWithoutAnUnderlinedLetterAreReachedByTheirFirstLetter) {
  auto* plain = new TMainMenu(form.get());
  auto top = [&](const char* caption, std::vector<const char*> subs) {
    TMenuItem* t = Item(caption);
    t->OnClick = nullptr;
    for (const char* sub : subs) t->Add(Item(sub));
    plain->Items()->Add(t);
  };
  top("Project", {"New project", "Exit"});
  top("Log Files", {"Open list of sources ...", "Open another list", "Get from sources"});
  top("Help", {"Help", "About...", "Settings..."});
  top("Language", {"English", "Russian"});
  form->SetMenu(plain);
  menu = plain;
  ProcessPendingMessages();

  Key('H', kModAlt);
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_EQ(menu->OpenIndex(), 2);
  EXPECT_TRUE(menu->KeyboardCues());
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), "menu_keyboard_first_letters.png"));
  Key('A');
  EXPECT_EQ(clicks, std::vector<std::string>{"About..."});
  ExpectLeft();
  EXPECT_FALSE(menu->KeyboardCues());

  // Two items share a letter: each press goes on to the next, choosing none.
  AltAlone();
  Key('L');
  ASSERT_EQ(menu->OpenIndex(), 1);
  ASSERT_EQ(menu->DropDown()->Highlighted(), 0);
  Key('O');
  EXPECT_EQ(menu->DropDown()->Highlighted(), 1);
  Key('O');
  EXPECT_EQ(menu->DropDown()->Highlighted(), 0);
  EXPECT_EQ(clicks.size(), 1u);
  Key(VK_ESCAPE);  // back on the bar, at "Log Files"
  ASSERT_EQ(menu->BarIndex(), 1);
  Key('L');
  EXPECT_EQ(menu->OpenIndex(), 3);  // the next "L": Language
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  ExpectLeft();

  // Opened with the mouse, the menus show no cues.
  const POINT at = BarItemCentre(0);
  sim.Click(Bar(), at.x, at.y);
  ProcessPendingMessages();
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_FALSE(menu->KeyboardCues());
  menu->CloseDropDown();
  ExpectLeft();
}

TEST_F(MenuKeyboard, APopupMenuClosesAtAClickOutside) {
  auto* popup = new TPopupMenu(form.get());
  popup->Items()->Add(Item("Cut"));
  int closed = 0;
  popup->OnClose = [&](TObject*) { ++closed; };
  popup->Popup(200, 200);
  ProcessPendingMessages();
  ASSERT_NE(popup->Window(), nullptr);
  sim.Click(form->Handle(), 380, 250);  // the form's blank part, off the popup
  ProcessPendingMessages();
  EXPECT_EQ(popup->Window(), nullptr);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(clicks.empty());
}

}  // namespace
