// Tree-view paths on a small tree: the path of a node, the selecting walk
// with its special parts, and the opening walk that expands and selects.
#include "QolnLib/controls/VclutilTreePaths.h"

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/vcl/ComCtrls.h"

namespace {

// Fruit
//   Apple
//     Green
//   "Odd\Name"   (a text holding a backslash and quotes)
// Vegetables
//   Carrot
//   Leek
// Empty
class TreePathsTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    tree = new TTreeView(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(0, 0, 200, 200);
    TTreeNodes* n = tree->Items();
    fruit = n->AddChild(nullptr, "Fruit");
    apple = n->AddChild(fruit, "Apple");
    green = n->AddChild(apple, "Green");
    odd = n->AddChild(fruit, "\"Odd\\Name\"");
    vegetables = n->AddChild(nullptr, "Vegetables");
    carrot = n->AddChild(vegetables, "Carrot");
    leek = n->AddChild(vegetables, "Leek");
    empty = n->AddChild(nullptr, "");
  }
  TTreeView* tree = nullptr;
  TTreeNode *fruit, *apple, *green, *odd, *vegetables, *carrot, *leek, *empty;
};

TEST_F(TreePathsTest, ThePathOfANode) {
  EXPECT_EQ(GetBreakedTreeViewPath(green), "Fruit\\Apple\\Green");
  EXPECT_EQ(GetBreakedTreeViewPath(vegetables), "Vegetables");
  EXPECT_EQ(GetBreakedTreeViewPath(odd), "Fruit\\Odd\\Name");  // quotes dropped, "\" splits
  EXPECT_EQ(GetBreakedTreeViewPath(empty), "");
  EXPECT_EQ(GetBreakedTreeViewPath(nullptr), "");
}

TEST_F(TreePathsTest, TheSelectingWalk) {
  struct Case {
    const char* path;
    TTreeNode* start;
    bool caseSensitive;
    TTreeNode* expected;
  } cases[] = {
      {"#root\\\\", nullptr, true, green},            // first child of the first child of the first top node
      {"#root", nullptr, true, fruit},
      {"Vegetables\\Leek", fruit, true, leek},         // Fruit does not match: on to its siblings
      {"vegetables\\LEEK", fruit, false, leek},
      {"vegetables", fruit, true, nullptr},            // exact: no sibling matches
      {"Carrot\\#dn", carrot, true, leek},
      {"#up", leek, true, carrot},
      {"#up", carrot, true, nullptr},
      {"Leek\\..", leek, true, vegetables},
      {"..\\..", apple, true, nullptr},                // above the top
      {"Carrot\\Leek", carrot, true, leek},            // a leaf stays, then its siblings are tried
      {"", apple, true, green},                        // one empty part: the first child
      {"Fruit\\\"Odd\\Name\"", fruit, true, odd},      // "\" inside quotes does not split
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TrySelectTreePath(c.path, tree, c.start, c.caseSensitive), c.expected);
  }
}

TEST_F(TreePathsTest, TheOpeningWalkExpandsAndSelects) {
  fruit->Expand(true);
  TTreeNode* found = TryOpenTreePath("Vegetables\\Leek", tree, true);
  EXPECT_EQ(found, leek);
  EXPECT_TRUE(vegetables->Expanded());
  EXPECT_EQ(tree->Selected(), leek);
  EXPECT_TRUE(leek->Focused());
  EXPECT_FALSE(fruit->Expanded());  // collapsed first
  EXPECT_FALSE(apple->Expanded());

  EXPECT_EQ(TryOpenTreePath("Fruit\\Apple\\Green", tree, false), green);
  EXPECT_TRUE(apple->Expanded());
  EXPECT_EQ(TryOpenTreePath("Fruit", tree, false), fruit);
  EXPECT_EQ(TryOpenTreePath("Fruit\\Pear", tree, false), nullptr);
  EXPECT_EQ(TryOpenTreePath("fruit", tree, false), nullptr);  // exact texts only
  EXPECT_EQ(TryOpenTreePath("", tree, false), nullptr);
  EXPECT_EQ(TryOpenTreePath("\\\\", tree, false), nullptr);
  EXPECT_EQ(TryOpenTreePath("Fruit", nullptr, false), nullptr);
}

}  // namespace
