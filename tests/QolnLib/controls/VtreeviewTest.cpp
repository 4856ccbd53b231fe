// TVTreeView: a double click raises OnDblClick and leaves the node as it was.
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Vtreeview.h"
#include "platform/vcl/TypInfo.h"

namespace {

// Each test gets a fresh tree on a shown form with two parents in opposite states: "logs" stays
// closed and "reports" is opened in code, so a test can see both an unwanted opening and an
// unwanted closing. The tree is created with the form as owner, and the fixture has no delete for
// it.
class TreeViewTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 300, 240);
    tree = new TVTreeView(form.get());
    tree->SetBounds(10, 10, 200, 180);
    TTreeNode* logs = tree->Items()->AddChild(nullptr, "logs");
    tree->Items()->AddChild(logs, "access.log");
    tree->Items()->AddChild(logs, "error.log");
    TTreeNode* reports = tree->Items()->AddChild(nullptr, "reports");
    tree->Items()->AddChild(reports, "report.html");
    reports->Expand(false);
    // The handler checks the sender as well as counting, so a test that compares doubleClicks also
    // learns that the event came from this tree.
    tree->OnDblClick = [this](TObject* sender) {
      EXPECT_EQ(sender, tree);
      ++doubleClicks;
    };
    form->Show();
    Pump();
  }
  // The middle of a node's text.
  TPoint At(TTreeNode* node) const {
    // The true argument asks for the text's rectangle, not the whole row's, so the point lies on
    // the label and not on the expand button.
    const TRect r = node->DisplayRect(true);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  TVTreeView* tree = nullptr;
  int doubleClicks = 0;
};

TEST_F(TreeViewTest, ADoubleClickWithAnyButtonExpandsNothing) {
  EXPECT_EQ(tree->Parent(), form.get());
  TTreeNode* logs = tree->Items()->GetFirstNode();
  TTreeNode* reports = logs->getNextSibling();
  // Three buttons on two nodes give six rounds. Comparing with the running total after each one
  // catches a missing event and a doubled one in the round where it happens.
  int expected = 0;
  for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    for (TTreeNode* node : {logs, reports}) {
      const bool expanded = node->Expanded();
      // Time moves on before each double click, so that its clicks stand apart from those of the
      // round before.
      clock.Advance(1000);
      const TPoint p = At(node);
      sim.DoubleClick(tree->Handle(), p.x, p.y, button);
      Pump();
      EXPECT_EQ(node->Expanded(), expanded) << node->Text().c_str();
      EXPECT_EQ(doubleClicks, ++expected);
    }
  }
  ctltest::SaveShot(form->Handle(), "tree_view");

  // The platform's own tree opens a node on a double click.
  auto* plain = new TTreeView(form.get());
  plain->SetParent(form.get());
  plain->SetBounds(215, 10, 80, 100);
  TTreeNode* node = plain->Items()->AddChild(nullptr, "n");
  plain->Items()->AddChild(node, "c");
  Pump();
  clock.Advance(1000);
  const TPoint p = At(node);
  sim.DoubleClick(plain->Handle(), p.x, p.y);
  Pump();
  EXPECT_TRUE(node->Expanded());
}

// Perform hands the messages straight to the control, so their results can be read: 1 with the
// property on, 0 with it off. Two settings times three messages make the six events counted at the
// end, and "logs" is still closed even after the rounds with the property on.
TEST_F(TreeViewTest, ExpandOnDblClickOnlyDecidesTheMessagesResult) {
  for (bool expand : {true, false}) {
    tree->SetExpandOnDblClick(expand);
    for (UINT msg : {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK}) {
      const TPoint p = At(tree->Items()->GetFirstNode());
      EXPECT_EQ(tree->Perform(msg, MK_LBUTTON, PointToLParam(p.x, p.y)), expand ? 1 : 0);
    }
  }
  EXPECT_EQ(doubleClicks, 6);
  EXPECT_FALSE(tree->Items()->GetFirstNode()->Expanded());
}

TEST_F(TreeViewTest, ItPublishesTheTreeViewsPropertiesAndEventsThatMeanSomethingHere) {
  for (const char* name :
       {"OnMouseLeave", "ExpandOnDblClick", "AutoExpand", "ChangeDelay", "Color", "Enabled", "Font", "HideSelection",
        "Indent", "ReadOnly", "RightClickSelect", "RowSelect", "ShowButtons", "ShowHint", "ShowLines", "ShowRoot",
        "SortType", "Visible", "OnAdvancedCustomDraw", "OnAdvancedCustomDrawItem", "OnChange", "OnChanging",
        "OnClick", "OnCollapsed", "OnCollapsing", "OnCompare", "OnCustomDraw", "OnCustomDrawItem", "OnDblClick",
        "OnDeletion", "OnEdited", "OnEditing", "OnEnter", "OnExit", "OnExpanded", "OnExpanding", "OnGetImageIndex",
        "OnGetSelectedIndex", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    EXPECT_NE(GetPropInfo(tree, name), nullptr) << name;
  // Docking has no meaning on this platform.
  for (const char* name : {"OnStartDock", "OnEndDock"}) EXPECT_EQ(GetPropInfo(tree, name), nullptr) << name;
}

}  // namespace
