/*
 * Builds a path text from a tree node and follows such a path back to a node in two ways. The
 * selecting walk moves a cursor node among parents, children and siblings and leaves the tree's
 * own state alone. The opening walk expands branches as it goes: TryOpenTreePath matches the
 * top-level node, then ExpandOneTree recurses below it, both advancing one shared part index.
 */
#include "QolnLib/controls/VclutilTreePaths.h"

#include <vector>

#include "QolnLib/services/SStrings.h"
#include "platform/rtl/TextCase.h"
#include "platform/vcl/ComCtrls.h"

namespace {

constexpr int kMaxLevels = 512;

bool SameText(const AnsiString& a, const AnsiString& b, bool caseSensitive) {
  return caseSensitive ? a == b : FoldedEquals(a.view(), b.view());
}

}  // namespace

AnsiString GetBreakedTreeViewPath(TTreeNode* node) {
  if (!node) return AnsiString();
  std::vector<TTreeNode*> chain;
  for (TTreeNode* n = node; n; n = n->Parent()) chain.push_back(n);
  AnsiString joined;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) joined += (joined.IsEmpty() ? "" : "\\") + (*it)->Text();
  SStrings levels(kMaxLevels);
  try {
    // The joined text is split again to normalise it: a node "a\b" under "x" comes out as the
    // three levels x, a and b.
    BreakList(joined, levels, '\\', false, true);
  } catch (const char*) {
    // Deeper levels than the list holds are left out.
  }
  return levels.GetBodyAsText("\\");
}

TTreeNode* TrySelectTreePath(const AnsiString& path, TCustomTreeView* tree, TTreeNode* start, bool caseSensitive) {
  FOBJLIST<zvar> parts;
  zvar(path.view()).SplitByCharQuoted(parts, '\\', true);
  if (parts.count == 0) return start;
  TTreeNode* node = start;
  int index = 0;
  if (parts.GetItem(0)->AsAnsiString() == "#root") {
    node = tree ? tree->Items()->GetFirstNode() : nullptr;
    index = 1;
  }
  // A turn either uses up a part or moves to another sibling, so the walk ends. Running out of
  // siblings, or ".." at a top-level node, makes node null, and that null is the failure result.
  while (node && index < parts.count) {
    const AnsiString part = parts.GetItem(index)->AsAnsiString();
    if (part == "..") {
      node = node->Parent();
      ++index;
    } else if (part.IsEmpty()) {
      // Without a child the node stays where it is, and the part still counts as used.
      if (TTreeNode* child = node->getFirstChild()) node = child;
      ++index;
    } else if (part == "#dn") {
      node = node->getNextSibling();
      ++index;
    } else if (part == "#up") {
      node = node->getPrevSibling();
      ++index;
    } else if (SameText(node->Text(), part, caseSensitive)) {
      ++index;
      // A leaf stays: the next part is compared with it, then with its next siblings.
      if (node->getFirstChild() && index < parts.count) node = node->getFirstChild();
    } else {
      // The index stays, so the same part is compared with the next sibling. Siblings before the
      // current node are not looked at.
      node = node->getNextSibling();
    }
  }
  return node;
}

TTreeNode* ExpandOneTree(FOBJLIST<zvar>& parts, int& index, TTreeNode* node) {
  if (!node || index >= parts.count) return nullptr;
  const AnsiString part = parts.GetItem(index)->AsAnsiString();
  for (TTreeNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
    if (child->Text() != part) continue;
    child->Expand(false);
    if (TCustomTreeView* tree = child->TreeView()) tree->SetSelected(child);
    child->MakeVisible();
    ++index;
    // The first child with a matching text decides the result: when the deeper parts fail below
    // it, later siblings of the same text are not tried.
    return index < parts.count ? ExpandOneTree(parts, index, child) : child;
  }
  return nullptr;
}

TTreeNode* TryOpenTreePath(const AnsiString& path, TCustomTreeView* tree, bool collapseFirst) {
  if (path.IsEmpty() || !tree) return nullptr;
  FOBJLIST<zvar> parts;
  zvar(path.view()).SplitByCharQuoted(parts, '\\', false);
  if (parts.count == 0) return nullptr;
  if (collapseFirst)
    for (TTreeNode* top = tree->Items()->GetFirstNode(); top; top = top->getNextSibling()) top->Collapse(true);
  int index = 0;
  for (TTreeNode* top = tree->Items()->GetFirstNode(); top; top = top->getNextSibling()) {
    if (index >= parts.count) break;
    if (top->Text() != parts.GetItem(index)->AsAnsiString()) continue;
    top->Expand(false);
    ++index;
    if (index >= parts.count) return top;
    if (TTreeNode* found = ExpandOneTree(parts, index, top)) return found;
  }
  return nullptr;
}
