/*
 * Drives a tree view on a real form, partly through its node methods and partly through simulated
 * mouse and keyboard input. The fixture builds the same seven nodes for each test and records
 * OnChange calls in events, so a test can tell a user's selection from one made in code. Simulated
 * input takes effect once the pending messages are processed, so checks follow that step. Timing
 * tests replace the clock and move it by hand, and drawing tests repaint the tree and read pixels
 * back from its window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

class TreeViewTest : public ::testing::Test {
protected:
  // In tree order the nodes are Logs 0, access.log 1, error.log 2, Reports 3, Daily 4, Monday 5
  // and Settings 6. The index checks and the steps made with the arrow keys depend on this layout.
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 300, 300);
    tree = new TTreeView(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(8, 8, 260, 240);
    TTreeNodes* n = tree->Items();
    logs = n->Add(nullptr, "Logs");
    access = n->AddChild(logs, "access.log");
    n->AddChild(logs, "error.log");
    reports = n->Add(nullptr, "Reports");
    daily = n->AddChild(reports, "Daily");
    n->AddChild(daily, "Monday");
    n->Add(nullptr, "Settings");
    // A null node would be recorded as "-", so a change to no selection can be told from silence.
    tree->OnChange = [this](TObject*, TTreeNode* node) {
      events.push_back("change " + std::string(node ? node->Text().c_str() : "-"));
    };
    form->Show();
    ProcessPendingMessages();
  }
  void TearDown() override {
    // Destroys the tree along with its form while events, which the OnChange handler writes to,
    // still exists. Messages left over are processed before the input state is reset for the next
    // test.
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
  // Processes the messages as well, so the effect of the key can be checked right after the call.
  void Key(BYTE vk) {
    sim.KeyPress(vk);
    ProcessPendingMessages();
  }

  std::unique_ptr<TForm> form;
  TTreeView* tree = nullptr;
  TTreeNode *logs = nullptr, *access = nullptr, *reports = nullptr, *daily = nullptr;
  std::vector<std::string> events;
  InputSimulator sim;
};

TEST_F(TreeViewTest, NodesLinkAsATree) {
  EXPECT_EQ(tree->Items()->Count(), 7);
  EXPECT_EQ(tree->Items()->GetFirstNode(), logs);
  EXPECT_EQ(logs->getFirstChild(), access);
  EXPECT_EQ(access->getNextSibling()->Text(), "error.log");
  EXPECT_EQ(access->getPrevSibling(), nullptr);
  EXPECT_EQ(daily->Parent(), reports);
  EXPECT_EQ(daily->Level(), 1);
  EXPECT_EQ(daily->AbsoluteIndex(), 4);
  EXPECT_EQ(tree->Items()->Item(5)->Text(), "Monday");
  // Seven nodes make 0 to 6 the valid range, so 7 is the first index that must throw.
  EXPECT_THROW(tree->Items()->Item(7), EListError);
  int data = 5;
  TTreeNode* first = tree->Items()->AddChildFirst(logs, "first");
  // Data carries a pointer for the caller; the check below wants the same address back.
  first->Data = &data;
  EXPECT_EQ(logs->getFirstChild()->Data, &data);
  TTreeNode* before = tree->Items()->Insert(reports, "before reports");
  EXPECT_EQ(reports->getPrevSibling(), before);
  EXPECT_TRUE(logs->HasChildren());
  EXPECT_FALSE(access->HasChildren());
}

TEST_F(TreeViewTest, ExpandCollapseWithEventsAndRefusal) {
  std::vector<std::string> seen;
  tree->OnExpanding = [&](TObject*, TTreeNode* n, bool& allow) {
    seen.push_back("expanding " + std::string(n->Text().c_str()));
    // Refuses Daily alone; the other nodes may open.
    allow = n != daily;
  };
  tree->OnCollapsed = [&](TObject*, TTreeNode* n) { seen.push_back("collapsed " + std::string(n->Text().c_str())); };
  // true means with all levels below. Daily is asked in turn and refuses, and Monday brings no
  // event as it has nothing to expand.
  reports->Expand(true);
  EXPECT_TRUE(reports->Expanded());
  EXPECT_FALSE(daily->Expanded());  // refused
  reports->Collapse(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"expanding Reports", "expanding Daily", "collapsed Reports"}));
  // The handler is still set, but it lets Logs open.
  tree->FullExpand();
  EXPECT_TRUE(logs->Expanded());
}

TEST_F(TreeViewTest, SelectedFromCodeIsSilentAndMouseAndKeysFireOnChange) {
  tree->SetSelected(reports);
  EXPECT_TRUE(reports->Selected());
  EXPECT_TRUE(events.empty());
  // Clears the selection again so that the click on Logs is a real change.
  tree->SetSelected(nullptr);

  // With true the rectangle covers the text only, so a point 5 pixels in hits the label and not
  // the button or the indent.
  const TRect r = logs->DisplayRect(true);
  sim.Click(tree->Handle(), r.Left + 5, (r.Top + r.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_EQ(tree->Selected(), logs);
  Key(VK_RIGHT);  // expands
  EXPECT_TRUE(logs->Expanded());
  Key(VK_RIGHT);  // to the first child
  Key(VK_DOWN);
  Key(VK_LEFT);  // to the parent
  // Five inputs but four changes: the first VK_RIGHT only opened Logs and left the selection where
  // it was.
  EXPECT_EQ(events, (std::vector<std::string>{"change Logs", "change access.log", "change error.log", "change Logs"}));
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), "treeview.png"));
}

TEST_F(TreeViewTest, ButtonClickTogglesAndChangingMayRefuse) {
  const TRect row = reports->DisplayRect(false);
  const TRect text = reports->DisplayRect(true);
  // The button sits left of the text, in the indent of the node's level.
  const int bx = text.Left - tree->Indent() / 2 - 2;
  // The height comes from the row and the x position from the text edge, because the button lies
  // outside the text rectangle.
  sim.Click(tree->Handle(), bx, (row.Top + row.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_TRUE(reports->Expanded());
  // The button opens the node without selecting it.
  EXPECT_EQ(tree->Selected(), nullptr);
  tree->OnChanging = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
  // Daily can be clicked only because the button click above opened Reports.
  const TRect d = daily->DisplayRect(true);
  sim.Click(tree->Handle(), d.Left + 3, (d.Top + d.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(TreeViewTest, DeletingTheSelectedNodeMovesTheSelection) {
  logs->Expand(false);
  tree->SetSelected(access);
  int deletions = 0;
  tree->OnDeletion = [&](TObject*, TTreeNode*) { ++deletions; };
  logs->Delete();  // with both children
  EXPECT_EQ(deletions, 3);  // the node and both children
  // The selected access.log went with its parent, so the selection moves to Reports, the next
  // sibling of the deleted node.
  EXPECT_EQ(tree->Selected(), reports);
  // 7 nodes less the 3 deleted.
  EXPECT_EQ(tree->Items()->Count(), 4);
  tree->Items()->Clear();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(tree->Items()->GetFirstNode(), nullptr);
}

TEST_F(TreeViewTest, CollapseHidingTheSelectionSelectsTheCollapsedNode) {
  reports->Expand(true);
  // Selects Monday, two levels below Reports; this is silent, so events still is empty when the
  // collapse starts.
  tree->SetSelected(daily->getFirstChild());
  reports->Collapse(false);
  EXPECT_EQ(tree->Selected(), reports);
  // Unlike SetSelected, this move of the selection does fire OnChange.
  EXPECT_EQ(events, std::vector<std::string>{"change Reports"});
}

// The names of the nodes of a sibling list, in order.
std::vector<std::string> Names(TTreeNode* first) {
  std::vector<std::string> names;
  // Follows siblings only and does not go down into children; a null start gives an empty list.
  for (TTreeNode* n = first; n; n = n->getNextSibling()) names.push_back(n->Text().str());
  return names;
}

TEST_F(TreeViewTest, ChangeDelayReportsOnlyWhereQuickStepsStop) {
  // Time stands still unless Advance is called, which lets the test stop exactly 1 ms before the
  // delay runs out.
  ManualTickClock clock;
  tree->SetChangeDelay(300);
  tree->SetFocus();
  tree->SetSelected(logs);
  // Logs is collapsed, so Down goes straight to Reports and the next one to Settings.
  Key(VK_DOWN);
  clock.Advance(100);
  ProcessPendingMessages();
  Key(VK_DOWN);  // a further step starts the wait again
  EXPECT_EQ(tree->Selected()->Text(), "Settings");
  // That is 399 ms after the first step and 299 after the second. A wait that did not start again
  // would have reported by now.
  clock.Advance(299);
  ProcessPendingMessages();
  EXPECT_TRUE(events.empty());
  clock.Advance(1);
  ProcessPendingMessages();
  EXPECT_EQ(events, std::vector<std::string>{"change Settings"});
  // The report comes once; more time brings no second one.
  clock.Advance(1000);
  ProcessPendingMessages();
  EXPECT_EQ(events.size(), 1u);
  // Without a delay each step reports at once.
  tree->SetChangeDelay(0);
  Key(VK_UP);
  EXPECT_EQ(events.back(), "change Reports");
}

TEST_F(TreeViewTest, ARightPressSelectsOnlyWithRightClickSelect) {
  ManualTickClock clock;
  const TRect r = reports->DisplayRect(true);
  const int x = r.Left + 5, y = (r.Top + r.Bottom) / 2;
  // A right click without RightClickSelect has to leave the selection alone.
  sim.Click(tree->Handle(), x, y, MouseButton::Right);
  ProcessPendingMessages();
  EXPECT_EQ(tree->Selected(), nullptr);
  tree->RightClickSelect = true;
  clock.Advance(1000);  // no double click
  sim.Click(tree->Handle(), x, y, MouseButton::Right);
  ProcessPendingMessages();
  EXPECT_EQ(tree->Selected(), reports);
  EXPECT_EQ(events, std::vector<std::string>{"change Reports"});
  EXPECT_FALSE(reports->Expanded());  // a right press on the button opens nothing
  const TRect row = reports->DisplayRect(false);
  clock.Advance(1000);
  // Aims at the button, left of the text by half an indent and 2 pixels, the same spot where a
  // left click toggles the node.
  sim.Click(tree->Handle(), r.Left - tree->Indent() / 2 - 2, (row.Top + row.Bottom) / 2, MouseButton::Right);
  ProcessPendingMessages();
  EXPECT_FALSE(reports->Expanded());
}

TEST_F(TreeViewTest, SortTypeKeepsNodesInTheChosenOrder) {
  TTreeNodes* n = tree->Items();
  n->Clear();
  // The nodes keep pointers to these numbers, which the OnCompare handler reads later.
  int one = 1, two = 2, three = 3;
  TTreeNode* b = n->AddObject(nullptr, "b", &three);
  n->AddObject(nullptr, "C", &one);
  TTreeNode* a = n->AddObject(nullptr, "a", &two);
  n->AddChild(a, "z");
  n->AddChild(a, "y");
  EXPECT_EQ(Names(n->GetFirstNode()), (std::vector<std::string>{"b", "C", "a"}));  // stNone: as added

  tree->SetSortType(stText);  // by text, case-blind, every level
  // A comparison by character code would put "C" before "a"; ignoring case puts it last.
  EXPECT_EQ(Names(n->GetFirstNode()), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_EQ(Names(a->getFirstChild()), (std::vector<std::string>{"y", "z"}));
  n->Add(nullptr, "B2");  // added and renamed nodes take their place
  // Renaming moves the node as well: b stood before C, and as d it goes to the end.
  b->SetText("d");
  EXPECT_EQ(Names(n->GetFirstNode()), (std::vector<std::string>{"a", "B2", "C", "d"}));
  n->BeginUpdate();  // a bulk of nodes is sorted when it ends
  n->Add(nullptr, "0");
  n->AddFirst(nullptr, "e");
  // While the update is open, "e" stays where AddFirst put it; EndUpdate then sorts it to the end.
  EXPECT_EQ(n->GetFirstNode()->Text(), "e");
  n->EndUpdate();
  EXPECT_EQ(Names(n->GetFirstNode()), (std::vector<std::string>{"0", "a", "B2", "C", "d", "e"}));

  // OnCompare decides when set: here by the numbers the nodes carry.
  std::vector<int> data;
  tree->OnCompare = [&](TObject* sender, TTreeNode* x, TTreeNode* y, int d, int& compare) {
    EXPECT_EQ(sender, tree);
    data.push_back(d);
    // Nodes without a number count as 0. That applies to 0, B2 and e, which were added without
    // data.
    const int vx = x->Data ? *static_cast<int*>(x->Data) : 0, vy = y->Data ? *static_cast<int*>(y->Data) : 0;
    // A negative result puts x before y, zero means equal.
    compare = vx - vy;
  };
  tree->SetSortType(stNone);
  tree->SetSortType(stData);
  // By number: 0, B2 and e have 0, C has 1, a has 2 and d has 3. Equal nodes keep the order they
  // had under the text sort.
  EXPECT_EQ(Names(n->GetFirstNode()), (std::vector<std::string>{"0", "B2", "e", "C", "a", "d"}));
  // stData sorts when set and when asked, not when nodes are added.
  n->AddObject(nullptr, "first", &one);
  EXPECT_EQ(Names(n->GetFirstNode()).back(), "first");
  // Forgets the values from the sort before, so that front() belongs to the CustomSort call.
  data.clear();
  tree->CustomSort(7, false);
  // "first" carries 1 like C and stood behind it, so it lands right after C.
  EXPECT_EQ(Names(n->GetFirstNode()), (std::vector<std::string>{"0", "B2", "e", "C", "first", "a", "d"}));
  ASSERT_FALSE(data.empty());
  // The first argument of CustomSort is handed through to OnCompare unchanged.
  EXPECT_EQ(data.front(), 7);
}

TEST_F(TreeViewTest, CustomDrawHandlersColourOrReplaceTheNodes) {
  // The pixels of a node's row in a colour.
  const auto count = [&](TTreeNode* node, TColor colour) {
    // Invalidate and Update repaint at once, so the pixels show the handlers set at this moment
    // and not an earlier picture.
    tree->Invalidate();
    tree->Update();
    const TRect row = node->DisplayRect(false);
    HDC dc = GetDC(tree->Handle());
    int n = 0;
    for (int y = row.Top; y < row.Bottom; ++y)
      for (int x = row.Left; x < row.Right; ++x) n += GetPixel(dc, x, y) == COLORREF(ColorToRGB(colour));
    // A DC from GetDC has to be given back, with the same window it was taken from.
    ReleaseDC(tree->Handle(), dc);
    return n;
  };
  // The starting point: without handlers there is no red, so red found later comes from the
  // handler.
  EXPECT_EQ(count(reports, clRed), 0);
  EXPECT_GT(count(reports, clWindowText), 0);
  std::vector<std::string> stages;
  tree->OnCustomDrawItem = [&](TCustomTreeView* sender, TTreeNode* node, TCustomDrawState, bool& defaultDraw) {
    // Colours set on the canvas for this node must not spill over to the next ones; the check that
    // Logs has no red relies on that.
    if (node == reports) {
      sender->Canvas()->Font()->SetColor(clRed);
      sender->Canvas()->Brush()->SetColor(clYellow);
    }
    if (node->Text() == "Settings") defaultDraw = false;
  };
  // Called for the tree as a whole, before and after the nodes are painted; a stage other than
  // these two would show up as "?".
  tree->OnAdvancedCustomDraw = [&](TCustomTreeView*, const TRect&, TCustomDrawStage stage, bool&) {
    stages.push_back(stage == cdPrePaint ? "pre" : stage == cdPostPaint ? "post" : "?");
  };
  TTreeNode* settings = reports->getNextSibling();
  EXPECT_GT(count(reports, clRed), 0);
  EXPECT_GT(count(reports, clYellow), 0);
  EXPECT_EQ(count(settings, clWindowText), 0);  // left out
  EXPECT_GT(count(logs, clWindowText), 0);      // the others as ever
  EXPECT_EQ(count(logs, clRed), 0);
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages[0], "pre");
  EXPECT_EQ(stages[1], "post");
  // The whole tree left to the handler: no node is drawn.
  tree->OnCustomDraw = [](TCustomTreeView*, const TRect&, bool& defaultDraw) { defaultDraw = false; };
  EXPECT_EQ(count(logs, clWindowText), 0);
  // OnCustomDrawItem is still set, but with the default drawing off its red no longer appears.
  EXPECT_EQ(count(reports, clRed), 0);
}

TEST_F(TreeViewTest, ImageIndexEventsChooseEachNodesPicture) {
  TImageList images(nullptr, 8, 8);
  TBitmap strip;
  // Two pictures of 8 by 8 side by side; Add splits the strip, giving index 0 for red and index 1
  // for blue.
  strip.SetSize(16, 8);
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(0, 0, 8, 8));
  strip.Canvas()->Brush()->SetColor(clBlue);
  strip.Canvas()->FillRect(Rect(8, 0, 16, 8));
  images.Add(&strip, nullptr);
  tree->Images = &images;
  tree->SetSelected(reports);
  std::vector<std::string> asked;
  tree->OnGetImageIndex = [&](TObject*, TTreeNode* node) {
    asked.push_back("image " + node->Text().str());
    node->SetImageIndex(0);
  };
  tree->OnGetSelectedIndex = [&](TObject*, TTreeNode* node) {
    asked.push_back("selected " + node->Text().str());
    node->SelectedIndex = 1;
  };
  tree->Invalidate();
  tree->Update();
  // Only the three visible rows are asked about, and the selected index only for Reports, the
  // selected node.
  EXPECT_EQ(asked, (std::vector<std::string>{"image Logs", "image Reports", "selected Reports", "image Settings"}));
  const auto pictureColour = [&](TTreeNode* node) {
    const TRect text = node->DisplayRect(true);
    HDC dc = GetDC(tree->Handle());
    // The picture lies just left of the text. With a width of 8 this is 6 pixels before the text
    // edge, inside the picture.
    const COLORREF c = GetPixel(dc, text.Left - images.Width() / 2 - 2, (text.Top + text.Bottom) / 2);
    ReleaseDC(tree->Handle(), dc);
    return c;
  };
  EXPECT_EQ(pictureColour(logs), COLORREF(ColorToRGB(clRed)));
  EXPECT_EQ(pictureColour(reports), COLORREF(ColorToRGB(clBlue)));
  // The image list is local and goes before the tree does, so the tree must let go of it here.
  tree->Images = nullptr;
}

TEST_F(TreeViewTest, F2RenamesTheSelectedNodeInPlace) {
  std::vector<std::string> seen;
  tree->OnEditing = [&](TObject*, TTreeNode* node, bool& allow) {
    seen.push_back("editing " + node->Text().str());
    allow = node != logs;
  };
  // The text comes by reference, so the handler can change what the node gets: "upper" is stored
  // as "UPPER".
  tree->OnEdited = [&](TObject*, TTreeNode* node, AnsiString& text) {
    seen.push_back("edited " + node->Text().str() + " to " + text.str());
    if (text == "upper") text = "UPPER";
  };
  tree->SetFocus();
  tree->SetSelected(logs);
  Key(VK_F2);  // refused
  EXPECT_FALSE(tree->IsEditing());
  tree->SetSelected(reports);
  Key(VK_F2);
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_EQ(tree->EditingNode(), reports);
  sim.Type("Summaries");  // the whole old text was selected
  Key(VK_RETURN);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(reports->Text(), "Summaries");
  // Focus has to return to the tree, or the next F2 would not reach it.
  EXPECT_TRUE(tree->Focused());
  Key(VK_F2);
  sim.Type("dropped");
  Key(VK_ESCAPE);
  EXPECT_EQ(reports->Text(), "Summaries");
  ASSERT_TRUE(reports->EditText());
  sim.Type("upper");
  // Lets the typed characters arrive before the edit is ended from code.
  ProcessPendingMessages();
  // false means the typed text is kept, not cancelled.
  reports->EndEdit(false);
  EXPECT_EQ(reports->Text(), "UPPER");
  // Escape leaves "editing Summaries" without an "edited" entry. The last entry shows "upper"
  // because it is recorded before the handler replaces the text.
  EXPECT_EQ(seen, (std::vector<std::string>{"editing Logs", "editing Reports", "edited Reports to Summaries",
                                            "editing Summaries", "editing Summaries",
                                            "edited Summaries to upper"}));
  // A press elsewhere in the tree keeps what was typed.
  ASSERT_TRUE(reports->EditText());
  sim.Type("Pressed");
  const TRect l = logs->DisplayRect(true);
  // This click does two things: it ends the edit with the new text and selects Logs, which gives
  // the one entry in events.
  sim.Click(tree->Handle(), l.Left + 3, (l.Top + l.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_EQ(reports->Text(), "Pressed");
  // A read-only tree renames nothing.
  tree->ReadOnly = true;
  EXPECT_FALSE(reports->EditText());
  EXPECT_EQ(events.size(), 1u);  // only the click selected a node
}

TEST_F(TreeViewTest, TheNewPropertiesAndEventsArePublished) {
  for (const char* name : {"ChangeDelay", "RightClickSelect", "SortType", "OnCompare", "OnCustomDraw",
                           "OnCustomDrawItem", "OnAdvancedCustomDraw", "OnAdvancedCustomDrawItem", "OnEditing",
                           "OnEdited", "OnGetImageIndex", "OnGetSelectedIndex"})
    EXPECT_NE(GetPropInfo(tree, name), nullptr) << name;
  // Goes through the published property by its ordinal, so it also tests that the setter behind it
  // is reached; GetEnumProp then turns the value into its name.
  SetOrdProp(tree, "SortType", stText);
  EXPECT_EQ(tree->SortType(), stText);
  EXPECT_EQ(GetEnumProp(tree, "SortType"), "stText");
}

}  // namespace
