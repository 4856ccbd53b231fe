#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

class TreeViewTest : public ::testing::Test {
protected:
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
    tree->OnChange = [this](TObject*, TTreeNode* node) {
      events.push_back("change " + std::string(node ? node->Text().c_str() : "-"));
    };
    form->Show();
    ProcessPendingMessages();
  }
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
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
  EXPECT_THROW(tree->Items()->Item(7), EListError);
  int data = 5;
  TTreeNode* first = tree->Items()->AddChildFirst(logs, "first");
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
    allow = n != daily;
  };
  tree->OnCollapsed = [&](TObject*, TTreeNode* n) { seen.push_back("collapsed " + std::string(n->Text().c_str())); };
  reports->Expand(true);
  EXPECT_TRUE(reports->Expanded());
  EXPECT_FALSE(daily->Expanded());  // refused
  reports->Collapse(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"expanding Reports", "expanding Daily", "collapsed Reports"}));
  tree->FullExpand();
  EXPECT_TRUE(logs->Expanded());
}

TEST_F(TreeViewTest, SelectedFromCodeIsSilentAndMouseAndKeysFireOnChange) {
  tree->SetSelected(reports);
  EXPECT_TRUE(reports->Selected());
  EXPECT_TRUE(events.empty());
  tree->SetSelected(nullptr);

  const TRect r = logs->DisplayRect(true);
  sim.Click(tree->Handle(), r.Left + 5, (r.Top + r.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_EQ(tree->Selected(), logs);
  Key(VK_RIGHT);  // expands
  EXPECT_TRUE(logs->Expanded());
  Key(VK_RIGHT);  // to the first child
  Key(VK_DOWN);
  Key(VK_LEFT);  // to the parent
  EXPECT_EQ(events, (std::vector<std::string>{"change Logs", "change access.log", "change error.log", "change Logs"}));
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), "treeview.png"));
}

TEST_F(TreeViewTest, ButtonClickTogglesAndChangingMayRefuse) {
  const TRect row = reports->DisplayRect(false);
  const TRect text = reports->DisplayRect(true);
  // The button sits left of the text, in the indent of the node's level.
  const int bx = text.Left - tree->Indent() / 2 - 2;
  sim.Click(tree->Handle(), bx, (row.Top + row.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_TRUE(reports->Expanded());
  EXPECT_EQ(tree->Selected(), nullptr);
  tree->OnChanging = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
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
  EXPECT_EQ(tree->Selected(), reports);
  EXPECT_EQ(tree->Items()->Count(), 4);
  tree->Items()->Clear();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(tree->Items()->GetFirstNode(), nullptr);
}

TEST_F(TreeViewTest, CollapseHidingTheSelectionSelectsTheCollapsedNode) {
  reports->Expand(true);
  tree->SetSelected(daily->getFirstChild());
  reports->Collapse(false);
  EXPECT_EQ(tree->Selected(), reports);
  EXPECT_EQ(events, std::vector<std::string>{"change Reports"});
}

}  // namespace
