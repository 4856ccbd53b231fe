/*
 * Checks menus from the item tree up to the windows that show it: building and freeing items,
 * radio and check marks, shortcuts, then popup menus and a main menu's bar under simulated mouse
 * and keyboard input. Items built with a log append their caption to a shared list when clicked,
 * so a test reads from that list what was chosen. Input is queued, so the message queue is run
 * before a result is checked. Most objects belong to one owner component, which is freed after
 * each test, before the remaining messages are run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Menus.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

// The handler keeps the caption pointer and the log pointer, not copies of the text or the list,
// so both must outlive the item; string literals do. Without a log the item gets no OnClick. A
// null owner leaves the item's freeing to its parent or to the test.
TMenuItem* NewItem(TComponent* owner, const char* caption, std::vector<std::string>* log = nullptr) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  if (log) item->OnClick = [log, caption](TObject*) { log->push_back(caption); };
  return item;
}

// The owner is freed in TearDown, while the click list still exists. Left to the members'
// destruction, the list would go first, with items still pointing at it.
class MenusTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    owner = std::make_unique<TComponent>(nullptr);
  }
  void TearDown() override {
    owner.reset();
    ProcessPendingMessages();
    ResetInputState();
  }

  // File menu: Open (Ctrl+O), a line, Save (disabled), Recent > (One, Two), Exit.
  TPopupMenu* MakePopup() {
    // Tests use the positions directly: 0 Open, 1 the line, 2 Save, 3 Recent, 4 Exit. Recent has
    // no log, so opening its sub-menu can't add to the clicks.
    auto* menu = new TPopupMenu(owner.get());
    TMenuItem* root = menu->Items();
    root->Add(NewItem(owner.get(), "&Open", &clicks));
    root->Items(0)->SetShortCut(ShortCut('O', scCtrl));
    root->Add(NewItem(owner.get(), "-"));
    root->Add(NewItem(owner.get(), "&Save", &clicks));
    root->Items(2)->SetEnabled(false);
    TMenuItem* recent = NewItem(owner.get(), "&Recent");
    recent->Add(NewItem(owner.get(), "One", &clicks));
    recent->Add(NewItem(owner.get(), "Two", &clicks));
    root->Add(recent);
    root->Add(NewItem(owner.get(), "E&xit", &clicks));
    return menu;
  }

  // The point is relative to the menu's window, which is how the simulator takes it together with
  // that window's handle.
  POINT Centre(TMenuWindow* w, int index) {
    RECT r = w->ItemRect(index);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  std::unique_ptr<TComponent> owner;
  std::vector<std::string> clicks;
  InputSimulator sim;
};

TEST_F(MenusTest, ItemsAreAddedInsertedDeletedAndCleared) {
  TMenuItem root(nullptr);
  auto* a = NewItem(nullptr, "A");
  auto* b = NewItem(nullptr, "B");
  auto* c = NewItem(nullptr, "C");
  root.Add(a);
  root.Add(c);
  // Inserting at 1 puts B between A and C, and C moves up to position 2.
  root.Insert(1, b);
  ASSERT_EQ(root.Count(), 3);
  EXPECT_EQ(root[1], b);
  EXPECT_EQ(b->Parent(), &root);
  root.Delete(0);  // taken out, not freed
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(a->Parent(), nullptr);
  delete c;  // a freed item leaves its parent
  EXPECT_EQ(root.Count(), 1);
  // One item is left, so position 5 doesn't exist, and 9 in the next check lies beyond the end
  // where an insert could still go.
  EXPECT_THROW(root.Items(5), EListError);
  EXPECT_THROW(root.Insert(9, a), EListError);
  EXPECT_THROW(root.Add(nullptr), EMenuError);
  EXPECT_THROW(b->Add(&root), EMenuError);  // would contain itself
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
  // Delete took A out of the tree and it has no owner, so the test has to free it.
  delete a;
}

TEST_F(MenusTest, ItemsOwnedByAFormAndByTheirParentAreFreedOnce) {
  auto* menu = new TMainMenu(owner.get());
  TMenuItem* file = NewItem(owner.get(), "File");
  menu->Items()->Add(file);
  file->Add(NewItem(owner.get(), "Open"));
  file->Add(NewItem(owner.get(), "Close"));
  // Four components: the menu and the three items made here. The menu's own root item isn't
  // counted.
  EXPECT_EQ(owner->ComponentCount(), 4);
  delete file->Items(0);
  EXPECT_EQ(owner->ComponentCount(), 3);
  // File and Close can each be reached twice, through the owner and through the item above them,
  // so freeing one must take it off the other's list.
  owner.reset();  // ASan reports any double free
}

TEST_F(MenusTest, RadioItemsOfAGroupKeepOneChecked) {
  TMenuItem root(nullptr);
  TMenuItem *x = NewItem(nullptr, "X"), *y = NewItem(nullptr, "Y"), *z = NewItem(nullptr, "Z");
  for (TMenuItem* i : {x, y, z}) {
    i->SetRadioItem(true);
    i->SetGroupIndex(1);
    i->AutoCheck = true;
    root.Add(i);
  }
  // Z joined group 1 in the loop and moves to group 2 here, so checking X or Y must leave it
  // alone.
  z->SetGroupIndex(2);
  z->SetChecked(true);
  x->SetChecked(true);
  EXPECT_TRUE(z->Checked());  // another group
  // Goes through Click, so that AutoCheck sets the mark: Y is checked and X, in the same group, is
  // cleared.
  y->Click();
  EXPECT_TRUE(y->Checked());
  EXPECT_FALSE(x->Checked());
  y->Click();  // a checked radio item stays checked
  EXPECT_TRUE(y->Checked());
}

TEST_F(MenusTest, ClickRunsOnClickOnlyWhenEnabledAndAutoCheckToggles) {
  TMenuItem item(nullptr);
  int n = 0;
  item.OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &item);
    ++n;
  };
  item.AutoCheck = true;
  item.Click();
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(item.Checked());
  item.SetEnabled(false);
  // A click on a disabled item does neither half of the work: the count stays at 1 and AutoCheck
  // doesn't flip the mark.
  item.Click();
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(item.Checked());
}

TEST_F(MenusTest, ShortCutTextsAndHotkeys) {
  struct Case {
    TShortCut sc;
    const char* text;
  } cases[] = {{ShortCut('S', scCtrl), "Ctrl+S"},
               {ShortCut(VK_F5, scShift), "Shift+F5"},
               {ShortCut(VK_DELETE, 0), "Del"},
               {ShortCut('Z', scCtrl | scAlt), "Ctrl+Alt+Z"},
               {scNone, ""}};
  // Each pair is checked in both directions, so the text made from a shortcut must read back as
  // the same value. The empty text stands for no shortcut.
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.sc), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
  }
  // Reading ignores case, and an unknown modifier makes the whole text no shortcut rather than a
  // plain Q.
  EXPECT_EQ(TextToShortCut("ctrl+s"), ShortCut('S', scCtrl));
  EXPECT_EQ(TextToShortCut("Hyper+Q"), scNone);
  EXPECT_EQ(StripHotkey("&Save && Exit"), "Save & Exit");
  // A doubled ampersand is a literal one and marks no letter, so the search goes on to the x,
  // which is returned as a capital. Zero means that no letter is marked.
  EXPECT_EQ(GetHotkey("Save && E&xit"), 'X');
  EXPECT_EQ(GetHotkey("No hotkey &&"), 0);
}

TEST_F(MenusTest, ShortCutFindsEnabledVisibleItemsInTheTree) {
  TPopupMenu* menu = MakePopup();
  // IsShortCut also clicks the item it finds, as the next check shows; FindShortCut below just
  // returns it.
  EXPECT_TRUE(menu->IsShortCut(ShortCut('O', scCtrl)));
  EXPECT_EQ(clicks, std::vector<std::string>{"&Open"});
  menu->Items()->Items(3)->Items(1)->SetShortCut(ShortCut(VK_F2, 0));
  EXPECT_EQ(menu->FindShortCut(ShortCut(VK_F2, 0)), menu->Items()->Items(3)->Items(1));
  // The item "Two" itself stays visible. Hiding Recent above it is enough to take it out of the
  // search.
  menu->Items()->Items(3)->SetVisible(false);
  EXPECT_EQ(menu->FindShortCut(ShortCut(VK_F2, 0)), nullptr);
}

TEST_F(MenusTest, MenuHearsItemChanges) {
  TPopupMenu* menu = MakePopup();
  int changes = 0;
  menu->OnChange = [&](TObject*) { ++changes; };
  // The first change is made two levels down, in Recent, and still reaches the menu; the second is
  // on a top item.
  menu->Items()->Items(3)->Items(0)->SetCaption("Uno");
  menu->Items()->Items(0)->SetChecked(true);
  EXPECT_EQ(changes, 2);
  // The handler refers to a local counter, but the menu lives until TearDown. Clearing it keeps a
  // late change from writing to a variable that is gone.
  menu->OnChange = nullptr;
}

TEST_F(MenusTest, PopupItemClickedWithTheMouseFiresOnClickAndCloses) {
  TPopupMenu* menu = MakePopup();
  int closed = 0, popped = 0;
  menu->OnPopup = [&](TObject*) { ++popped; };
  menu->OnClose = [&](TObject*) { ++closed; };
  menu->Popup(200, 150);
  ProcessPendingMessages();
  ASSERT_NE(menu->Window(), nullptr);
  // Kept in a variable because Window() is null once the menu has closed, and the handle is needed
  // then to see that the window was destroyed.
  HWND hwnd = menu->Window()->Handle();
  RECT wr;
  GetWindowRect(hwnd, &wr);
  EXPECT_EQ(wr.left, 200);
  EXPECT_EQ(wr.top, 150);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  const std::string png = "menus_popup.png";
  sim.MoveTo(hwnd, Centre(menu->Window(), 0).x, Centre(menu->Window(), 0).y);
  ProcessPendingMessages();
  EXPECT_EQ(menu->Window()->Highlighted(), 0);
  EXPECT_TRUE(SaveWindowToPng(hwnd, png));

  // The disabled item and the line take no click.
  POINT s = Centre(menu->Window(), 2);
  sim.Click(hwnd, s.x, s.y);
  ProcessPendingMessages();
  POINT l = Centre(menu->Window(), 1);
  sim.Click(hwnd, l.x, l.y);
  ProcessPendingMessages();
  EXPECT_TRUE(clicks.empty());
  // Both clicks must leave the menu open as well as choose nothing.
  ASSERT_NE(menu->Window(), nullptr);

  POINT e = Centre(menu->Window(), 4);
  sim.Click(hwnd, e.x, e.y);
  ProcessPendingMessages();
  EXPECT_EQ(clicks, std::vector<std::string>{"E&xit"});
  EXPECT_EQ(menu->Window(), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(popped, 1);
  EXPECT_EQ(closed, 1);
}

TEST_F(MenusTest, PopupKeyboardSkipsLinesAndDisabledItemsAndOpensSubMenus) {
  TPopupMenu* menu = MakePopup();
  menu->Popup(10, 10);
  ProcessPendingMessages();
  ASSERT_EQ(GetFocus(), menu->Window()->Handle());
  // The first Down goes from no highlight to Open at 0. The second passes the line at 1 and the
  // disabled Save at 2 and stops at 3.
  sim.KeyPress(VK_DOWN);
  sim.KeyPress(VK_DOWN);
  ProcessPendingMessages();
  EXPECT_EQ(menu->Window()->Highlighted(), 3);  // Open, then Recent
  sim.KeyPress(VK_RIGHT);
  ProcessPendingMessages();
  ASSERT_NE(menu->Window()->Child(), nullptr);
  // Opening a sub-menu with the keyboard highlights its first item at once, so a single Down below
  // reaches "Two".
  EXPECT_EQ(menu->Window()->Child()->Highlighted(), 0);
  EXPECT_TRUE(SaveWindowToPng(menu->Window()->Child()->Handle(), "menus_submenu.png"));
  sim.KeyPress(VK_DOWN);
  sim.KeyPress(VK_RETURN);
  ProcessPendingMessages();
  EXPECT_EQ(clicks, std::vector<std::string>{"Two"});
  // Choosing in the sub-menu closes the whole chain, not just the sub-menu.
  EXPECT_EQ(menu->Window(), nullptr);
}

TEST_F(MenusTest, PopupHotkeyLetterChoosesAndEscapeCancels) {
  TPopupMenu* menu = MakePopup();
  int closed = 0;
  menu->OnClose = [&](TObject*) { ++closed; };
  menu->Popup(10, 10);
  ProcessPendingMessages();
  sim.KeyPress('S');  // Save is disabled: nothing
  ProcessPendingMessages();
  ASSERT_NE(menu->Window(), nullptr);
  sim.KeyPress(VK_ESCAPE);
  ProcessPendingMessages();
  EXPECT_EQ(menu->Window(), nullptr);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(clicks.empty());
  // The same menu object can be opened again after Escape has closed it.
  menu->Popup(10, 10);
  ProcessPendingMessages();
  // The marked letter counts, not the first: the caption is "E&xit".
  sim.KeyPress('X');
  ProcessPendingMessages();
  EXPECT_EQ(clicks, std::vector<std::string>{"E&xit"});
}

TEST_F(MenusTest, PopupFreedWhileOpenLeavesNoWindow) {
  TPopupMenu* menu = MakePopup();
  menu->Popup(10, 10);
  HWND hwnd = menu->Window()->Handle();
  // The menu has an owner too, so deleting it here must also take it off the owner's list, or
  // TearDown would free it again.
  delete menu;
  EXPECT_FALSE(IsWindow(hwnd));
}

// A host window that shows a main menu bar along its top edge.
struct BarHost {
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until the test stores the menu after creating the window. Messages sent during creation
    // therefore go to the default handling.
    auto* menu = reinterpret_cast<TMainMenu*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // The same rectangle as in the test, so the bar is painted, clicked and measured with one
    // geometry.
    RECT bar{0, 0, 300, TMainMenu::BarHeight()};
    if (menu && message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
      FillRect(dc, &client, b);
      DeleteObject(b);
      menu->PaintBar(dc, bar);
      EndPaint(hwnd, &ps);
      return 0;
    }
    if (menu && message == WM_LBUTTONDOWN) {
      // The message carries client coordinates, and the bar's rectangle is in the same ones.
      menu->BarMouseDown(hwnd, bar, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
};

TEST_F(MenusTest, MainMenuBarOpensItsDropDownAndAnItemClickFiresOnClick) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &BarHost::Proc;
  wc.lpszClassName = "OrvMenuBarHost";
  RegisterClassA(&wc);
  auto* menu = new TMainMenu(owner.get());
  TMenuItem* file = NewItem(owner.get(), "&File");
  file->Add(NewItem(owner.get(), "&New", &clicks));
  file->Add(NewItem(owner.get(), "&Open", &clicks));
  menu->Items()->Add(file);
  TMenuItem* help = NewItem(owner.get(), "&Help");
  help->Add(NewItem(owner.get(), "&About", &clicks));
  menu->Items()->Add(help);
  // A popup-style window has no frame, so its client area starts at (50, 40) on the screen, which
  // the position checks below rely on.
  HWND host = CreateWindowExA(0, "OrvMenuBarHost", "", WS_POPUP | WS_VISIBLE, 50, 40, 300, 120, 0, 0, 0, nullptr);
  SetWindowLongPtr(host, GWLP_USERDATA, LONG_PTR(menu));
  // The menu has just been attached, so anything painted earlier lacks the bar; this asks for a
  // new painting.
  InvalidateRect(host, nullptr, TRUE);
  ProcessPendingMessages();

  HDC dc = GetDC(host);
  RECT bar{0, 0, 300, TMainMenu::BarHeight()};
  // The device context is needed because the width of the names before Help decides where it
  // starts.
  RECT helpRect = menu->BarItemRect(dc, bar, 1);
  ReleaseDC(host, dc);
  EXPECT_GT(helpRect.left, 0);
  sim.Click(host, (helpRect.left + helpRect.right) / 2, 5);
  ProcessPendingMessages();
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_EQ(menu->OpenIndex(), 1);
  RECT dr;
  GetWindowRect(menu->DropDown()->Handle(), &dr);
  // The drop-down hangs from the lower left corner of its name: the host's screen position plus
  // the name's client position.
  EXPECT_EQ(dr.left, 50 + helpRect.left);
  EXPECT_EQ(dr.top, 40 + bar.bottom);
  EXPECT_TRUE(SaveWindowToPng(host, "menus_bar.png"));
  EXPECT_TRUE(SaveWindowToPng(menu->DropDown()->Handle(), "menus_bar_dropdown.png"));

  HWND drop = menu->DropDown()->Handle();
  POINT a = Centre(menu->DropDown(), 0);
  sim.Click(drop, a.x, a.y);
  ProcessPendingMessages();
  EXPECT_EQ(clicks, std::vector<std::string>{"&About"});
  EXPECT_EQ(menu->DropDown(), nullptr);
  // The host goes while the menu still exists, since its window procedure uses the stored menu
  // pointer.
  DestroyWindow(host);
}

}  // namespace
