/*
 * Tests a list box and a combo box holding the same ten items, using simulated clicks and keys on
 * a shown form. Both controls write their events into one shared list, so a test can check what
 * fired and in what order. The main rule throughout is that a choice made by the user fires an
 * event while the same change made from code stays silent. Input is followed by a run of the
 * message queue before results are read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

class ListsTest : public ::testing::Test {
protected:
  // Both controls belong to the form, so they are not deleted here. The items run from Apple at 0
  // to Mango at 9, each with a different first letter, and the tests use these indexes directly.
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(30, 30, 360, 260);
    list = new TListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(8, 8, 150, 100);
    combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(180, 8, 150, 21);
    for (const char* s : {"Apple", "Banana", "Cherry", "Date", "Elder", "Fig", "Grape", "Kiwi", "Lemon", "Mango"}) {
      list->Items()->Add(s);
      combo->Items()->Add(s);
    }
    // The entry holds the index as it is during the event, so the selection must be updated before
    // OnClick fires.
    list->OnClick = [this](TObject*) { events.push_back("list click " + std::to_string(list->ItemIndex())); };
    combo->OnChange = [this](TObject*) { events.push_back("change " + std::string(combo->Text().c_str())); };
    form->Show();
    ProcessPendingMessages();
  }
  // The controls go with the form; the queue and the input state are then cleared for the next
  // test.
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }
  // Clicks the middle of the row's height, 10 in from its left edge. The rectangle is read at the
  // time of the call, so it follows the scroll position.
  void ClickItem(int index, unsigned modifiers = kModNone) {
    const TRect r = list->ItemRect(index);
    sim.Click(list->Handle(), r.Left + 10, (r.Top + r.Bottom) / 2, MouseButton::Left, modifiers);
    ProcessPendingMessages();
  }

  std::unique_ptr<TForm> form;
  TListBox* list = nullptr;
  TComboBox* combo = nullptr;
  std::vector<std::string> events;
  InputSimulator sim;
};

TEST_F(ListsTest, ListItemIndexFromCodeIsTolerantAndSilent) {
  list->SetItemIndex(3);
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_TRUE(list->Selected(3));
  // Valid indexes are 0 to 9. Anything else clears the selection, even though 3 was selected
  // before.
  for (int bad : {-5, 10, 1000}) {
    list->SetItemIndex(bad);
    EXPECT_EQ(list->ItemIndex(), -1) << bad;
  }
  EXPECT_TRUE(events.empty());
  // Asking about a row that does not exist throws, unlike setting one.
  EXPECT_THROW(list->Selected(10), EListError);
}

TEST_F(ListsTest, ListSelectionFollowsDeletedItems) {
  list->SetItemIndex(9);
  // Deleting the selected row leaves nothing selected; the selection does not slide to a
  // neighbour.
  list->Items()->Delete(9);
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(2);
  list->Clear();
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(0);  // empty list: nothing, no error
  EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ListsTest, ListClickAndKeysSelectAndFireOnClick) {
  ClickItem(2);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_TRUE(list->Focused());
  Key(VK_DOWN);
  Key(VK_END);
  Key(VK_HOME);
  Key(VK_HOME);  // no change: no event
  // Five inputs give four events, because the second Home finds row 0 already selected.
  std::vector<std::string> want{"list click 2", "list click 3", "list click 9", "list click 0"};
  EXPECT_EQ(events, want);
  EXPECT_EQ(list->TopIndex(), 0);
  Key(VK_END);
  EXPECT_GT(list->TopIndex(), 0);  // scrolled to show the last item
  // A typed letter jumps to the item that begins with it, whatever its case, here from Mango back
  // up to Cherry.
  sim.Type("c");
  ProcessPendingMessages();
  EXPECT_EQ(list->ItemIndex(), 2);  // Cherry
}

TEST_F(ListsTest, MultiSelectWithCtrlAndShift) {
  list->SetMultiSelect(true);
  ClickItem(1);
  // Ctrl toggles one row and leaves the others, so 1 and 3 are selected, and 3 becomes the anchor.
  ClickItem(3, kModCtrl);
  EXPECT_EQ(list->SelCount(), 2);
  // Shift replaces the selection with the range from anchor 3 to 5, which is why row 1 drops out
  // and the count is 3.
  ClickItem(5, kModShift);  // range from the last anchor
  EXPECT_EQ(list->SelCount(), 3);
  EXPECT_TRUE(list->Selected(3) && list->Selected(4) && list->Selected(5));
  EXPECT_FALSE(list->Selected(1));
  ClickItem(4, kModCtrl);
  EXPECT_FALSE(list->Selected(4));
  list->SelectAll();
  EXPECT_EQ(list->SelCount(), 10);
  list->ClearSelection();
  EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(ListsTest, OwnerDrawnListAsksForEveryShownItem) {
  list->SetStyle(lbOwnerDrawFixed);
  std::vector<int> drawn;
  list->OnDrawItem = [&](TWinControl* c, int index, TRect, TOwnerDrawState) {
    EXPECT_EQ(c, list);
    drawn.push_back(index);
  };
  list->Repaint();
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), 0);
  EXPECT_GE(int(drawn.size()), list->VisibleItemCount());
  // One more than the visible count is allowed for a last row that is only partly in view.
  EXPECT_LE(int(drawn.size()), list->VisibleItemCount() + 1);
}

TEST_F(ListsTest, ComboItemIndexAndTextFromCodeFireNothing) {
  combo->SetItemIndex(2);
  EXPECT_EQ(combo->Text(), "Cherry");
  // An index outside the list clears the text along with the selection.
  combo->SetItemIndex(42);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
  // Text set from code is looked up among the items, so Fig selects row 5.
  combo->SetText("Fig");
  EXPECT_EQ(combo->ItemIndex(), 5);
  combo->SetText("Pear");  // any text in the edit style
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "Pear");
  // This style can show nothing but an item, so the free text Pear is lost on the switch.
  combo->SetStyle(csDropDownList);
  EXPECT_EQ(combo->Text(), "");  // no item holds it
  combo->SetText("Kiwi");
  EXPECT_EQ(combo->ItemIndex(), 7);
  combo->SetText("Pear");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_TRUE(events.empty());
  combo->Items()->Clear();
  combo->SetItemIndex(0);  // empty list: nothing, no error
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ListsTest, ComboKeysChooseWithOnSelectOrOnChange) {
  combo->SetFocus();
  ProcessPendingMessages();
  // With nothing selected, the first Down goes to row 0 and the second to row 1, each firing at
  // once.
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"change Apple", "change Banana"}));
  int selects = 0;
  combo->OnSelect = [&](TObject*) { ++selects; };
  Key(VK_UP);
  EXPECT_EQ(selects, 1);  // OnSelect takes the place of OnChange
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(combo->Text(), "Apple");
}

TEST_F(ListsTest, ComboTypingEditsTextAndFiresOnChange) {
  combo->SetFocus();
  ProcessPendingMessages();
  sim.Type("Da");
  ProcessPendingMessages();
  sim.Type("te");
  ProcessPendingMessages();
  EXPECT_EQ(combo->Text(), "Date");
  EXPECT_EQ(combo->ItemIndex(), 3);
  Key(VK_BACK);
  EXPECT_EQ(combo->Text(), "Dat");
  EXPECT_EQ(combo->ItemIndex(), -1);
  // Four typed letters and one Backspace, one change each.
  EXPECT_EQ(events.size(), 5u);
  // The text is already three long, so the next letter is refused.
  combo->SetMaxLength(3);
  sim.Type("x");
  ProcessPendingMessages();
  EXPECT_EQ(combo->Text(), "Dat");
}

TEST_F(ListsTest, ComboEditShowsTheWindowsCaretAfterItsText) {
  combo->SetText("Fig");
  combo->SetFocus();
  ProcessPendingMessages();
  CaretState caret = GetCaretState();
  ASSERT_EQ(caret.owner, combo->Handle());
  EXPECT_TRUE(caret.drawn);
  // GetCaretState returned a snapshot, so it is asked again after typing and this old position
  // stays comparable.
  const int afterFig = caret.pos.x;
  sim.Type("s");
  ProcessPendingMessages();
  EXPECT_GT(GetCaretState().pos.x, afterFig);  // it follows the text
  Key(VK_F4);  // no caret while the list is down
  EXPECT_EQ(GetCaretState().owner, 0u);
  Key(VK_ESCAPE);
  EXPECT_EQ(GetCaretState().owner, combo->Handle());
  list->SetFocus();
  ProcessPendingMessages();
  EXPECT_EQ(GetCaretState().owner, 0u);  // the list box has no caret, and the combo's went
  // Without an edit field there is no place for a caret, even with the focus.
  combo->SetStyle(csDropDownList);
  combo->SetFocus();
  ProcessPendingMessages();
  EXPECT_EQ(GetCaretState().owner, 0u);
}

TEST_F(ListsTest, ComboDropDownListIsAWindowAndAClickChooses) {
  combo->SetStyle(csDropDownList);
  combo->SetDropDownCount(4);
  int drops = 0, closes = 0;
  combo->OnDropDown = [&](TObject*) { ++drops; };
  combo->OnCloseUp = [&](TObject*) { ++closes; };
  combo->SetItemIndex(1);
  // In the list style a click on the field itself opens the list, not just one on the arrow.
  sim.Click(combo->Handle(), 20, 10);
  ProcessPendingMessages();
  ASSERT_TRUE(combo->DroppedDown());
  // Saved now, because the list window no longer exists when its end is checked.
  HWND popup = combo->ListWindow()->Handle();
  RECT wr;
  GetWindowRect(popup, &wr);
  const TPoint below = combo->ClientToScreen(TPoint(0, combo->Height()));
  EXPECT_EQ(wr.left, below.x);
  EXPECT_EQ(wr.top, below.y);
  // Ten items are held to the drop-down count of four rows.
  EXPECT_EQ(wr.bottom - wr.top, 4 * combo->ItemHeight() + 2);
  EXPECT_EQ(combo->ListWindow()->HotIndex(), 1);
  EXPECT_TRUE(SaveWindowToPng(popup, "lists_combo_dropdown.png"));
  const TRect item = combo->ListWindow()->ItemRect(3);
  sim.Click(popup, item.Left + 5, (item.Top + item.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(combo->ItemIndex(), 3);
  // Only the click is logged; setting index 1 from code above left no entry.
  EXPECT_EQ(events, std::vector<std::string>{"change Date"});
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(closes, 1);
}

TEST_F(ListsTest, ComboDroppedListTakesKeysAndEscapeCancels) {
  combo->SetFocus();
  ProcessPendingMessages();
  Key(VK_F4);
  ASSERT_TRUE(combo->DroppedDown());
  // The hot row starts at none, so six steps reach row 5, still within the rows shown.
  for (int i = 0; i < 6; ++i) Key(VK_DOWN);
  EXPECT_EQ(combo->ListWindow()->HotIndex(), 5);
  EXPECT_EQ(combo->ListWindow()->TopIndex(), 0);
  for (int i = 0; i < 3; ++i) Key(VK_DOWN);
  // Nine steps in all reach row 8, so the view moves to rows 1 to 8.
  EXPECT_EQ(combo->ListWindow()->TopIndex(), 1);  // 8 rows shown, the ninth scrolled in
  Key(VK_ESCAPE);
  EXPECT_FALSE(combo->DroppedDown());
  // Moving through the open list is no choice yet; Escape throws it away without an event.
  EXPECT_TRUE(events.empty());
  Key(VK_F4);
  // Nothing was chosen before, so the hot row starts from none again and one step gives row 0.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(events, std::vector<std::string>{"change Apple"});
}

TEST_F(ListsTest, DisabledControlsTakeNoInput) {
  list->SetEnabled(false);
  combo->SetEnabled(false);
  ClickItem(2);
  // Aims near the right edge of the combo. Neither this nor the list click may select, open or
  // fire anything.
  sim.Click(combo->Handle(), combo->Width() - 5, 10);
  ProcessPendingMessages();
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_TRUE(events.empty());
}

}  // namespace
