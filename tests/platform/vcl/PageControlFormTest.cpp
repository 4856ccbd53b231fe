/*
 * Builds one form with a menu bar, a header and two tabbed pages of controls, then works it as a
 * user would and saves a picture at three stages. The whole story is a single test whose steps
 * lean on each other: the counters opened and localRuns run on from step to step, so each expected
 * value depends on the clicks and shortcuts before it. Simulated input and repaints travel through
 * the message queue, so the queue is pumped before a result is checked. The controls have the form
 * as owner, and freeing the form ends their lives too.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Paints the whole form afresh, children included, before its picture is taken.
void RedrawAll(TForm* form) {
  // RDW_UPDATENOW paints inside the call rather than at some later message, and the pump that
  // follows handles what is still queued.
  RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ProcessPendingMessages();
}

// A form with a menu bar, a header, a page control holding a tree, a list,
// a combo box and a date picker: rendered for a person to look at.
TEST(PageControlFormTest, FormWithListsPagesMenuAndTreeRenders) {
  ResetInputState();
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption("Controls");
  form->SetBounds(10, 10, 480, 360);

  auto* menu = new TMainMenu(form.get());
  int opened = 0;
  for (const char* caption : {"&File", "&View", "&Help"}) {
    auto* top = new TMenuItem(form.get());
    top->SetCaption(caption);
    auto* sub = new TMenuItem(form.get());
    sub->SetCaption("&Open...");
    // The three drop-down items share this shortcut and one counter, yet one key press must run
    // just one of them: opened goes from 1 to 2 further down, not to 4.
    sub->SetShortCut(ShortCut('O', scCtrl));
    sub->OnClick = [&](TObject*) { ++opened; };
    top->Add(sub);
    menu->Items()->Add(top);
  }
  form->SetMenu(menu);

  auto* header = new THeaderControl(form.get());
  header->SetParent(form.get());
  for (const char* t : {"Name", "Visits", "Bytes"}) {
    THeaderSection* s = header->Sections()->Add();
    s->SetText(t);
    s->SetWidth(100);
  }

  auto* pages = new TPageControl(form.get());
  pages->SetParent(form.get());
  pages->SetAlign(alClient);
  auto* treeSheet = new TTabSheet(form.get());
  treeSheet->SetCaption("&Tree");
  treeSheet->SetPageControl(pages);
  auto* listSheet = new TTabSheet(form.get());
  listSheet->SetCaption("&Lists");
  listSheet->SetPageControl(pages);

  auto* tree = new TTreeView(form.get());
  tree->SetParent(treeSheet);
  tree->SetAlign(alClient);
  TTreeNode* root = tree->Items()->Add(nullptr, "Site");
  TTreeNode* logs = tree->Items()->AddChild(root, "Logs");
  tree->Items()->AddChild(logs, "access.log");
  tree->Items()->AddChild(logs, "error.log");
  tree->Items()->AddChild(root, "Reports");
  tree->Items()->Add(nullptr, "Settings");
  // Passing true opens the nodes below as well, so the two files under Logs are in the picture.
  root->Expand(true);
  tree->SetSelected(logs);

  auto* list = new TListBox(form.get());
  list->SetParent(listSheet);
  list->SetBounds(8, 8, 150, 120);
  auto* combo = new TComboBox(form.get());
  combo->SetParent(listSheet);
  combo->SetBounds(170, 8, 150, 21);
  for (const char* s : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}) {
    list->Items()->Add(s);
    combo->Items()->Add(s);
  }
  list->SetItemIndex(2);
  combo->SetItemIndex(1);
  auto* picker = new TDateTimePicker(form.get());
  picker->SetParent(listSheet);
  picker->SetBounds(170, 40, 150, 21);
  picker->SetDateTime(EncodeDate(2025, 6, 30));

  form->Show();
  tree->SetFocus();
  ProcessPendingMessages();
  RedrawAll(form.get());
  // An assertion that stops the test, since the next lines go through the bar's pointer.
  ASSERT_NE(menu->Bar(), nullptr);
  EXPECT_EQ(menu->Bar()->Parent(), form.get());
  EXPECT_EQ(menu->Bar()->Top(), 0);
  EXPECT_EQ(header->Top(), menu->Bar()->Height());  // below the bar
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), "controls_form_tree.png"));

  // The list lives on the second sheet, so that sheet has to be showing before the list can take
  // the focus.
  pages->SetActivePage(listSheet);
  list->SetFocus();
  ProcessPendingMessages();
  RedrawAll(form.get());
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), "controls_form_lists.png"));

  // A menu command by simulated clicks on the bar and its drop-down.
  InputSimulator sim;
  sim.Click(menu->Bar()->Handle(), 12, 8);
  ProcessPendingMessages();
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), "controls_form_menu.png"));
  // The row's rectangle is in the drop-down's own coordinates, which is why the click is sent to
  // the drop-down's handle and not to the form's.
  const RECT item = menu->DropDown()->ItemRect(0);
  sim.Click(menu->DropDown()->Handle(), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ProcessPendingMessages();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu->DropDown(), nullptr);

  // The keys a form hands to its menus.
  EXPECT_TRUE(FormMenuShortCut(form.get(), list, ShortCut('O', scCtrl)));
  EXPECT_EQ(opened, 2);
  // No item has Ctrl+Q, and the false result tells the caller that the key was not used.
  EXPECT_FALSE(FormMenuShortCut(form.get(), list, ShortCut('Q', scCtrl)));
  auto* popup = new TPopupMenu(form.get());
  auto* local = new TMenuItem(form.get());
  local->SetCaption("Local");
  // The same shortcut as in the main menu, so that the next call has two menus to choose from.
  local->SetShortCut(ShortCut('O', scCtrl));
  int localRuns = 0;
  local->OnClick = [&](TObject*) { ++localRuns; };
  popup->Items()->Add(local);
  list->SetPopupMenu(popup);
  EXPECT_TRUE(FormMenuShortCut(form.get(), list, ShortCut('O', scCtrl)));
  EXPECT_EQ(localRuns, 1);  // the focused control's menu first
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(FormMenuAltKey(form.get(), U'h'));
  ASSERT_NE(menu->DropDown(), nullptr);
  // A lower-case h finds "&Help", the third caption, hence index 2. Opened by key, the drop-down
  // has its first row highlighted at once.
  EXPECT_EQ(menu->OpenIndex(), 2);
  EXPECT_EQ(menu->DropDown()->Highlighted(), 0);
  menu->CloseDropDown();

  // A right click on a control with a popup menu shows it there.
  sim.Click(list->Handle(), 20, 20, MouseButton::Right);
  ProcessPendingMessages();
  ASSERT_NE(popup->Window(), nullptr);
  EXPECT_EQ(popup->PopupComponent, list);
  RECT pr;
  GetWindowRect(popup->Window()->Handle(), &pr);
  // The popup's top left corner must be the clicked point itself, so the list's (20, 20) is turned
  // into screen coordinates to compare with the window rectangle.
  const TPoint at = list->ClientToScreen(TPoint(20, 20));
  EXPECT_EQ(pr.left, at.x);
  EXPECT_EQ(pr.top, at.y);
  const RECT li = popup->Window()->ItemRect(0);
  sim.Click(popup->Window()->Handle(), (li.left + li.right) / 2, (li.top + li.bottom) / 2);
  ProcessPendingMessages();
  EXPECT_EQ(localRuns, 2);
  EXPECT_EQ(popup->Window(), nullptr);

  // A click elsewhere cancels an open menu.
  int closes = 0;
  // Hooked up only now, so the close after the command above is not counted.
  popup->OnClose = [&](TObject*) { ++closes; };
  popup->Popup(300, 300);
  ProcessPendingMessages();
  ASSERT_NE(popup->Window(), nullptr);
  // The list lies at the left of the form, well clear of a popup opened at x 300, so this click
  // lands outside the menu.
  sim.Click(list->Handle(), 20, 40);
  ProcessPendingMessages();
  EXPECT_EQ(popup->Window(), nullptr);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(localRuns, 2);
  popup->OnClose = nullptr;

  // Taking the menu off the form removes its bar, and setting it again makes a new one, so the
  // form is freed below with a bar in place.
  form->SetMenu(nullptr);
  EXPECT_EQ(menu->Bar(), nullptr);
  form->SetMenu(menu);
  ASSERT_NE(menu->Bar(), nullptr);
  form.reset();  // the form, its bar and the menu it owns go together once each
  ProcessPendingMessages();
  ResetInputState();
}

}  // namespace
