// Renaming a tree view's node in place: an edit over the node's text, opened
// by F2 on the selected node or by TTreeNode::EditText, asked for through
// OnEditing; Enter, a press elsewhere in the tree or the focus going away
// keep the typed text (after OnEdited may change it), Escape drops it.
#include "platform/vcl/ComCtrls.h"
#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"

VCL_DEFINE_CLASS_NO_PROPERTIES(TTreeLabelEdit)

void TTreeLabelEdit::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
    message.Result = 1;
    return;
  }
  TCustomEdit::Dispatch(message);
}

void TTreeLabelEdit::KeyDown(WORD& key, TShiftState shift) {
  if (tree_ && (key == VK_RETURN || key == VK_ESCAPE)) {
    const bool cancel = key == VK_ESCAPE;
    key = 0;
    tree_->FinishEditing(cancel);
    return;
  }
  TCustomEdit::KeyDown(key, shift);
}

void TTreeLabelEdit::KeyPress(TKeyChar& key) {
  // Enter and Escape acted as keys; their characters add nothing.
  if (key == '\r' || key == 27) {
    key = 0;
    return;
  }
  TCustomEdit::KeyPress(key);
}

void TTreeLabelEdit::DoExit() {
  TCustomEdit::DoExit();
  if (tree_ && tree_->IsEditing()) tree_->FinishEditing(false);
}

bool TTreeNode::EditText() {
  TCustomTreeView* tree = TreeView();
  return tree && tree->StartEditing(this);
}

void TTreeNode::EndEdit(bool cancel) {
  TCustomTreeView* tree = TreeView();
  if (tree && tree->EditingNode() == this) tree->FinishEditing(cancel);
}

bool TCustomTreeView::StartEditing(TTreeNode* node) {
  if (!node || node->Owner() != items_.get() || ReadOnly) return false;
  if (editing_) FinishEditing(false);
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  if (!allow) return false;
  node->MakeVisible();
  if (!editor_) {
    editor_ = new TTreeLabelEdit(this);
    editor_->tree_ = this;
    editor_->SetVisible(false);
    editor_->SetParent(this);
  }
  editing_ = node;
  const TRect text = node->DisplayRect(true);
  // Room to type beyond the text, inside the tree.
  const int width = std::min(std::max(text.Width() + 40, 60), std::max(Width() - text.Left - 2, 20));
  editor_->SetFont(Font());
  editor_->SetBounds(text.Left, text.Top, width, text.Height());
  editor_->SetText(node->Text());
  editor_->Show();
  if (CanFocus()) editor_->SetFocus();
  editor_->SelectAll();
  return true;
}

void TCustomTreeView::FinishEditing(bool cancel) {
  TTreeNode* node = editing_;
  if (!node) return;
  // Cleared first: hiding the editor moves the focus, which ends editing again.
  editing_ = nullptr;
  const bool hadFocus = editor_->Focused();
  AnsiString text = editor_->Text();
  editor_->Hide();
  if (hadFocus && CanFocus()) SetFocus();
  if (!cancel) {
    if (OnEdited) OnEdited(this, node, text);
    node->SetText(text);
  }
  Invalidate();
}
