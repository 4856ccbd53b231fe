// TTreeView with TTreeNodes and TTreeNode.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Timers.h"

namespace {

// Width of the edge round the tree. The top row starts at this y, and the row and hit calculations
// all count from it.
constexpr int kBorder = 2;

}  // namespace

// ---------------------------------------------------------------- TTreeNode

VCL_DEFINE_CLASS(TTreeNode)
void TTreeNode::RegisterProperties(TPropertyRegistrar<TTreeNode>& r) {
  r.String("Text", &TTreeNode::Text, &TTreeNode::SetText);
  r.Integer("ImageIndex", &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex).SetDefault(-1);
}

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}

// Deletes the whole branch. Each child is reported through NodeGoing before it is deleted, so
// OnDeletion runs for a parent before its children. By then the child's parent pointer is already
// null.
TTreeNode::~TTreeNode() {
  for (TTreeNode* child : children_) {
    child->parent_ = nullptr;
    if (owner_) owner_->owner_->NodeGoing(child);
    delete child;
  }
}

TCustomTreeView* TTreeNode::TreeView() const { return owner_ ? owner_->Owner() : nullptr; }

void TTreeNode::Changed() {
  if (owner_) owner_->Changed();
}

// A new text may change the node's place, so its siblings are sorted again if the tree sorts by
// text.
void TTreeNode::SetText(const AnsiString& text) {
  if (text_ == text) return;
  text_ = text;
  Changed();
  if (owner_) owner_->owner_->SortAfterChange(parent_, true);
}

void TTreeNode::SetImageIndex(int index) {
  imageIndex_ = index;
  Changed();
}

void TTreeNode::SetHasChildren(bool v) {
  hasChildren_ = v;
  Changed();
}

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return children_[size_t(index)];
}

// A linear search among the siblings; nodes without a parent are looked up in the roots. The
// sibling functions build on it, so walking a long list of siblings costs more with each step.
int TTreeNode::Index() const {
  const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
  return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// Position in the full top-to-bottom order, collapsed branches included, found by walking from the
// first node.
int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  for (const TTreeNode* n = owner_->GetFirstNode(); n && n != this; n = n->GetNext()) ++index;
  return index;
}

TTreeNode* TTreeNode::getNextSibling() const {
  const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
  const int i = Index() + 1;
  return i < int(siblings.size()) ? siblings[size_t(i)] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
  const int i = Index() - 1;
  return i >= 0 ? siblings[size_t(i)] : nullptr;
}

// Next node in the full order, whether shown or not: the first child, else the next sibling of the
// node or of its nearest ancestor that has one. For A with children B and C, followed by D, the
// walk is A, B, C, D and then null.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is none.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = getPrevSibling();
  if (!prev) return parent_;
  while (!prev->children_.empty()) prev = prev->children_.back();
  return prev;
}

// Like GetNext, but enters a branch only when it is expanded. It does not check the node's own
// ancestors, so it must start from a shown node to stay on shown ones.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (expanded_ && !children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* prev = getPrevSibling();
  if (!prev) return parent_;
  while (prev->expanded_ && !prev->children_.empty()) prev = prev->children_.back();
  return prev;
}

// Asks whether the ancestors are expanded, not whether the row is scrolled into view.
bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const {
  for (const TTreeNode* p = parent_; p; p = p->parent_)
    if (p == node) return true;
  return false;
}

void TTreeNode::SetExpanded(bool v) {
  if (v) Expand(false);
  else Collapse(false);
}

// DoExpand may be refused by OnExpanding. The recursion reads the children afterwards, so children
// added by that handler are expanded too, and it goes on even after a refusal.
void TTreeNode::Expand(bool recurse) {
  if (HasChildren() && !expanded_) TreeView()->DoExpand(this, true);
  if (recurse)
    for (TTreeNode* child : children_) child->Expand(true);
}

// Collapses from the outside in. A selection inside the branch moves to this node at the first
// step, so the inner collapses no longer find it below them.
void TTreeNode::Collapse(bool recurse) {
  if (expanded_) TreeView()->DoExpand(this, false);
  if (recurse)
    for (TTreeNode* child : children_) child->Collapse(true);
}

bool TTreeNode::Selected() const { return TreeView() && TreeView()->Selected() == this; }

// Deselecting clears the tree's selection only if this node holds it.
void TTreeNode::SetSelected(bool v) {
  TCustomTreeView* tree = TreeView();
  if (v) tree->SetSelected(this);
  else if (tree->Selected() == this) tree->SetSelected(nullptr);
}

// Opens the collapsed ancestors and then scrolls as little as needed. A row above the top becomes
// the top; a row below the view becomes the last full row. With 5 rows in view from row 2, showing
// row 9 makes 9 - 5 + 1 = 5 the new top.
void TTreeNode::MakeVisible() {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) p->Expand(false);
  TCustomTreeView* tree = TreeView();
  const int row = tree->RowOf(this);
  const int top = tree->RowOf(tree->TopItem());
  if (row < top) tree->SetTopItem(this);
  else if (row >= top + tree->VisibleCount()) tree->SetTopItem(tree->NodeAtRow(row - tree->VisibleCount() + 1));
}

// Empty for a node inside a collapsed branch. A node scrolled out of view still gets a rectangle,
// which may lie outside the control. With rows 16 high and row 3 on top, row 5 starts at 2 + 2 *
// 16 = 34.
TRect TTreeNode::DisplayRect(bool textOnly) const {
  TCustomTreeView* tree = TreeView();
  if (!IsVisible()) return TRect();
  const int y = kBorder + (tree->RowOf(this) - tree->RowOf(tree->TopItem())) * tree->RowHeight();
  if (!textOnly) return TRect(kBorder, y, tree->Width() - kBorder, y + tree->RowHeight());
  const int x = tree->NodeLeft(this);
  // The 4 extra pixels match the text rectangle in PaintNode, so hit tests agree with what is
  // painted.
  return TRect(x, y, x + MeasureTabText(tree->Font(), text_).cx + 4, y + tree->RowHeight());
}

// The node no longer exists when this returns.
void TTreeNode::Delete() { owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

// ---------------------------------------------------------------- TTreeNodes

VCL_DEFINE_CLASS_NO_PROPERTIES(TTreeNodes)

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}

// clearing_ keeps Changed quiet while the nodes go, as the tree must not look for a top row or
// repaint from a list being destroyed.
TTreeNodes::~TTreeNodes() {
  clearing_ = true;
  for (TTreeNode* node : roots_) delete node;
  roots_.clear();
}

// Walks the whole tree on each call, as Item does up to its index. To visit all the nodes, GetNext
// is much cheaper than a loop over Item.
int TTreeNodes::Count() const {
  int n = 0;
  for (const TTreeNode* node = GetFirstNode(); node; node = node->GetNext()) ++n;
  return n;
}

TTreeNode* TTreeNodes::Item(int index) const {
  if (index >= 0) {
    int i = 0;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext(), ++i)
      if (i == index) return node;
  }
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// The add and insert methods below all end here; the mode decides the parent and the position
// among the siblings. A null relative means the root level. A node of another tree is refused
// before anything changes.
TTreeNode* TTreeNodes::AddNode(TTreeNode* relative, const AnsiString& text, void* data, TNodeAttachMode mode) {
  if (relative && relative->owner_ != this) throw EInvalidOperation("The node belongs to another tree");
  TTreeNode* parent = nullptr;
  size_t at = 0;
  switch (mode) {
    case naAdd:
    case naAddFirst:
      parent = relative ? relative->parent_ : nullptr;
      at = mode == naAdd ? SiblingsOf(parent).size() : 0;
      break;
    case naAddChild:
    case naAddChildFirst:
      parent = relative;
      at = mode == naAddChild ? SiblingsOf(parent).size() : 0;
      break;
    case naInsert:
      parent = relative ? relative->parent_ : nullptr;
      // The new node takes the place of relative and pushes it down: inserting at Y in X, Y, Z
      // gives X, new, Y, Z. Without a relative it goes to the end of the roots.
      at = relative ? size_t(relative->Index()) : SiblingsOf(parent).size();
      break;
  }
  auto* node = new TTreeNode(this, parent);
  node->text_ = text;
  node->Data = data;
  auto& siblings = SiblingsOf(parent);
  siblings.insert(siblings.begin() + long(at), node);
  Changed();
  // In a tree sorted by text this may move the node away from the position just chosen, unless an
  // update is open.
  owner_->SortAfterChange(parent, false);
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text) { return AddNode(sibling, text, nullptr, naAdd); }
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data) {
  return AddNode(sibling, text, data, naAdd);
}
TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& text) {
  return AddNode(sibling, text, nullptr, naAddFirst);
}
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
  return AddNode(parent, text, nullptr, naAddChild);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data) {
  return AddNode(parent, text, data, naAddChild);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text) {
  return AddNode(parent, text, nullptr, naAddChildFirst);
}
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const AnsiString& text) {
  return AddNode(sibling, text, nullptr, naInsert);
}
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const AnsiString& text, void* data) {
  return AddNode(sibling, text, data, naInsert);
}

void TTreeNodes::Unlink(TTreeNode* node) {
  auto& siblings = SiblingsOf(node->parent_);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
}

// Null and nodes of another tree are ignored. The order matters: NodeGoing looks at the siblings
// and the parent to find a new selection, so the node must still be linked, and it must be out of
// the list before it is deleted.
void TTreeNodes::Delete(TTreeNode* node) {
  if (!node || node->owner_ != this) return;
  owner_->NodeGoing(node);
  Unlink(node);
  delete node;
  Changed();
}

// Deletes from the back, so the list shrinks with each pass, and the update brackets leave one
// repaint for the end. The selection still moves from node to node: with three roots and the last
// one selected, OnChange runs for the second, for the first and then with null.
void TTreeNodes::Clear() {
  BeginUpdate();
  while (!roots_.empty()) Delete(roots_.back());
  EndUpdate();
}

// Calls nest, and only the outermost one sorts and repaints. A call without an open update does
// nothing.
void TTreeNodes::EndUpdate() {
  if (updating_ > 0 && --updating_ == 0) {
    // What was added meanwhile takes its sorted place now.
    if (owner_->SortType() == stText || owner_->SortType() == stBoth) owner_->AlphaSort(true);
    Changed();
  }
}

// Does nothing during an update, so the top item may be null until EndUpdate gets here and
// KeepTopValid picks one.
void TTreeNodes::Changed() {
  if (updating_ > 0 || clearing_) return;
  owner_->KeepTopValid();
  owner_->Invalidate();
}

// ---------------------------------------------------------------- TCustomTreeView

VCL_DEFINE_CLASS(TCustomTreeView)
void TCustomTreeView::RegisterProperties(TPropertyRegistrar<TCustomTreeView>& r) {
  PublishWinControlProperties(r, false);
  r.Boolean("AutoExpand", &TCustomTreeView::AutoExpand, &TCustomTreeView::AutoExpand).SetDefault(false);
  r.Boolean("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::HideSelection).SetDefault(true);
  r.Integer("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent).SetDefault(19);
  r.Boolean("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::ReadOnly).SetDefault(false);
  r.Boolean("RowSelect", &TCustomTreeView::RowSelect, &TCustomTreeView::RowSelect).SetDefault(false);
  r.Boolean("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::ShowButtons).SetDefault(true);
  r.Boolean("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::ShowLines).SetDefault(true);
  r.Boolean("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::ShowRoot).SetDefault(true);
  r.Integer("ChangeDelay", &TCustomTreeView::ChangeDelay, &TCustomTreeView::SetChangeDelay).SetDefault(0);
  r.Boolean("RightClickSelect", &TCustomTreeView::RightClickSelect, &TCustomTreeView::RightClickSelect)
      .SetDefault(false);
  r.Enumeration("SortType", &TCustomTreeView::SortType, &TCustomTreeView::SetSortType,
                {"stNone", "stData", "stText", "stBoth"})
      .SetDefault(stNone);
  r.Event("OnAdvancedCustomDraw");
  r.Event("OnAdvancedCustomDrawItem");
  r.Event("OnChange");
  r.Event("OnChanging");
  r.Event("OnCollapsed");
  r.Event("OnCollapsing");
  r.Event("OnCompare");
  r.Event("OnCustomDraw");
  r.Event("OnCustomDrawItem");
  r.Event("OnDeletion");
  r.Event("OnEdited");
  r.Event("OnEditing");
  r.Event("OnExpanded");
  r.Event("OnExpanding");
  r.Event("OnGetImageIndex");
  r.Event("OnGetSelectedIndex");
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TTreeView)

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TCustomControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  SetTabStop(true);
  controlStyle_ << csOpaque;
}

TCustomTreeView::~TCustomTreeView() {
  Destroying();
  // The nodes go first, while the tree they report to is whole.
  selected_ = nullptr;
  topItem_ = nullptr;
  // Neither OnDeletion nor OnChange runs for these nodes: reset empties items_ before it deletes
  // the list, and NodeGoing returns when items_ is empty.
  items_.reset();
}

// Measured from the current font on each call, so a font change takes effect without any stored
// height to refresh.
int TCustomTreeView::RowHeight() const { return std::max(16, MeasureTabText(Font(), "Wg").cy + 2); }

// Counts full rows only: a height of 97 with rows of 16 gives 93 / 16 = 5. It is at least 1, so
// that paging and scrolling have a row to work with in a tiny control.
int TCustomTreeView::VisibleCount() const { return std::max(1, (Height() - 2 * kBorder) / RowHeight()); }

void TCustomTreeView::SetIndent(int indent) {
  indent_ = std::max(8, indent);
  Invalidate();
}

// Counts the shown rows from the first node. Null gives 0, so an unset top item counts as the top
// of the list, and a node in a collapsed branch gives -1.
int TCustomTreeView::RowOf(const TTreeNode* node) const {
  int row = 0;
  for (const TTreeNode* n = items_ ? items_->GetFirstNode() : nullptr; n; n = n->GetNextVisible(), ++row)
    if (n == node) return row;
  return node ? -1 : 0;
}

// The reverse of RowOf, with null for a negative row or one past the end.
TTreeNode* TCustomTreeView::NodeAtRow(int row) const {
  if (row < 0) return nullptr;
  TTreeNode* n = items_->GetFirstNode();
  for (; n && row > 0; --row) n = n->GetNextVisible();
  return n;
}

// Restores the rule that the top item is a shown node, or null in an empty tree. It has to run
// after changes to the nodes, to what is expanded or to the height.
void TCustomTreeView::KeepTopValid() {
  if (!items_) return;
  if (!topItem_ || !topItem_->IsVisible()) topItem_ = items_->GetFirstNode();
  // No empty rows below the last node while rows above are hidden.
  int rows = 0;
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) ++rows;
  const int top = RowOf(topItem_);
  const int maxTop = std::max(0, rows - VisibleCount());
  // With 10 rows and 5 in view the last allowed top is row 5, so a top at row 8 moves back to 5.
  if (top > maxTop) topItem_ = NodeAtRow(maxTop);
}

void TCustomTreeView::SetTopItem(TTreeNode* node) {
  topItem_ = node && node->IsVisible() ? node : items_->GetFirstNode();
  KeepTopValid();
  Invalidate();
}

// The left edge of the node's text. With an indent of 19 and ShowRoot on, a root's text starts at
// 2 + 2 + 19 = 23 and its child's at 42. With images both move right by the image width plus 2.
int TCustomTreeView::NodeLeft(const TTreeNode* node) const {
  const int level = node->Level() + (ShowRoot ? 1 : 0);
  int x = kBorder + 2 + level * indent_;
  if (Images) x += Images->Width() + 2;
  return x;
}

// Finds the row from y alone, so a point beside the text still gives the node of that row.
TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
  (void)x;
  if (y < kBorder) return nullptr;
  return NodeAtRow(RowOf(topItem_) + (y - kBorder) / RowHeight());
}

// The button is centred in the indent column left of the node: at level 1 with an indent of 19, cx
// is 4 + 9 = 13 and the box runs from 9 to 18. Its odd width of 9 leaves a middle pixel for the
// plus and minus strokes. Roots have no column, and so no button, when ShowRoot is off.
TRect TCustomTreeView::ButtonRect(const TTreeNode* node, int y) const {
  const int level = node->Level() + (ShowRoot ? 1 : 0);
  if (level == 0) return TRect();
  const int cx = kBorder + 2 + (level - 1) * indent_ + indent_ / 2;
  const int cy = y + RowHeight() / 2;
  return TRect(cx - 4, cy - 4, cx + 5, cy + 5);
}

// Above and below are returned alone, while left and right are added to what the row gives. Within
// a row the tests go from button to label, icon and indent, and the first match decides.
THitTests TCustomTreeView::GetHitTestInfoAt(int x, int y) const {
  THitTests hits;
  if (y < 0) return THitTests{htAbove};
  if (y >= Height()) return THitTests{htBelow};
  if (x < 0) hits << htToLeft;
  if (x >= Width()) hits << htToRight;
  TTreeNode* node = GetNodeAt(x, y);
  if (!node) return hits << htNowhere;
  const int rowTop = kBorder + (RowOf(node) - RowOf(topItem_)) * RowHeight();
  const TRect button = ButtonRect(node, rowTop);
  const TRect text = node->DisplayRect(true);
  // Only x is compared, with two pixels to spare on each side, because the row is already known.
  // The whole height of the row therefore counts as the button.
  if (ShowButtons && node->HasChildren() && !button.IsEmpty() && x >= button.Left - 2 && x < button.Right + 2)
    hits << htOnButton;
  else if (x >= text.Left && x < text.Right) hits << htOnItem << htOnLabel;
  else if (Images && x >= text.Left - Images->Width() - 2 && x < text.Left) hits << htOnItem << htOnIcon;
  else if (x < text.Left) hits << htOnIndent;
  else hits << htOnRight;
  return hits;
}

// Selection by the program: it scrolls to the node but does not call CanChange or Change, unlike
// UserSelect. A node of another tree is ignored.
void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (node && node->Owner() != items_.get()) return;
  if (selected_ == node) return;
  selected_ = node;
  if (node) node->MakeVisible();
  Invalidate();
}

// Without a handler the change is allowed. CanExpand and CanCollapse work the same way.
bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(this, node, allow);
  return allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, node, allow);
  return allow;
}

// Expand and Collapse both pass through here. The handler may refuse before anything changes, and
// OnExpanded or OnCollapsed runs last, when the flag, the selection and the top item already
// agree.
void TCustomTreeView::DoExpand(TTreeNode* node, bool expand) {
  if (node->expanded_ == expand) return;
  if (expand ? !CanExpand(node) : !CanCollapse(node)) return;
  node->expanded_ = expand;
  // A selection hidden by the collapse moves up to the node collapsed.
  if (!expand && selected_ && selected_->HasAsParent(node)) {
    selected_ = node;
    ChangeNow(node);
  }
  // Collapsing may hide the top item or leave too few rows below it.
  KeepTopValid();
  Invalidate();
  if (expand && OnExpanded) OnExpanded(this, node);
  if (!expand && OnCollapsed) OnCollapsed(this, node);
}

void TCustomTreeView::FullExpand() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->getNextSibling()) n->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->getNextSibling()) n->Collapse(true);
}

// Called for a node about to be deleted, so that no pointer held by the tree outlives it.
// OnDeletion runs first, while the node can still be read.
void TCustomTreeView::NodeGoing(TTreeNode* node) {
  if (!items_ || ComponentState().Contains(csDestroying)) return;
  if (OnDeletion) OnDeletion(this, node);
  if (selected_ && (selected_ == node || selected_->HasAsParent(node))) {
    // The selection leaves with the node, as the user sees it gone.
    TTreeNode* next = node->getNextSibling() ? node->getNextSibling() : node->getPrevSibling();
    if (!next) next = node->Parent();
    // The next sibling is preferred, then the previous one, then the parent, and null when the
    // last root goes. All of these lie outside the branch being deleted.
    selected_ = next;
    ChangeNow(next);
  }
  // KeepTopValid later replaces the null with the first node.
  if (topItem_ && (topItem_ == node || topItem_->HasAsParent(node))) topItem_ = nullptr;
  if (editing_ && (editing_ == node || editing_->HasAsParent(node))) FinishEditing(true);
}

// The route for clicks and keys. Null and the current node are ignored, so callers can pass the
// result of a walk unchecked: Up on the first node simply does nothing. OnChanging may refuse;
// OnChange follows at once or after ChangeDelay.
void TCustomTreeView::UserSelect(TTreeNode* node) {
  if (!node || node == selected_) return;
  if (!CanChange(node)) return;
  selected_ = node;
  node->MakeVisible();
  if (AutoExpand) node->Expand(false);
  Invalidate();
  ChangeSoon(node);
}

namespace {

// The same id has to be used to set the timer, to kill it and to recognise it in Dispatch.
constexpr UINT_PTR kChangeTimer = 0x7C11;

}  // namespace

// Raises OnChange and drops any waiting one, so a selection is not reported twice. Windows timers
// repeat until killed, so this also ends the timer when Dispatch calls it on WM_TIMER.
void TCustomTreeView::ChangeNow(TTreeNode* node) {
  if (changePending_ && HandleAllocated()) KillTimer(Handle(), kChangeTimer);
  changePending_ = false;
  Change(node);
}

void TCustomTreeView::ChangeSoon(TTreeNode* node) {
  if (changeDelay_ <= 0 || !HandleAllocated()) return ChangeNow(node);
  // Setting a timer again under the same id restarts it. With a delay of 300 ms, three arrow
  // presses 100 ms apart give one OnChange, 300 ms after the last press.
  changePending_ = SetTimer(Handle(), kChangeTimer, UINT(changeDelay_), nullptr) != 0;
  // If no timer could be had, the change is reported at once rather than lost.
  if (!changePending_) Change(node);
}

// ---- sorting ----

int TCustomTreeView::CompareNodes(TTreeNode* a, TTreeNode* b, int data) {
  // A handler replaces the text comparison completely, and a result it leaves untouched counts as
  // equal. A negative result puts a before b. Without a handler the texts are compared regardless
  // of case.
  if (OnCompare) {
    int compare = 0;
    OnCompare(this, a, b, data, compare);
    return compare;
  }
  return AnsiCompareText(a->Text(), b->Text());
}

// The sort is stable, so nodes that compare equal keep their order. An OnCompare handler must give
// consistent answers, as std::stable_sort requires a proper ordering.
void TCustomTreeView::SortSiblings(std::vector<TTreeNode*>& siblings, int data, bool recurse) {
  std::stable_sort(siblings.begin(), siblings.end(),
                   [&](TTreeNode* a, TTreeNode* b) { return CompareNodes(a, b, data) < 0; });
  if (recurse)
    for (TTreeNode* n : siblings) SortSiblings(n->children_, data, true);
}

// Reorders the pointers in the sibling lists; the nodes, their expanded state and the selection
// stay as they are. The top item keeps its node, so its row may change and has to be checked
// again.
bool TCustomTreeView::CustomSort(int data, bool recurse) {
  if (!items_) return false;
  SortSiblings(items_->roots_, data, recurse);
  KeepTopValid();
  Invalidate();
  return true;
}

bool TCustomTreeView::AlphaSort(bool recurse) { return CustomSort(0, recurse); }

void TCustomTreeView::SetSortType(TSortType type) {
  if (sortType_ == type) return;
  sortType_ = type;
  // Sorts once for stData as well. Later additions and text changes are sorted in by themselves
  // only for stText and stBoth.
  if (type != stNone) AlphaSort(true);
}

// Sorts just the one level that changed. During an update it does nothing, as EndUpdate sorts the
// whole tree.
void TCustomTreeView::SortAfterChange(TTreeNode* parent, bool) {
  if (!items_ || items_->updating_ > 0 || (sortType_ != stText && sortType_ != stBoth)) return;
  SortSiblings(items_->SiblingsOf(parent), 0, false);
  Invalidate();
}

void TCustomTreeView::PaintNode(TCanvas* canvas, TTreeNode* node, int y, bool paintImages) {
  // The colours a custom-draw handler may have chosen for this node.
  const TColor ink = canvas->Font()->Color();
  // Read before the button is drawn, because that sets the brush to grey.
  const TColor paper = canvas->Brush()->Color();
  const int h = RowHeight();
  const int level = node->Level() + (ShowRoot ? 1 : 0);
  const int cy = y + h / 2;
  if (ShowLines) {
    canvas->Pen()->SetColor(clGray);
    canvas->Pen()->SetStyle(psDot);
    // The line from the parent down to this node and across to its text.
    if (level > 0) {
      const int cx = kBorder + 2 + (level - 1) * indent_ + indent_ / 2;
      const bool last = node->getNextSibling() == nullptr;
      // The very first root has nothing above it, so its line starts at the middle of the row.
      const bool first = node->Parent() == nullptr && node->getPrevSibling() == nullptr;
      canvas->MoveTo(cx, first ? cy : y);
      // LineTo leaves out its end point, so the last sibling's line needs cy + 1 to reach the
      // middle of the row. Otherwise the line runs to the bottom and meets the next row.
      canvas->LineTo(cx, last ? cy + 1 : y + h);
      canvas->MoveTo(cx, cy);
      canvas->LineTo(cx + indent_ / 2 + 1, cy);
    }
    // Lines of the ancestors that have siblings still to come.
    int l = level - 1;
    // Climbs the ancestors one column at a time to the left. For a node at level 3 with an indent
    // of 19, its own column is x = 51, the parent's is 32 and the grandparent's 13. The loop stops
    // before level 0, which has no column.
    for (const TTreeNode* p = node->Parent(); p && l > 0; p = p->Parent(), --l) {
      if (!p->getNextSibling()) continue;
      const int px = kBorder + 2 + (l - 1) * indent_ + indent_ / 2;
      canvas->MoveTo(px, y);
      canvas->LineTo(px, y + h);
    }
    canvas->Pen()->SetStyle(psSolid);
  }
  if (ShowButtons && node->HasChildren()) {
    const TRect b = ButtonRect(node, y);
    if (!b.IsEmpty()) {
      PaintSolid(canvas, b, clWindow);
      canvas->Brush()->SetColor(clGray);
      canvas->FrameRect(b);
      canvas->Pen()->SetColor(clWindowText);
      const int mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
      canvas->MoveTo(b.Left + 2, my);
      canvas->LineTo(b.Right - 2, my);
      // The upright stroke turns the minus into a plus for a collapsed node.
      if (!node->Expanded()) {
        canvas->MoveTo(mx, b.Top + 2);
        canvas->LineTo(mx, b.Bottom - 2);
      }
    }
  }
  int x = NodeLeft(node);
  if (Images && paintImages) {
    // The handlers may set the indexes on the node here, just before they are read.
    if (OnGetImageIndex) OnGetImageIndex(this, node);
    if (node == selected_ && OnGetSelectedIndex) OnGetSelectedIndex(this, node);
    // A negative SelectedIndex means that the selected node keeps its normal image.
    const int index = node == selected_ && node->SelectedIndex >= 0 ? node->SelectedIndex : node->ImageIndex();
    if (index >= 0) Images->Draw(canvas, x - Images->Width() - 2, y + (h - Images->Height()) / 2, index, Enabled());
  }
  // Measured with the canvas font, so a font changed by a draw handler still gets a rectangle of
  // the right width.
  const TRect text(x, y, x + MeasureTabText(canvas->Font(), node->Text()).cx + 4, y + h);
  // Without the focus the selection is grey, or not marked at all when HideSelection is on.
  const bool selected = node == selected_ && (Focused() || !HideSelection);
  if (selected) PaintSolid(canvas, text, Focused() ? clHighlight : clBtnFace);
  else if (paper != Color()) PaintSolid(canvas, text, paper);
  canvas->Font()->SetColor(selected && Focused() ? clHighlightText : ink);
  PaintControlText(canvas, node->Text(), TRect(text.Left + 2, text.Top, text.Right, text.Bottom),
                   DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT, Enabled());
  if (node == selected_ && Focused()) canvas->DrawFocusRect(text);
}

void TCustomTreeView::PaintItem(TCanvas* canvas, TTreeNode* node, int y) {
  // Font and brush are reset for each node, so that what a handler chose for one row does not
  // carry over to the next.
  canvas->SetFont(Font());
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  TCustomDrawState state;
  if (node == selected_) state << cdsSelected;
  if (node == selected_ && Focused()) state << cdsFocused;
  if (!Enabled()) state << cdsDisabled << cdsGrayed;
  bool defaultDraw = true, paintImages = true;
  if (OnCustomDrawItem) OnCustomDrawItem(this, node, state, defaultDraw);
  if (defaultDraw && OnAdvancedCustomDrawItem)
    OnAdvancedCustomDrawItem(this, node, state, cdPrePaint, paintImages, defaultDraw);
  if (defaultDraw) PaintNode(canvas, node, y, paintImages);
  // The post-paint call comes even when default drawing was turned off, and the answer in after is
  // not used.
  if (OnAdvancedCustomDrawItem) {
    bool after = true;
    OnAdvancedCustomDrawItem(this, node, state, cdPostPaint, paintImages, after);
  }
}

void TCustomTreeView::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TRect all(0, 0, Width(), Height());
  PaintSolid(canvas, all, Color());
  canvas->Brush()->SetColor(Color());
  bool defaultDraw = true;
  if (OnCustomDraw) OnCustomDraw(this, all, defaultDraw);
  if (defaultDraw && OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, all, cdPrePaint, defaultDraw);
  if (defaultDraw) {
    int y = kBorder;
    // Starts at the top item and goes on while a row begins inside the border, so a partly visible
    // last row is painted too.
    for (TTreeNode* n = topItem_; n && y < Height() - kBorder; n = n->GetNextVisible(), y += RowHeight())
      PaintItem(canvas, n, y);
  }
  if (OnAdvancedCustomDraw) {
    bool after = true;
    OnAdvancedCustomDraw(this, all, cdPostPaint, after);
  }
  // Painted last, to cover what the rows have drawn over the border.
  PaintEdge(canvas, all, EDGE_SUNKEN, BF_RECT);
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  if (editing_) FinishEditing(false);
  // The second press of a double click is left to DblClick; otherwise a press on the button would
  // toggle the node twice.
  if (shift.Contains(ssDouble) || (button != mbLeft && !(button == mbRight && RightClickSelect))) return;
  TTreeNode* node = GetNodeAt(x, y);
  if (!node) return;
  const THitTests hits = GetHitTestInfoAt(x, y);
  if (hits.Contains(htOnButton) && button == mbLeft) {
    // The button opens or closes the node without selecting it.
    node->SetExpanded(!node->Expanded());
    return;
  }
  if (RowSelect || hits.Contains(htOnItem) || hits.Contains(htOnRight) || hits.Contains(htOnIndent))
    UserSelect(node);
}

void TCustomTreeView::DblClick() {
  TCustomControl::DblClick();
  // A double click on a node opens or closes it.
  if (selected_ && selected_->HasChildren()) selected_->SetExpanded(!selected_->Expanded());
}

void TCustomTreeView::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // A handler has used up the key.
  if (key == 0) return;
  TTreeNode* node = selected_;
  if (key == VK_F2 && node) {
    node->EditText();
    return;
  }
  if (!node) {
    // With nothing selected, these keys start at the first node.
    if (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END) UserSelect(items_->GetFirstNode());
    return;
  }
  switch (key) {
    case VK_UP: UserSelect(node->GetPrevVisible()); break;
    case VK_DOWN: UserSelect(node->GetNextVisible()); break;
    case VK_HOME: UserSelect(items_->GetFirstNode()); break;
    case VK_END: {
      // Starts from the current node and ends on the last shown one.
      TTreeNode* last = node;
      for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) last = n;
      UserSelect(last);
      break;
    }
    // Moves by one row less than a full page, so one row stays in common: from row 7 with 5 in
    // view, to row 3.
    case VK_PRIOR: UserSelect(NodeAtRow(std::max(0, RowOf(node) - VisibleCount() + 1))); break;
    case VK_NEXT: {
      TTreeNode* n = NodeAtRow(RowOf(node) + VisibleCount() - 1);
      // Past the end, the last shown node is taken instead.
      if (!n) for (n = node; n->GetNextVisible(); n = n->GetNextVisible()) {}
      UserSelect(n);
      break;
    }
    // Left first closes an open node and at the next press goes to the parent. Right does the
    // reverse, opening the node and then going to its first child.
    case VK_LEFT:
      if (node->Expanded() && node->HasChildren()) node->Collapse(false);
      else UserSelect(node->Parent());
      break;
    case VK_RIGHT:
      if (!node->HasChildren()) break;
      if (!node->Expanded()) node->Expand(false);
      else UserSelect(node->getFirstChild());
      break;
    case VK_ADD: node->Expand(false); break;
    case VK_SUBTRACT: node->Collapse(false); break;
    case VK_MULTIPLY: node->Expand(true); break;
    default: return;
  }
}

void TCustomTreeView::KeyPress(TKeyChar& key) {
  TCustomControl::KeyPress(key);
  // Plus, minus and star are left out because KeyDown uses them to open and close nodes.
  if (key < 0x20 || key == '+' || key == '-' || key == '*' || !items_->GetFirstNode()) return;
  // A letter goes to the next shown node starting with it.
  const char32_t wanted = key < 0x80 ? char32_t(std::toupper(int(key))) : key;
  // The search begins after the selected node and wraps round, with that node itself tried last,
  // so pressing a letter again goes on to the next match. The loop ends on coming back to start,
  // which must therefore be a shown node.
  TTreeNode* start = selected_ ? selected_ : items_->GetFirstNode();
  TTreeNode* n = start;
  do {
    n = n->GetNextVisible();
    if (!n) n = items_->GetFirstNode();
    const AnsiString& t = n->Text();
    if (!t.IsEmpty() && char32_t(std::toupper((unsigned char)t.view().front())) == wanted) {
      UserSelect(n);
      return;
    }
  } while (n != start);
}

bool TCustomTreeView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  // One notch of the wheel is 120 and moves three rows; turning towards the user is negative, so
  // -240 moves the top down by 6.
  const int row = RowOf(topItem_) - wheelDelta / 120 * 3;
  SetTopItem(NodeAtRow(std::max(0, row)));
  return true;
}

void TCustomTreeView::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY &&
      (message.WParam == VK_UP || message.WParam == VK_DOWN || message.WParam == VK_LEFT ||
       message.WParam == VK_RIGHT)) {
    // Claims the arrows for the tree, so that they reach KeyDown instead of moving the focus in
    // the form.
    message.Result = 1;
    return;
  }
  if (message.Msg == WM_TIMER && message.WParam == kChangeTimer) {
    // Reports the node selected now, which may not be the one that started the timer.
    ChangeNow(selected_);
    return;
  }
  // The selection's colour and focus frame follow the focus.
  if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) Invalidate();
  TCustomControl::Dispatch(message);
  // After the inherited handling, since a taller control shows more rows and the top item may have
  // to move up to fill them.
  if (message.Msg == WM_SIZE) KeepTopValid();
}
