// The check list box, the masked edit and the up-down control with its buddy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/TypInfo.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace stdcontrols_test {
namespace {

using ControlsTest = FormFixture;

// Turns an AnsiString into a std::string, which the test macros can compare and print.
std::string S(const AnsiString& s) { return s.c_str(); }

// ---- TCheckListBox -------------------------------------------------------------

class CheckListTest : public FormFixture {
protected:
  TCheckListBox* list = nullptr;
  // Entries read "click <item>" or "check <item> <state>", with the state as a number: 0 for
  // unchecked, 1 for checked.
  std::vector<std::string> events;

  void SetUp() override {
    FormFixture::SetUp();
    list = Add<TCheckListBox>(10, 10, 180, 120);
    for (const char* s : {"Referrers", "Method", "Browser", "Country"}) list->Items()->Add(s);
    list->OnClick = [this](TObject*) { events.push_back("click " + std::to_string(list->ItemIndex())); };
    list->OnClickCheck = [this](TObject*) {
      events.push_back("check " + std::to_string(list->ItemIndex()) + " " +
                       std::to_string(int(list->State(list->ItemIndex()))));
    };
    ShowForm();
  }
  // x counts from the left edge of the item: below CheckWidth it hits the box, beyond that the
  // text. The click lands at mid-height of the row.
  void ClickItem(int index, int x) {
    const TRect r = list->ItemRect(index);
    ClickAt(list, r.Left + x, (r.Top + r.Bottom) / 2);
  }
};

TEST_F(CheckListTest, MarksBelongToTheirItemsAndCodeRaisesNoEvent) {
  list->SetChecked(1, true);
  list->SetState(3, cbGrayed);
  EXPECT_TRUE(list->Checked(1));
  // Grayed is a state of its own and does not count as checked.
  EXPECT_FALSE(list->Checked(3));
  EXPECT_EQ(list->State(3), cbGrayed);
  // Marks move with their items; a new item starts unchecked.
  list->Items()->Delete(0);
  // With item 0 gone, the mark of item 1 is now at 0 and the grayed one of item 3 at 2.
  EXPECT_TRUE(list->Checked(0));
  EXPECT_EQ(list->State(2), cbGrayed);
  list->Items()->Insert(0, "User name");
  EXPECT_FALSE(list->Checked(0));
  EXPECT_TRUE(list->Checked(1));
  list->Items()->Exchange(1, 3);
  EXPECT_TRUE(list->Checked(3));
  // Clearing drops the marks too, or the next item added at index 0 could inherit an old one.
  list->Items()->Clear();
  list->Items()->Add("Referrers");
  EXPECT_FALSE(list->Checked(0));
  // No call so far came from the user, so neither OnClick nor OnClickCheck may have run.
  EXPECT_TRUE(events.empty());
  EXPECT_THROW(list->Checked(1), EListError);
  EXPECT_THROW(list->SetChecked(-1, true), EListError);
}

TEST_F(CheckListTest, ClickOnTheBoxTogglesAfterSelectingAndOnTheTextOnlySelects) {
  ClickItem(2, list->CheckWidth() + 20);
  EXPECT_EQ(events, (std::vector<std::string>{"click 2"}));
  EXPECT_FALSE(list->Checked(2));
  events.clear();
  ClickItem(1, 5);
  // The item is selected before its box toggles, so "click" comes first, and OnClickCheck already
  // sees the new state.
  EXPECT_EQ(events, (std::vector<std::string>{"click 1", "check 1 1"}));
  ClickItem(1, 5);
  EXPECT_EQ(events.back(), "check 1 0");
  // Space toggles the current item; a disabled item stays as it is.
  events.clear();
  Key(VK_SPACE);
  EXPECT_EQ(events, (std::vector<std::string>{"check 1 1"}));
  list->SetItemEnabled(1, false);
  Key(VK_SPACE);
  ClickItem(1, 5);
  // The mark set by the first Space survives both a key and a click, and the count of 1 shows that
  // neither raised an event.
  EXPECT_TRUE(list->Checked(1));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(CheckListTest, AGrayedCycleWhenAllowed) {
  list->SetAllowGrayed(true);
  std::vector<int> states;
  for (int i = 0; i < 3; ++i) {
    ClickItem(0, 5);
    states.push_back(int(list->State(0)));
  }
  // With grayed allowed, an unchecked box goes to grayed, then checked, then back to unchecked.
  EXPECT_EQ(states, (std::vector<int>{cbGrayed, cbChecked, cbUnchecked}));
  list->SetItemEnabled(2, false);
  // The last argument, false, leaves disabled items out, so item 2 keeps its unchecked state.
  list->CheckAll(cbChecked, true, false);
  EXPECT_TRUE(list->Checked(0) && list->Checked(1) && list->Checked(3));
  EXPECT_FALSE(list->Checked(2));
}

TEST_F(CheckListTest, ACheckedItemLooksDifferent) {
  const TRect box(list->ItemRect(0).Left, list->ItemRect(0).Top, list->ItemRect(0).Left + list->CheckWidth(),
                  list->ItemRect(0).Bottom);
  // Only the box's part of the row is counted, so the item's text cannot affect the result.
  const int darkBefore = CountColour(list, clBlack, box);
  list->SetChecked(0, true);
  Pump();
  EXPECT_GT(CountColour(list, clBlack, box), darkBefore);
}

// ---- TMaskEdit -----------------------------------------------------------------

TEST(EditMask, TextAndFieldFollowTheMask) {
  // The field is what the edit displays, blanks included; backText is what is read back from that
  // field.
  struct Case {
    const char* mask;
    const char* text;
    const char* field;
    const char* backText;
  };
  const Case cases[] = {
      {"!99;1;_", " 0", "_0", " 0"},
      {"!99;1;_", "5", "_5", " 5"},
      {"!99;1;_", "01", "01", "01"},
      {"!99;1;_", "", "__", "  "},
      {"!99;1;_", "x7", "_7", " 7"},
      {"!99;1;_", "123", "12", "12"},
      {"99;1;_", "5", "5_", "5 "},
      {"00/00;1;*", "12/34", "12/34", "12/34"},
      {"00/00;1;*", "1234", "12/34", "12/34"},
      {"00/00;0;*", "1234", "12/34", "1234"},
      {"00/00;0;*", "12", "12/**", "12"},
      {"!00/00;0;*", "34", "**/34", "34"},
      {">LL<ll;1;_", "abCD", "ABcd", "ABcd"},
      {"\\(999\\);1;_", "(12)", "(12_)", "(12 )"},
  };
  for (const Case& c : cases) {
    const TEditMask mask{AnsiString(c.mask)};
    const std::string field = mask.FieldFromText(c.text);
    EXPECT_EQ(field, c.field) << c.mask << " / " << c.text;
    EXPECT_EQ(mask.TextFromField(field), c.backText) << c.mask << " / " << c.text;
  }
  EXPECT_EQ(S(FormatMaskText("!99;1;_", "7")), " 7");
  // An empty mask lets the text through unchanged.
  EXPECT_EQ(S(FormatMaskText("", "as is")), "as is");
}

TEST_F(ControlsTest, MaskedEditTypesOverPositionsAndRefusesWhatTheMaskDoesNot) {
  auto* edit = Add<TMaskEdit>(10, 10, 80, 21);
  std::vector<std::string> seen;
  edit->SetText(" 0");
  // The text was set before the mask, so it has to be fitted to the mask now: the leading space
  // becomes a blank, "_0".
  edit->SetEditMask("!99;1;_");
  EXPECT_EQ(S(edit->EditText()), "_0");
  EXPECT_EQ(S(edit->Text()), " 0");
  // Attached after the text and mask are set, so that seen holds only what typing and deleting
  // cause.
  edit->OnChange = [&](TObject*) { seen.push_back(S(edit->Text())); };
  ShowForm();
  ClickAt(edit, 3, 5);
  Key(VK_HOME);
  // A key replaces the character at its position and does not push the rest along: "_0" becomes
  // "40".
  Type("4");
  EXPECT_EQ(S(edit->EditText()), "40");
  Type("x");  // not a digit: refused, nothing changes
  Type("2");
  EXPECT_EQ(S(edit->EditText()), "42");
  Type("9");  // past the last position
  EXPECT_EQ(S(edit->EditText()), "42");
  // Backspace puts a blank where the digit was, so the field keeps its length.
  Key(VK_BACK);
  EXPECT_EQ(S(edit->EditText()), "4_");
  EXPECT_EQ(S(edit->Text()), "4 ");
  // A selection is emptied by the next key and the key goes to its start.
  edit->SelectAll();
  Type("0");
  EXPECT_EQ(S(edit->EditText()), "0_");
  edit->SelectAll();
  Key(VK_DELETE);
  EXPECT_EQ(S(edit->Text()), "  ");
  // One entry for each key that changed something. The refused "x" and the "9" past the end left
  // none, and typing over the selection gave a single "0 ".
  EXPECT_EQ(seen, (std::vector<std::string>{"40", "42", "4 ", "0 ", "  "}));
  EXPECT_TRUE(edit->Modified());
  // Published Text and EditMask go through the mask too.
  SetStrProp(edit, "Text", "7");
  EXPECT_EQ(S(edit->EditText()), "_7");
  EXPECT_EQ(S(GetStrProp(edit, "EditMask")), "!99;1;_");
}

TEST_F(ControlsTest, CtrlZUndoesAMaskedEditsLastChange) {
  auto* edit = Add<TMaskEdit>(10, 10, 120, 21);
  edit->SetEditMask("00:00;1;_");
  edit->SetText("08:30");
  ShowForm();
  ClickAt(edit, 3, 5);
  Key(VK_HOME);
  // From "08:30" the keys give "18:30", "12:30" and, past the colon, "12:40".
  Type("124");  // typing over the positions, past the literal: one change
  EXPECT_EQ(S(edit->EditText()), "12:40");
  // The three keys are undone together, because typing without a break counts as one change.
  Key('Z', kModCtrl);
  EXPECT_EQ(S(edit->EditText()), "08:30");
  // A second Ctrl+Z undoes the undo, so the two states swap.
  Key('Z', kModCtrl);
  EXPECT_EQ(S(edit->EditText()), "12:40");
  // The caret is back behind the 4, so that digit goes, as a change apart from the typing before
  // it.
  Key(VK_BACK);
  EXPECT_EQ(S(edit->EditText()), "12:_0");
  Key('Z', kModCtrl);
  EXPECT_EQ(S(edit->EditText()), "12:40");
}

TEST_F(ControlsTest, MaskedEditStepsOverLiteralsAndWithoutAMaskIsAnEdit) {
  auto* edit = Add<TMaskEdit>(10, 10, 120, 21);
  edit->SetEditMask("00:00;1;_");
  ShowForm();
  ClickAt(edit, 3, 5);
  Key(VK_HOME);
  Type("1234");
  EXPECT_EQ(S(edit->EditText()), "12:34");
  // Two steps left from the end put the caret just behind the colon, where Backspace would meet
  // the literal first.
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_BACK);  // the literal is skipped: the digit before it goes
  EXPECT_EQ(S(edit->EditText()), "1_:34");
  edit->SetEditMask("");
  // Removing the mask keeps the text as it was read through it: the colon stays and the blank is
  // now a real space.
  EXPECT_EQ(S(edit->Text()), "1 :34");
  Key(VK_END);
  Type("x");
  EXPECT_EQ(S(edit->Text()), "1 :34x");
}

// ---- TUpDown ---------------------------------------------------------------------

class UpDownTest : public FormFixture {
protected:
  TMaskEdit* edit = nullptr;
  TUpDown* updown = nullptr;
  std::vector<std::string> seen;

  void SetUp() override {
    FormFixture::SetUp();
    edit = Add<TMaskEdit>(10, 10, 60, 21);
    edit->SetEditMask("!99;1;_");
    updown = Add<TUpDown>(0, 0, 16, 24);
    updown->SetMin(0);
    updown->SetMax(99);
    // Associating moves the control to its buddy and writes the position there, so the range is
    // set first. OnChange is attached afterwards, which keeps this first write out of seen.
    updown->SetAssociate(edit);
    edit->OnChange = [this](TObject*) { seen.push_back(S(edit->Text())); };
    ShowForm();
  }
  void ClickButton(TUDBtnType button) {
    // The upper half of the control is btNext and the lower half btPrev, so a click near the top
    // or the bottom edge is sure to hit the right one.
    ClickAt(updown, updown->Width() / 2, button == btNext ? 2 : updown->Height() - 3);
  }
};

TEST_F(UpDownTest, SitsInsideTheBuddyAndWritesItsPosition) {
  // The buddy gives up the 16 pixels the buttons need, 60 - 16 = 44, and they take its height of
  // 21 in place of their own 24.
  EXPECT_EQ(edit->Width(), 60 - 16);
  EXPECT_EQ(updown->Left(), edit->Left() + edit->Width());
  EXPECT_EQ(updown->Top(), edit->Top());
  EXPECT_EQ(updown->Height(), edit->Height());
  EXPECT_EQ(S(edit->Text()), " 0");
  updown->SetPosition(5);
  EXPECT_EQ(seen, (std::vector<std::string>{" 5"}));
  updown->SetPosition(5);  // the same position writes nothing
  updown->SetPosition(500);
  // 500 is clamped to the maximum of 99, and the clamped value is what the buddy gets.
  EXPECT_EQ(updown->Position(), 99);
  EXPECT_EQ(seen, (std::vector<std::string>{" 5", "99"}));
}

TEST_F(UpDownTest, ButtonsStepFromTheTypedNumberAndStopAtTheEnds) {
  std::vector<int> clicks;
  updown->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(int(b)); };
  edit->SetText("07");
  // Drops what SetText itself reported, so that only the button's own write remains.
  seen.clear();
  ClickButton(btNext);
  // The step starts from the 7 typed into the buddy and not from the control's earlier position of
  // 0.
  EXPECT_EQ(updown->Position(), 8);
  EXPECT_EQ(seen, (std::vector<std::string>{" 8"}));
  ClickButton(btPrev);
  EXPECT_EQ(S(edit->Text()), " 7");
  updown->SetPosition(0);
  // Already at the minimum: the position stays at 0, but OnClick still runs, as the list of clicks
  // below shows.
  ClickButton(btPrev);
  EXPECT_EQ(updown->Position(), 0);
  // With Wrap, a step down from 0 goes to the maximum, 99, instead of stopping.
  updown->SetWrap(true);
  ClickButton(btPrev);
  EXPECT_EQ(updown->Position(), 99);
  EXPECT_EQ(clicks, (std::vector<int>{btNext, btPrev, btPrev, btPrev}));
  // Arrow keys in the buddy press the buttons.
  ClickAt(edit, 3, 5);
  // Wrap is still on: Up goes from 99 to 0, the first Down back to 99 and the second to 98.
  Key(VK_UP);
  EXPECT_EQ(updown->Position(), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(S(edit->Text()), "98");
  // OnChanging may refuse.
  updown->OnChanging = [](TObject*, bool& allow) { allow = false; };
  // The refusal leaves the position at 98.
  ClickButton(btNext);
  EXPECT_EQ(updown->Position(), 98);
}

TEST_F(ControlsTest, UpDownWritesThousandsAndLetsItsBuddyGoFirst) {
  auto* edit = Add<TEdit>(10, 10, 80, 21);
  auto* updown = Add<TUpDown>(0, 0, 16, 24);
  updown->SetMax(5000);
  updown->SetAssociate(edit);
  updown->SetPosition(1234);
  EXPECT_EQ(S(edit->Text()), "1,234");
  // The buddy is rewritten at once, without waiting for the next change of position.
  updown->SetThousands(false);
  EXPECT_EQ(S(edit->Text()), "1234");
  // A control of another parent is no buddy.
  auto* panel = Add<TPanel>(100, 100, 100, 50);
  auto* other = Add<TEdit>(5, 5, 60, 21, panel);
  updown->SetAssociate(other);
  // The refused control does not become the buddy, and the old one is let go as well.
  EXPECT_EQ(updown->Associate(), nullptr);
  updown->SetAssociate(edit);
  delete edit;
  EXPECT_EQ(updown->Associate(), nullptr);
  // With the buddy deleted there is nothing to write to; setting a position must still work and
  // not touch the freed edit.
  updown->SetPosition(10);
}

}  // namespace
}  // namespace stdcontrols_test
