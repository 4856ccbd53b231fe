// Tree-view paths: a node's texts from its top-level ancestor down, joined by
// "\" (a level separator here, not a file path), and walks that select or
// open a node by such a path.
//
// A selecting walk understands, besides node texts, the parts "#root" (first
// part only: start at the tree's first top-level node), ".." (the parent), an
// empty part (the first child), "#dn" and "#up" (the next and the previous
// sibling).
#pragma once

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

class TTreeNode;
class TCustomTreeView;

// "" for no node. Quote characters are dropped, a "\" inside a text separates
// levels too, empty texts leave no level, and at most 512 levels are kept.
AnsiString GetBreakedTreeViewPath(TTreeNode* node);

// The node the path leads to from start (or from the tree's first top-level
// node after "#root"); null when a step finds no node. Texts are compared
// exactly with caseSensitive, else case-blind. A path without parts gives start.
TTreeNode* TrySelectTreePath(const AnsiString& path, TCustomTreeView* tree, TTreeNode* start, bool caseSensitive);

// Expands the top-level node and the descendants the path names (texts
// compared exactly), selecting each node below the top as it goes; the last
// one named, or null. With collapseFirst every branch is collapsed first.
TTreeNode* TryOpenTreePath(const AnsiString& path, TCustomTreeView* tree, bool collapseFirst);

// One step of TryOpenTreePath below node for parts[index]; index advances
// with each level found.
TTreeNode* ExpandOneTree(FOBJLIST<zvar>& parts, int& index, TTreeNode* node);
