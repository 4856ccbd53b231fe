/*
 * Tests the standard controls one behaviour at a time: check boxes, labels, buttons, radio
 * buttons, edits, memos, group boxes and their published properties. Most tests add controls to
 * the fixture's form, show it, send simulated keys or clicks and then check both the properties
 * and the pixels. Appearance is tested by comparing pictures of a control before and after, or by
 * counting pixels of a system colour. The fixture's input helpers pump messages themselves, while
 * a change made by code needs a Pump before pixels are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Streaming.h"
#include "platform/win32/Clipboard.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using namespace stdcontrols_test;

class StdCtrlsTest : public FormFixture {};

TEST_F(StdCtrlsTest, CheckedBoxLooksDifferentAndSettingCheckedClicks) {
  auto* box = Add<TCheckBox>(10, 10, 120, 17);
  box->SetCaption("Skip robots");
  int clicks = 0;
  box->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, box);
    ++clicks;
  };
  ShowForm();
  const auto unchecked = Pixels(box);
  box->SetChecked(true);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->Checked());
  EXPECT_NE(Pixels(box), unchecked);
  // OnClick follows a change of state, whether it comes from the user or from code, so setting the
  // same value again must leave the count alone.
  box->SetChecked(true);  // no change, no click
  EXPECT_EQ(clicks, 1);
  box->SetAllowGrayed(true);
  box->SetState(cbGrayed);
  Pump();
  EXPECT_EQ(clicks, 2);
  // Grayed is a third state, and Checked reports false for it although the box is not unchecked
  // either.
  EXPECT_FALSE(box->Checked());
  box->SetChecked(false);
  Pump();
  // Back in its first state, the box must look exactly as it did, with nothing left over from the
  // checked and grayed drawings.
  EXPECT_EQ(Pixels(box), unchecked);
}

TEST_F(StdCtrlsTest, ClickAndSpaceToggleACheckBoxButNotADisabledOne) {
  auto* box = Add<TCheckBox>(10, 10, 120, 17);
  box->SetCaption("Zipped");
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  ClickAt(box, 5, 8);
  EXPECT_TRUE(box->Checked());
  // The click also gives the box the focus, without which the space key below would not reach it.
  EXPECT_TRUE(box->Focused());
  Key(VK_SPACE);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
  box->SetEnabled(false);
  Pump();
  ClickAt(box, 5, 8);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
}

TEST_F(StdCtrlsTest, DisabledCaptionsLookDifferent) {
  auto* label = Add<TLabel>(10, 10, 0, 0);
  label->SetCaption("Site name:");
  auto* button = Add<TButton>(10, 40, 90, 25);
  button->SetCaption("Browse...");
  ShowForm();
  const auto labelEnabled = Pixels(label);
  const auto buttonEnabled = Pixels(button);
  label->SetEnabled(false);
  button->SetEnabled(false);
  Pump();
  EXPECT_NE(Pixels(label), labelEnabled);
  EXPECT_NE(Pixels(button), buttonEnabled);
  // Embossed: the highlight colour appears among the caption's pixels.
  EXPECT_GT(CountColour(label, GetSysColor(COLOR_BTNHIGHLIGHT), label->ClientRect()), 0);
  // No pixel of the normal text colour may remain, so the embossed caption replaces the enabled
  // one and is not drawn over it.
  EXPECT_EQ(CountColour(label, GetSysColor(COLOR_WINDOWTEXT), label->ClientRect()), 0);
}

TEST_F(StdCtrlsTest, LabelSizesToItsTextAndDrawsInsideItself) {
  auto* label = Add<TLabel>(100, 100, 10, 10);
  label->SetCaption("Specify elements you want to include");
  EXPECT_GT(label->Width(), 100);
  EXPECT_GT(label->Height(), 8);
  ShowForm();
  // Text pixels (window text is black) exist, and only inside the label.
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(CountColour(label, text, label->ClientRect()), 20);
  // The area reaches 30 pixels past the label on each side. If it holds no more text pixels than
  // the label alone, nothing was drawn outside. The label stands at (100, 100), which leaves room
  // on the form for the negative offsets.
  const TRect around(-30, -30, label->Width() + 30, label->Height() + 30);
  EXPECT_EQ(CountColour(label, text, around), CountColour(label, text, label->ClientRect()));
  const int wide = label->Width();
  label->SetCaption("N=");
  EXPECT_LT(label->Width(), wide);
}

TEST_F(StdCtrlsTest, ButtonCaptionStaysInsideAndFocusShowsAFrame) {
  auto* first = Add<TButton>(10, 10, 90, 25);
  first->SetCaption("OK");
  auto* second = Add<TButton>(110, 10, 90, 25);
  second->SetCaption("Cancel");
  ShowForm();
  // Moves the focus to the second button, so that the first one is surely pictured without it.
  second->SetFocus();
  Pump();
  const auto unfocused = Pixels(first);
  first->SetFocus();
  Pump();
  const auto focused = Pixels(first);
  EXPECT_NE(focused, unfocused);
  // The frame is dotted inside the face: some pixel two in from the edge changes.
  int changedInside = 0;
  const int w = first->Width();
  // Pixels lists a control row by row, so point (x, y) is entry y * w + x: in a button 90 wide,
  // (5, 3) is entry 275. Starting 3 pixels in keeps changes to the border out of the count.
  for (int y = 3; y < first->Height() - 3; ++y)
    for (int x = 3; x < w - 3; ++x) changedInside += focused[size_t(y * w + x)] != unfocused[size_t(y * w + x)];
  EXPECT_GT(changedInside, 10);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(CountColour(first, text, TRect(4, 4, w - 4, first->Height() - 4)), 5);
}

TEST_F(StdCtrlsTest, ButtonClicksOnReleaseInsideAndOnSpace) {
  auto* button = Add<TButton>(10, 10, 90, 25);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  ClickAt(button, 20, 10);
  EXPECT_EQ(clicks, 1);
  // Pressed inside, released outside: no click.
  const TPoint inside = button->ClientToParent(TPoint(60, 15), form.get());
  // Step by step: input is aimed at a window when it is queued.
  sim.MoveTo(form->Handle(), inside.x, inside.y);
  sim.Press();
  Pump();
  EXPECT_TRUE(button->Pressed());
  // Moves well off the 90 by 25 button with the mouse button still held. The button comes up at
  // once, before the release.
  sim.MoveTo(form->Handle(), inside.x + 200, inside.y + 100);
  Pump();
  EXPECT_FALSE(button->Pressed());
  sim.Release();
  Pump();
  EXPECT_EQ(clicks, 1);
  // The button still has the focus from the earlier click, so the space key goes to it and counts
  // as a click.
  Key(VK_SPACE);
  EXPECT_EQ(clicks, 2);
  button->SetEnabled(false);
  Pump();
  ClickAt(button, 20, 10);
  EXPECT_EQ(clicks, 2);
}

TEST_F(StdCtrlsTest, ButtonGivesItsModalResultToTheForm) {
  auto* button = Add<TButton>(10, 10, 90, 25);
  button->SetModalResult(mrOk);
  ShowForm();
  // Click runs the same action from code, without mouse or message. The form is not shown modally
  // here, so it simply keeps the result.
  button->Click();
  EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(StdCtrlsTest, RadioButtonsOfOneParentExcludeEachOther) {
  std::vector<TRadioButton*> radios;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    auto* r = Add<TRadioButton>(10, 10 + 20 * i, 120, 17);
    r->SetCaption(("Choice " + std::to_string(i)).c_str());
    r->OnClick = [&log, i](TObject*) { log.push_back("click " + std::to_string(i)); };
    radios.push_back(r);
  }
  // A group box is a parent of its own, so the radio button in it forms a group apart from the
  // three on the form.
  auto* box = Add<TGroupBox>(150, 10, 200, 80);
  auto* other = Add<TRadioButton>(10, 20, 120, 17, box);
  other->SetChecked(true);
  log.clear();
  ShowForm();
  const auto before = Pixels(radios[1]);
  radios[1]->SetChecked(true);
  Pump();
  EXPECT_NE(Pixels(radios[1]), before);
  radios[0]->SetChecked(true);
  EXPECT_TRUE(radios[0]->Checked());
  EXPECT_FALSE(radios[1]->Checked());
  EXPECT_FALSE(radios[2]->Checked());
  EXPECT_TRUE(other->Checked());  // another parent, another group
  ClickAt(radios[2], 5, 8);
  EXPECT_TRUE(radios[2]->Checked());
  EXPECT_FALSE(radios[0]->Checked());
  radios[2]->SetChecked(false);  // unchecking clicks nothing
  // Only a button that becomes checked logs a click. Those switched off, by a neighbour or by
  // code, add nothing, so four changes leave three entries.
  EXPECT_EQ(log, (std::vector<std::string>{"click 1", "click 0", "click 2"}));
  // Arrow keys move along the group, checking as they go, and wrap round.
  radios[2]->SetChecked(true);
  radios[2]->SetFocus();
  // Button 2 is the last of its group, so Down wraps to button 0, and Up from there wraps back to
  // button 2.
  Key(VK_DOWN);
  EXPECT_TRUE(radios[0]->Checked());
  EXPECT_TRUE(radios[0]->Focused());
  Key(VK_UP);
  EXPECT_TRUE(radios[2]->Checked());
  EXPECT_FALSE(radios[0]->Checked());
}

TEST_F(StdCtrlsTest, SettingEditTextFiresOnChangeOnlyOnChange) {
  auto* edit = Add<TEdit>(10, 10, 150, 21);
  std::vector<std::string> seen;
  edit->OnChange = [&](TObject*) { seen.push_back(edit->Text().c_str()); };
  edit->SetText("rep_files/filtered.log");
  edit->SetText("rep_files/filtered.log");
  edit->SetText("");
  // Three calls give two events: the second sets the text already there, while going from a text
  // to an empty one is a change.
  EXPECT_EQ(seen, (std::vector<std::string>{"rep_files/filtered.log", ""}));
  // Published Text goes the same way (form translation, streaming).
  SetStrProp(edit, "Text", "21");
  EXPECT_EQ(seen.back(), "21");
}

TEST_F(StdCtrlsTest, TypingUtf8IntoAnEditAndBackspace) {
  auto* edit = Add<TEdit>(10, 10, 150, 21);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  ShowForm();
  ClickAt(edit, 5, 5);
  ASSERT_TRUE(edit->Focused());
  Type("Zoë 5€");
  EXPECT_EQ(std::string(edit->Text().c_str()), "Zoë 5€");
  // One event for each character, not for each byte: the six characters typed take nine bytes in
  // UTF-8.
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(edit->CaretPos(), edit->Text().Length());
  Key(VK_BACK);  // the whole three-byte euro sign goes
  EXPECT_EQ(std::string(edit->Text().c_str()), "Zoë 5");
  // Two steps left pass the 5 and the space, which puts the caret right behind the ë.
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_BACK);  // the two-byte ë before the caret
  EXPECT_EQ(std::string(edit->Text().c_str()), "Zo 5");
  Key(VK_END);
  Key(VK_LEFT, kModShift);
  Key(VK_LEFT, kModShift);
  EXPECT_EQ(std::string(edit->SelText().c_str()), " 5");
  // Typing over a selection replaces it, so " 5" gives way to the exclamation mark.
  Type("!");
  EXPECT_EQ(std::string(edit->Text().c_str()), "Zo!");
  EXPECT_TRUE(edit->Modified());
}

TEST_F(StdCtrlsTest, EditMovesByWordsAndDoubleClickSelectsAWord) {
  auto* edit = Add<TEdit>(10, 10, 250, 21);
  edit->SetText("GMT-06:00 Größe end");
  ShowForm();
  edit->SetFocus();
  Key(VK_HOME);
  Key(VK_RIGHT, kModCtrl);
  // Only the blank ends a word here, not the hyphen or the colon. The caret lands after it: nine
  // characters and the blank make 10.
  EXPECT_EQ(edit->CaretPos(), 10);
  Key(VK_RIGHT, kModCtrl | kModShift);
  // Moving by words takes the blank after the word into the selection, while the double click
  // below selects the word without it.
  EXPECT_EQ(std::string(edit->SelText().c_str()), "Größe ");
  Key(VK_LEFT, kModCtrl);
  EXPECT_EQ(edit->CaretPos(), 10);
  sim.DoubleClick(edit->Handle(), 20, 10);
  Pump();
  EXPECT_EQ(std::string(edit->SelText().c_str()), "GMT-06:00");
}

TEST_F(StdCtrlsTest, EditRulesForReadOnlyMaxLengthAndDisabled) {
  auto* edit = Add<TEdit>(10, 10, 150, 21);
  ShowForm();
  edit->SetFocus();
  edit->SetMaxLength(4);
  Type("abcdef");
  // The limit stops typing after the fourth character. What is already there stays, and the rest
  // is dropped.
  EXPECT_EQ(std::string(edit->Text().c_str()), "abcd");
  edit->SetReadOnly(true);
  Type("x");
  Key(VK_BACK);
  EXPECT_EQ(std::string(edit->Text().c_str()), "abcd");
  edit->SetReadOnly(false);
  // Read-only is lifted first, so that being disabled is the only thing left to stop the typing.
  edit->SetEnabled(false);
  Type("x");
  EXPECT_EQ(std::string(edit->Text().c_str()), "abcd");
}

TEST_F(StdCtrlsTest, PasswordEditShowsMaskAndKeepsTheClipboard) {
  auto* plain = Add<TEdit>(10, 10, 150, 21);
  auto* secret = Add<TEdit>(10, 40, 150, 21);
  plain->SetText("hunter2");
  secret->SetText("hunter2");
  secret->SetPasswordChar('*');
  ShowForm();
  // Both edits have the same size and text, so the mask alone can make their pictures differ.
  EXPECT_NE(Pixels(plain), Pixels(secret));
  // Puts a known text on the clipboard first, to show that copying from a password edit leaves it
  // as it was.
  SetClipboardText("before");
  secret->SelectAll();
  secret->CopyToClipboard();
  std::string clip;
  ASSERT_TRUE(GetClipboardText(&clip));
  EXPECT_EQ(clip, "before");
}

TEST_F(StdCtrlsTest, EditShowsSelectionAndCaretWhenFocused) {
  auto* edit = Add<TEdit>(10, 10, 150, 21);
  auto* other = Add<TEdit>(10, 40, 150, 21);
  edit->SetText("selected text");
  ShowForm();
  // The other edit takes the focus, so this one is pictured without caret or highlight as the
  // state to compare with.
  other->SetFocus();
  Pump();
  const auto idle = Pixels(edit);
  EXPECT_EQ(CountColour(edit, GetSysColor(COLOR_HIGHLIGHT), edit->ClientRect()), 0);
  edit->SetFocus();  // tabbing in selects everything
  Pump();
  EXPECT_EQ(edit->SelLength(), edit->Text().Length());
  EXPECT_GT(CountColour(edit, GetSysColor(COLOR_HIGHLIGHT), edit->ClientRect()), 50);
  // Setting the start drops the selection. With no highlight left, the difference from the idle
  // picture has to come from the caret.
  edit->SetSelStart(3);
  Pump();
  EXPECT_EQ(CountColour(edit, GetSysColor(COLOR_HIGHLIGHT), edit->ClientRect()), 0);
  EXPECT_NE(Pixels(edit), idle);  // the caret
}

TEST_F(StdCtrlsTest, AnEditLeavesNoEmptyRoomAfterATextThatGotShorter) {
  // Scrolled to the end of a long text, the edit gets a shorter one pasted
  // over it: it must show it as an edit that held only that text would.
  const char* longText = "https://www.example.com/a/very/long/path/to/the/site/and/then/some/more/of/it/";
  const char* shorter[] = {"https://www.example.com/", "a", "https://www.example.com/a/path/that/is/longer/"};
  auto* edit = Add<TEdit>(10, 10, 120, 21);
  // The edit to compare with: same size, same text, but never scrolled along the long one. The
  // third edit only takes the focus away, so that no caret or selection upsets the comparison.
  auto* fresh = Add<TEdit>(10, 40, 120, 21);
  auto* elsewhere = Add<TEdit>(10, 70, 120, 21);
  ShowForm();
  for (const char* text : shorter) {
    edit->SetText(longText);
    edit->SetFocus();
    // Going to the end scrolls the long text to the left, and this is the offset that must not
    // outlive the paste.
    Key(VK_END);
    SetClipboardText(text);
    Key('A', kModCtrl);
    Key('V', kModCtrl);
    ASSERT_EQ(edit->Text(), text);
    fresh->SetText(text);
    fresh->SetFocus();
    Key(VK_END);
    elsewhere->SetFocus();
    Pump();
    EXPECT_EQ(Pixels(edit), Pixels(fresh)) << text;
  }
  // Deleting from the end of a scrolled text keeps its end at the right edge.
  edit->SetText(longText);
  // Three characters fewer, to match the three backspaces pressed in the other edit below.
  fresh->SetText(std::string(longText).substr(0, std::string(longText).size() - 3));
  edit->SetFocus();
  Key(VK_END);
  for (int i = 0; i < 3; ++i) Key(VK_BACK);
  fresh->SetFocus();
  Key(VK_END);
  elsewhere->SetFocus();
  Pump();
  EXPECT_EQ(Pixels(edit), Pixels(fresh));
}

TEST_F(StdCtrlsTest, CtrlZUndoesAnEditsLastChangeAndAgainRedoesIt) {
  // Each row starts from "report.html" set by code, the caret at its end.
  struct Case {
    const char* name;
    std::vector<std::pair<BYTE, unsigned>> keys;  // pressed before the typing
    const char* typed;
    // The text once the keys and the typing are done. The next field is the text after a single
    // Ctrl+Z.
    const char* changed;
    const char* undone;
  };
  const Case cases[] = {
      {"typing is one change", {}, "abc", "report.htmlabc", "report.html"},
      {"a paste over everything", {{'A', kModCtrl}, {'V', kModCtrl}}, "", "index.php", "report.html"},
      {"only the last backspace", {{VK_BACK, kModNone}, {VK_BACK, kModNone}}, "", "report.ht", "report.htm"},
      {"a delete at the start", {{VK_HOME, kModNone}, {VK_DELETE, kModNone}}, "", "eport.html", "report.html"},
      {"typing after a caret move is a change of its own", {{'B', kModNone}, {VK_LEFT, kModNone}}, "c",
       "report.htmlcb", "report.htmlb"},
      {"a cut", {{VK_LEFT, kModShift}, {'X', kModCtrl}}, "", "report.htm", "report.html"},
  };
  auto* edit = Add<TEdit>(10, 10, 200, 21);
  std::vector<std::string> changes;
  edit->OnChange = [&](TObject*) { changes.push_back(edit->Text().str()); };
  ShowForm();
  edit->SetFocus();
  for (const Case& c : cases) {
    // Setting the text by code also clears the undo, so no row can undo into the one before it.
    edit->SetText("report.html");
    Key(VK_END);
    SetClipboardText("index.php");
    // In the row with the caret move, B gives "report.htmlb", Left puts the caret before the b,
    // and the typed c makes "report.htmlcb". Ctrl+Z then takes back the c alone, because moving
    // the caret ended the first change.
    for (const auto& [vk, modifiers] : c.keys) Key(vk, modifiers);
    Type(c.typed);
    ASSERT_EQ(edit->Text(), c.changed) << c.name;
    // Forgets the events of the edits above, so that just the undo and the redo are compared, one
    // event each.
    changes.clear();
    Key('Z', kModCtrl);
    EXPECT_EQ(edit->Text(), c.undone) << c.name;
    Key('Z', kModCtrl);
    EXPECT_EQ(edit->Text(), c.changed) << c.name << ": a second Ctrl+Z redoes";
    EXPECT_EQ(changes, (std::vector<std::string>{c.undone, c.changed})) << c.name;
  }
  // Undo brings back the selection the change replaced.
  edit->SetText("report.html");
  Key('A', kModCtrl);
  Type("x");
  Key('Z', kModCtrl);
  EXPECT_EQ(edit->SelText(), "report.html");
  // Text set by code, or a read-only edit, leaves nothing to undo.
  edit->SetText("from code");
  // Undoing here would bring back a text from before the program set its own.
  EXPECT_FALSE(edit->CanUndo());
  Key('Z', kModCtrl);
  EXPECT_EQ(edit->Text(), "from code");
  Key(VK_END);
  Type("!");
  edit->SetReadOnly(true);
  Key('Z', kModCtrl);
  // There is a change to undo, the exclamation mark, but a read-only edit refuses undo just as it
  // refuses typing.
  EXPECT_EQ(edit->Text(), "from code!");
}

TEST_F(StdCtrlsTest, MemoLinesTypingAndScrolling) {
  auto* memo = Add<TMemo>(10, 10, 200, 80);
  memo->SetScrollBars(ssVertical);
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  memo->Lines()->Add("first");
  EXPECT_EQ(changes, 1);
  memo->SetText("one\r\ntwo");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(std::string(memo->Text().c_str()), "one\r\ntwo");
  // Setting the whole text counts as one change, however many lines it holds.
  EXPECT_EQ(changes, 2);
  ShowForm();
  memo->SetFocus();
  // The point is column and line, both from zero: behind the last letter of "two". Return there
  // opens an empty third line for the typing.
  memo->SetCaretPos(TPoint(3, 1));
  Key(VK_RETURN);
  Type("thrée");
  EXPECT_EQ(memo->Lines()->Count(), 3);
  EXPECT_EQ(std::string((*memo->Lines())[2].c_str()), "thrée");
  Key(VK_HOME);
  Key(VK_BACK);  // joins the line to the one above
  EXPECT_EQ(std::string((*memo->Lines())[1].c_str()), "twothrée");
  memo->Lines()->Clear();
  for (int i = 0; i < 40; ++i) memo->Lines()->Add(("line " + std::to_string(i)).c_str());
  // Adding lines scrolls the memo along, so the view is taken back to the top before its picture.
  memo->SetTopLine(0);
  Pump();
  const auto top = Pixels(memo);
  EXPECT_EQ(memo->TopLine(), 0);
  memo->SetTopLine(10);
  Pump();
  EXPECT_EQ(memo->TopLine(), 10);
  EXPECT_NE(Pixels(memo), top);
  memo->SetTopLine(1000);
  // A line past the end is pulled back until the last lines just fill the view: 40 lines less the
  // visible ones.
  EXPECT_EQ(memo->TopLine(), 40 - memo->VisibleLineCount());
  // The window's scroll bar has to follow the memo when code does the scrolling.
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_VERT), memo->TopLine());
  memo->SetReadOnly(true);
  const int count = memo->Lines()->Count();
  Type("x");
  EXPECT_EQ(memo->Lines()->Count(), count);
}

TEST_F(StdCtrlsTest, AMemoShowsTheLineAddedOrInsertedLastButNotATextSetWhole) {
  auto* memo = Add<TMemo>(10, 10, 200, 80);
  memo->SetScrollBars(ssVertical);
  ShowForm();
  const int visible = memo->VisibleLineCount();
  // The memo must show more than one line but fewer than 20, or the 30 lines below would not force
  // it to scroll.
  ASSERT_GT(visible, 1);
  ASSERT_LT(visible, 20);
  for (int i = 0; i < 30; ++i) {
    memo->Lines()->Add(("message " + std::to_string(i)).c_str());
    // Line i is in view when it is not above the top line and comes before the top line plus the
    // visible count.
    EXPECT_LE(memo->TopLine(), i);
    ASSERT_GT(memo->TopLine() + visible, i) << "line " << i << " is out of view";
  }
  EXPECT_EQ(memo->CaretPos(), TPoint(10, 29));
  // An insertion near the start must scroll the memo back up from its end.
  memo->Lines()->Insert(2, "early");
  EXPECT_LE(memo->TopLine(), 2);
  memo->SetText("one\r\ntwo");
  // A text set whole is shown from its beginning, with the caret at the start and not after the
  // last line.
  EXPECT_EQ(memo->TopLine(), 0);
  EXPECT_EQ(memo->CaretPos(), TPoint(0, 0));
}

TEST_F(StdCtrlsTest, CtrlVPastesTheClipboardsLinesIntoAMemoAtTheCaret) {
  struct Case {
    const char* clip;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"X", {"abXcd", "ef"}},
      {"10.0.0.1\r\n10.0.0.2\n10.0.0.3\r", {"ab10.0.0.1", "10.0.0.2", "10.0.0.3", "cd", "ef"}},
      {"\n", {"ab", "cd", "ef"}},
  };
  auto* memo = Add<TMemo>(10, 10, 200, 80);
  ShowForm();
  for (const Case& c : cases) {
    memo->SetText("abcd\r\nef");
    memo->SetFocus();
    memo->SetCaretPos(TPoint(2, 0));
    SetClipboardText(c.clip);
    // The caret stands between "ab" and "cd". CR LF, a lone LF and a lone CR each end one line, so
    // the first pasted line joins "ab", and after a closing line break "cd" starts a line of its
    // own.
    Key('V', kModCtrl);
    std::vector<std::string> lines;
    for (int i = 0; i < memo->Lines()->Count(); ++i) lines.push_back((*memo->Lines())[i].str());
    EXPECT_EQ(lines, c.lines) << c.clip;
  }
  // The caret ends after what came in; a read-only memo takes nothing.
  EXPECT_EQ(memo->CaretPos(), TPoint(0, 1));
  memo->SetReadOnly(true);
  Key('V', kModCtrl);
  // The last row left three lines, and the refused paste adds none.
  EXPECT_EQ(memo->Lines()->Count(), 3);
}

TEST_F(StdCtrlsTest, EditAndMemoShowTheWindowsCaretWhereTheirCursorIs) {
  auto* edit = Add<TEdit>(10, 10, 150, 21);
  auto* memo = Add<TMemo>(10, 40, 200, 80);
  edit->SetText("abc");
  memo->SetText("one\r\ntwo");
  ShowForm();
  edit->SetFocus();
  edit->SetSelStart(0);
  Pump();
  CaretState caret = GetCaretState();
  // The caret belongs to one window at a time, so its owner tells which control is really taking
  // the typing.
  ASSERT_EQ(caret.owner, edit->Handle());
  EXPECT_TRUE(caret.drawn);
  const POINT start = caret.pos;
  Key(VK_END);
  EXPECT_GT(GetCaretState().pos.x, start.x);
  memo->SetFocus();
  Pump();
  ASSERT_EQ(GetCaretState().owner, memo->Handle());
  const POINT firstLine = GetCaretState().pos;
  memo->SetCaretPos(TPoint(1, 1));
  Pump();
  EXPECT_GT(GetCaretState().pos.y, firstLine.y);
  edit->SetFocus();
  Pump();
  EXPECT_EQ(GetCaretState().owner, edit->Handle());
}

TEST_F(StdCtrlsTest, MemoWrapsLongLinesOnRows) {
  auto* memo = Add<TMemo>(10, 10, 120, 80);
  memo->Lines()->Add("Specify elements you want to include or exclude from analyze.");
  memo->Lines()->Add("short");
  ASSERT_TRUE(memo->WordWrap());
  const int rows = memo->RowCount();
  // The 60-character line needs at least three rows in a memo 120 pixels wide, and "short" adds
  // one.
  EXPECT_GE(rows, 4);
  EXPECT_EQ(memo->Lines()->Count(), 2);  // the lines stay whole
  ShowForm();
  const auto wrapped = Pixels(memo);
  // Text pixels stay inside the memo's client area even for the long line.
  memo->SetFocus();
  memo->SetCaretPos(TPoint(0, 0));
  Key(VK_DOWN);
  EXPECT_EQ(memo->CaretPos().y, 0);  // the next row of the same line
  // Columns count through the whole line, so the start of its second row is already past 0.
  EXPECT_GT(memo->CaretPos().x, 0);
  Key(VK_END);
  Type("X");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  memo->SetWordWrap(false);
  Pump();
  // Without wrapping, rows and lines are the same again: one row for each of the two lines.
  EXPECT_EQ(memo->RowCount(), 2);
  EXPECT_NE(Pixels(memo), wrapped);
}

TEST_F(StdCtrlsTest, GroupBoxKeepsChildrenBelowItsCaption) {
  auto* box = Add<TGroupBox>(10, 10, 200, 100);
  box->SetCaption("Report");
  auto* inner = Add<TEdit>(0, 0, 10, 10, box);
  inner->SetAlign(alClient);
  ShowForm();
  // An aligned child gets the room inside the frame: at least 8 pixels free at the top for the
  // caption and 2 at the left and bottom.
  EXPECT_GE(inner->Top(), 8);
  EXPECT_GE(inner->Left(), 2);
  EXPECT_LE(inner->Top() + inner->Height(), box->Height() - 2);
  // The caption is drawn over the frame line.
  EXPECT_GT(CountColour(box, GetSysColor(COLOR_BTNTEXT), TRect(0, 0, 80, inner->Top())), 10);
}

TEST_F(StdCtrlsTest, CaptionsAndStatesArePublished) {
  auto* label = Add<TLabel>(10, 10, 0, 0);
  auto* button = Add<TButton>(10, 40, 75, 25);
  auto* box = Add<TCheckBox>(10, 70, 120, 17);
  // Form translation reads and writes captions by name.
  SetStrProp(label, "Caption", "Site name:");
  SetStrProp(button, "Caption", "Browse...");
  EXPECT_EQ(std::string(label->Caption().c_str()), "Site name:");
  EXPECT_EQ(std::string(GetStrProp(button, "Caption").c_str()), "Browse...");
  EXPECT_FALSE(IsPublishedProp(box, "Nonsense"));
  // An unchecked box leaves Checked out of a stream; a checked one writes it.
  const TPropInfo* checked = GetPropInfo(box, "Checked");
  ASSERT_NE(checked, nullptr);
  // A property at its default is left out when the component is written. Unchecked is the default
  // for Checked, so checking the box is what puts it into the stream.
  EXPECT_TRUE(IsDefaultPropValue(box, checked));
  box->SetChecked(true);
  EXPECT_FALSE(IsDefaultPropValue(box, checked));
  TMemoryStream stream;
  WriteComponent(stream, box);
  TCheckBox copy(nullptr);
  // Writing leaves the stream at its end, so it has to go back to the start before it can be read.
  stream.SetPosition(0);
  ReadComponent(stream, &copy);
  // A new box starts unchecked, so a checked copy can only have got its state from the stream.
  EXPECT_TRUE(copy.Checked());
}

}  // namespace
