// The list editor's list: adding kinds with unique names, the Add-new menus
// of the two frames, removing, reordering by dragging, the double press and
// the click on a kind icon.
#include "LogLocTestSupport.h"

#include "platform/ui/MessageBoxFlags.h"
#include "platform/vcl/Menus.h"

namespace {

using logloctest::LogLocFixture;

class LogLocList : public LogLocFixture {};

// A fresh frame holds one default disk item, and placing it marks neither flag. The selection
// notice is checked with "at least 1", so extra notices while the frame is set up do no harm.
TEST_F(LogLocList, StartsWithTheDefaultItemShownOnTheDiskPanel) {
  TfrmLogLoc* f = Place();
  ASSERT_EQ(f->collection->items.count, 1);
  EXPECT_EQ(f->sg1->RowCount(), 1);
  EXPECT_EQ(NamesInOrder(), "s0");
  EXPECT_TRUE(f->pnlDiskProp->Visible());
  EXPECT_FALSE(f->pnlFtpProp->Visible());
  EXPECT_EQ(f->edDiskPath->Text(), "%APP_ROOT%/examples/*.log");
  EXPECT_FALSE(f->pnlProp->Visible());
  EXPECT_FALSE(f->sg1->AllowClipboard());
  EXPECT_GE(selectedNotices, 1);
  EXPECT_FALSE(f->listModified);
  EXPECT_FALSE(f->pageEdited);
}

// A freed number is used again, so names say nothing about order: once s2 is removed, the next
// item is s2 but stands last, after s3.
TEST_F(LogLocList, AddedItemsTakeTheFirstFreeName) {
  TfrmLogLoc* f = Place();
  AddKind(f->Diskfile1);
  AddKind(f->FTP1);
  AddKind(f->miHTTP);
  EXPECT_EQ(NamesInOrder(), "s0,s1,s2,s3");
  EXPECT_EQ(f->sg1->RowCount(), 4);
  EXPECT_EQ(f->sg1->Row(), 3);
  EXPECT_EQ(f->GetSelectedItem()->GetTypeName(), "HTTP");
  EXPECT_TRUE(f->pnlHttpProp->Visible());

  // The answer has to be scripted before the removal, because an unscripted question counts as No
  // and the item would stay. Row 2 holds s2, as the names start at s0 in row 0.
  ui.Answer(IDYES);
  SelectRow(2);
  f->sbRemoveClick(nullptr);
  EXPECT_EQ(NamesInOrder(), "s0,s1,s3");
  AddKind(f->Diskfile1);
  EXPECT_EQ(NamesInOrder(), "s0,s1,s3,s2");
  EXPECT_TRUE(f->listModified);
  // The list's text holds the new items in their order.
  const std::string text = f->collection->GetItemsText().str();
  // The closing brace is part of the search text, so the match is the name that ends an object and
  // not the same letters inside some setting.
  EXPECT_LT(text.find("} s1;"), text.find("} s3;"));
  EXPECT_LT(text.find("} s3;"), text.find("} s2;"));
}

// The caption of the menu entry decides the kind. "Fichier" matches none, so the count stays at 2,
// yet the selection still jumps from row 0 to the last row, 1.
TEST_F(LogLocList, AnEntryNamingNoKindAddsNothingAndSelectsTheLastRow) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  SelectRow(0);
  TMenuItem translated(nullptr);
  translated.SetCaption("Fichier");
  AddKind(&translated);
  EXPECT_EQ(f->collection->items.count, 2);
  EXPECT_EQ(f->sg1->Row(), 1);
}

// One frame and the visibility expected of the two entries that differ between frames. Disk and
// FTP are offered in both, so they need no flag here.
struct MenuCase {
  bool sourceList;
  bool httpShown;
  bool mailShown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase. Without it a failing case would print as raw bytes.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << (c.sourceList ? "source frame" : "target frame"); }

class LogLocMenus : public LogLocFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(LogLocMenus, TheFrameLeavesOutItsHiddenKind) {
  TfrmLogLoc* f = Place(GetParam().sourceList);
  EXPECT_TRUE(f->Diskfile1->Visible());
  EXPECT_TRUE(f->FTP1->Visible());
  EXPECT_EQ(f->miHTTP->Visible(), GetParam().httpShown);
  EXPECT_EQ(f->miMail->Visible(), GetParam().mailShown);
  // A hidden entry still belongs to the popup menu, so hiding one does not shift the indexes of
  // the others.
  for (TMenuItem* entry : {f->Diskfile1, f->FTP1, f->miHTTP, f->miMail})
    EXPECT_EQ(entry->GetParentMenu(), f->popmSourceSel);
}

// The frames are opposites: the source list offers HTTP and hides Mail, the target list offers
// Mail and hides HTTP.
INSTANTIATE_TEST_SUITE_P(Frames, LogLocMenus,
                         ::testing::Values(MenuCase{true, true, false}, MenuCase{false, false, true}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                           return std::string(info.param.sourceList ? "SourceFrame" : "TargetFrame");
                         });

// The button's handler sets listModified when it opens the menu, whether or not a kind is then
// chosen. The count of 1 shows that the flag does not depend on an added item.
TEST_F(LogLocList, OpeningTheMenuWithoutAChoiceStillMarksTheList) {
  TfrmLogLoc* f = Place();
  f->sbAddSrcClick(f->sbAddSrc);
  ProcessPendingMessages();
  EXPECT_NE(f->popmSourceSel->Window(), nullptr);
  f->popmSourceSel->CloseMenu();
  EXPECT_EQ(f->collection->items.count, 1);
  EXPECT_TRUE(f->listModified);
}

TEST_F(LogLocList, ChoosingFtpFromTheAddNewMenuAddsAndShowsAnFtpItem) {
  TfrmLogLoc* f = Place();
  // The mouse is moved in screen coordinates here, so the point inside the button has to be
  // converted first.
  const TPoint button = f->sbAddSrc->ClientToScreen(TPoint(10, 10));
  sim.MoveTo(POINT{button.x, button.y});
  sim.Press();
  sim.Release();
  ProcessPendingMessages();
  TMenuWindow* menu = f->popmSourceSel->Window();
  ASSERT_NE(menu, nullptr);
  // Entries keep their index when hidden and get a rectangle of zero width. Mail is therefore
  // still 3, and FTP below is 1.
  const RECT mail = menu->ItemRect(3);
  EXPECT_EQ(mail.right - mail.left, 0) << "Mail is hidden here";
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(menu->Handle(), (ScreenshotFolder() / "logloc_add_menu.png").string(), &error)) << error;
  const RECT ftp = menu->ItemRect(1);
  sim.Click(menu->Handle(), (ftp.left + ftp.right) / 2, (ftp.top + ftp.bottom) / 2);
  ProcessPendingMessages();
  EXPECT_EQ(NamesInOrder(), "s0,s1");
  EXPECT_EQ(f->GetSelectedItem()->GetTypeName(), "FTP");
  EXPECT_TRUE(f->pnlFtpProp->Visible());
  EXPECT_TRUE(f->listModified);
}

// The key goes to the focused control, hence SetFocus first. No leaves both items and the
// selection alone, so the second press asks about the same FTP item. After Yes the selection falls
// back to the disk item in row 0.
TEST_F(LogLocList, DeleteKeyAsksAndNoKeepsTheItem) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  f->sg1->SetFocus();
  ProcessPendingMessages();
  sim.KeyPress(VK_DELETE);  // the headless answer is No
  ProcessPendingMessages();
  EXPECT_EQ(f->collection->items.count, 2);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Delete from list ?");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");

  ui.Answer(IDYES);
  sim.KeyPress(VK_DELETE);
  ProcessPendingMessages();
  EXPECT_EQ(NamesInOrder(), "s0");
  EXPECT_EQ(f->GetSelectedItem()->GetTypeName(), "Disk");
}

// Removing the last item leaves a list of one and not an empty one. The typed path is applied
// first, so the default path seen afterwards must come from a new item and not from the old one.
TEST_F(LogLocList, DeletingTheLastItemBringsBackTheDefault) {
  TfrmLogLoc* f = Place();
  f->edDiskPath->SetText("/var/log/apache2/access.log");
  f->ApplyChanges();
  ui.Answer(IDYES);
  f->sbRemoveClick(nullptr);
  ASSERT_EQ(f->collection->items.count, 1);
  EXPECT_EQ(f->edDiskPath->Text(), "%APP_ROOT%/examples/*.log");
  EXPECT_TRUE(f->listModified);
}

// ---- reordering by dragging ------------------------------------------------

class LogLocDrag : public LogLocFixture {
protected:
  // Each drag test starts from s0 (disk), s1 (FTP) and s2 (HTTP) with row 0 selected. Adding items
  // marks the list, so the flag is cleared last; otherwise the tests could not tell whether a drag
  // set it.
  void SetUp() override {
    LogLocFixture::SetUp();
    Place();
    AddKind(frame->FTP1);
    AddKind(frame->miHTTP);
    SelectRow(0);
    frame->listModified = false;
  }
  // Drags from the middle of row `from` (the text column) to a point dy
  // pixels below the top of row `to`.
  void DragRow(int from, int to, int dy) {
    const POINT a = CellCentre(1, from);
    // Only the height changes during the drag: x stays at the middle of the text column, while y
    // is measured from the top of the target row.
    const TRect r = frame->sg1->CellRect(1, to);
    sim.Drag(frame->sg1->Handle(), a, POINT{a.x, r.Top + dy}, 6);
    ProcessPendingMessages();
  }
};

// A completed drop also takes the insertion line away; its position then reads -2, as it does
// after a short drag or when the mouse leaves.
TEST_F(LogLocDrag, DroppingBelowTheLastRowMovesTheItemToTheEnd) {
  DragRow(0, 2, 46);
  EXPECT_EQ(NamesInOrder(), "s1,s2,s0");
  EXPECT_TRUE(frame->listModified);
  EXPECT_EQ(frame->sg1->InsertionLinePos(), -2);
}

// The line between rows 0 and 1 is the lower edge of the dragged row, and a drop there still swaps
// s0 with s1. The line above the dragged row, tested next, changes nothing.
TEST_F(LogLocDrag, DroppingOnTheLineBelowItselfMovesOnePlaceDown) {
  DragRow(0, 1, 2);
  EXPECT_EQ(NamesInOrder(), "s1,s0,s2");
}

TEST_F(LogLocDrag, DroppingOnTheLineAboveItselfLeavesTheOrder) {
  DragRow(1, 1, 6);
  EXPECT_EQ(NamesInOrder(), "s0,s1,s2");
}

// Moving 2 pixels across and 3 down is too little to start a drag, so neither the order nor the
// modified flag changes.
TEST_F(LogLocDrag, AShortDragIsAClickAndMovesNothing) {
  const POINT a = CellCentre(1, 0);
  sim.Drag(frame->sg1->Handle(), a, POINT{a.x + 2, a.y + 3}, 3);
  ProcessPendingMessages();
  EXPECT_EQ(NamesInOrder(), "s0,s1,s2");
  EXPECT_EQ(frame->sg1->InsertionLinePos(), -2);
  EXPECT_FALSE(frame->listModified);
}

// Positions count the lines between rows, starting at 0 above the first. Near the bottom of row 2
// the line is 3, after the last item; near its top it is 2. Leaving the list clears the line even
// while the button is still down.
TEST_F(LogLocDrag, TheLineFollowsTheMouseWhileTheButtonIsHeld) {
  const POINT a = CellCentre(1, 0);
  const TRect r = frame->sg1->CellRect(1, 2);
  sim.MoveTo(frame->sg1->Handle(), a.x, a.y);
  sim.Press();
  ProcessPendingMessages();
  sim.MoveTo(frame->sg1->Handle(), a.x, r.Bottom - 3);
  ProcessPendingMessages();
  EXPECT_EQ(frame->sg1->InsertionLinePos(), 3);
  sim.MoveTo(frame->sg1->Handle(), a.x, r.Top + 3);
  ProcessPendingMessages();
  EXPECT_EQ(frame->sg1->InsertionLinePos(), 2);
  frame->sg1MouseLeave(frame->sg1, TShiftState{}, 0, 0);
  EXPECT_EQ(frame->sg1->InsertionLinePos(), -2);
  sim.Release();
  ProcessPendingMessages();
}

// ---- presses -----------------------------------------------------------------

struct PressCase {
  double secondsApart;
  bool toggles;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.secondsApart << " s apart"; }

class LogLocDoublePress : public LogLocFixture, public ::testing::WithParamInterface<PressCase> {};

// The frame's clock counts in days, so seconds are divided by 86400: 0.3 s is about 0.0000035. The
// lambda refers to the local variable, so changing that moves the frame's time without waiting.
TEST_P(LogLocDoublePress, TwoPressesOnOneRowToggleTheOptionsWithinTheWindow) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  double now = 1000.0;
  f->clock = [&now] { return now; };
  const POINT p = CellCentre(1, 1);
  sim.Click(f->sg1->Handle(), p.x, p.y);
  ProcessPendingMessages();
  // Read after the first click, so the comparison below measures the effect of the second press
  // alone.
  const bool before = f->pnlProp->Visible();
  now += GetParam().secondsApart / 86400.0;
  sim.Click(f->sg1->Handle(), p.x, p.y);
  ProcessPendingMessages();
  EXPECT_EQ(f->pnlProp->Visible() != before, GetParam().toggles);
}

// The window has two ends: 0.3 s toggles the options, while 0.05 s is too soon and 0.7 s too late.
INSTANTIATE_TEST_SUITE_P(Intervals, LogLocDoublePress,
                         ::testing::Values(PressCase{0.3, true}, PressCase{0.05, false}, PressCase{0.7, false}),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                           // A test name may not contain a dot, so the interval is given in whole
                           // milliseconds. Adding 0.5 rounds before the cast cuts off the
                           // fraction: 0.3 gives "300msApart".
                           return std::to_string(int(info.param.secondsApart * 1000 + 0.5)) + "msApart";
                         });

// The interval is the 0.3 s that toggles on a single row, so the change of row is what prevents it
// here.
TEST_F(LogLocList, PressesOnDifferentRowsDoNotToggle) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  double now = 1000.0;
  f->clock = [&now] { return now; };
  f->sg1MouseDown(f->sg1, mbLeft, TShiftState{}, CellCentre(1, 0).x, CellCentre(1, 0).y);
  now += 0.3 / 86400.0;
  f->sg1MouseDown(f->sg1, mbLeft, TShiftState{}, CellCentre(1, 1).x, CellCentre(1, 1).y);
  EXPECT_FALSE(f->pnlProp->Visible());
}

// The disk icon opens the file dialog and leaves the options closed. The FTP icon selects its row
// and opens the options, and the number of dialog calls stays at 1.
TEST_F(LogLocList, ClickOnTheKindIconBrowsesForDiskAndTogglesOptionsOtherwise) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  f->clock = [] { return 1000.0; };  // no double press between the clicks
  POINT icon = CellCentre(0, 0);
  sim.Click(f->sg1->Handle(), icon.x, icon.y);
  ProcessPendingMessages();
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::FileDialog);
  EXPECT_EQ(ui.Calls[0].Text, "Open log file(s)");
  EXPECT_FALSE(f->pnlProp->Visible());

  icon = CellCentre(0, 1);
  sim.Click(f->sg1->Handle(), icon.x, icon.y);
  ProcessPendingMessages();
  EXPECT_EQ(f->GetSelectedItem()->GetTypeName(), "FTP");
  EXPECT_TRUE(f->pnlProp->Visible());
  EXPECT_EQ(ui.Calls.size(), 1u);
}

// The same handler opens and closes the options panel. Easy mode hides the top panel, and
// SetEasyMode returns true in both directions.
TEST_F(LogLocList, OptionsButtonAndEasyMode) {
  TfrmLogLoc* f = Place();
  f->sbMoreInfoClick(nullptr);
  EXPECT_TRUE(f->pnlProp->Visible());
  f->sbMoreInfoClick(nullptr);
  EXPECT_FALSE(f->pnlProp->Visible());
  EXPECT_TRUE(f->SetEasyMode(true));
  EXPECT_FALSE(f->pnlTop->Visible());
  EXPECT_TRUE(f->SetEasyMode(false));
  EXPECT_TRUE(f->pnlTop->Visible());
}

// Numbering starts at 1, even for an empty list. With s1 and s2 taken, s3 is the first free name:
// "S3" differs in case and does not block it, and s4 is not reached.
TEST_F(LogLocList, UniqueNamesSkipEveryTakenNumber) {
  FOBJLIST<vOneLogSource> list;
  EXPECT_EQ(MakeUniqueItemName("s%d", list), "s1");
  for (const char* name : {"s1", "s2", "S3", "s4"}) {
    auto* item = CreateSourceProperties("Disk", &sources);
    item->name = name;
    list.Add(item);
  }
  EXPECT_EQ(MakeUniqueItemName("s%d", list), "s3");  // names compare exactly
}

}  // namespace
