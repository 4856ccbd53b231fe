// The in-place editor of grids with goEditing.
#include <string>

#include "platform/rtl/Utf8.h"
#include "platform/vcl/Grids.h"
#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"

VCL_DEFINE_CLASS_NO_PROPERTIES(TInplaceEdit)

void TInplaceEdit::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY) {
    switch (message.WParam) {
      case VK_UP:
      case VK_DOWN:
      case VK_RETURN:
      case VK_ESCAPE:
        message.Result = 1;
        return;
      case VK_TAB:
        if (grid_ && grid_->Options().Contains(goTabs)) {
          message.Result = 1;
          return;
        }
        break;
      default:
        break;
    }
  }
  TCustomEdit::Dispatch(message);
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
  if (!grid_) {
    TCustomEdit::KeyDown(key, shift);
    return;
  }
  switch (key) {
    case VK_RETURN:
      grid_->HideEditor(true);
      key = 0;
      return;
    case VK_ESCAPE:
      grid_->HideEditor(false);
      key = 0;
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_TAB: {
      // Without goTabs, Tab is not a cell move and goes on to the plain edit.
      if (key == VK_TAB && !grid_->Options().Contains(goTabs)) break;
      // Grid and key are copied first: key must be 0 for the caller, yet the grid still needs its
      // value, and the last call then reads nothing from this editor.
      TCustomGrid* grid = grid_;
      WORD moved = key;
      key = 0;
      // The text is stored before the grid sees the key, because HideEditor writes to the current
      // cell and the grid's KeyDown may change which cell that is.
      grid->HideEditor(true);
      grid->KeyDown(moved, shift);
      return;
    }
    default:
      break;
  }
  TCustomEdit::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(TKeyChar& key) {
  // Return and Escape were handled as keys; their characters add nothing.
  if (key == '\r' || key == 27 || key == '\t') {
    key = 0;
    return;
  }
  TCustomEdit::KeyPress(key);
}

void TInplaceEdit::DoExit() {
  // HideEditor clears editor mode before it hides the window or moves the focus, so an exit caused
  // by that fails the test below and the text is not stored twice. Focus going to the grid itself
  // leaves the editor open.
  TCustomEdit::DoExit();
  // The focus went to another control: the edit is kept, as leaving a cell does.
  if (grid_ && grid_->EditorMode() && !grid_->Focused()) grid_->HideEditor(true);
}

// ---- the grid's side ----

AnsiString TCustomGrid::GetEditText(int col, int row) {
  AnsiString value;
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TCustomGrid::SetEditText(int col, int row, const AnsiString& value) {
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

void TCustomGrid::PlaceEditor() {
  // ShowEditor sets editorMode_ before calling this; in the other order the editor would never be
  // placed.
  if (!editorMode_ || !editor_) return;
  const TRect r = CellRect(current_.X, current_.Y);
  if (r.IsEmpty())
    editor_->SetBounds(-r.Width() - 100, 0, 0, 0);  // scrolled away: out of sight until it comes back
  else
    editor_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomGrid::ShowEditor() {
  if (!options_.Contains(goEditing) || editorMode_) return;
  if (!editor_) {
    editor_ = new TInplaceEdit(nullptr);
    editor_->grid_ = this;
    editor_->SetBorderStyle(bsNone);
    // Hidden before it gets a parent, so it does not appear before it has its text and place.
    editor_->SetVisible(false);
    editor_->SetParent(this);
  }
  editorMode_ = true;
  editor_->SetFont(Font());
  editor_->SetText(GetEditText(current_.X, current_.Y));
  // Loading the cell's text is not an edit by the user.
  editor_->SetModified(false);
  PlaceEditor();
  editor_->Show();
  InvalidateCell(current_.X, current_.Y);
  // The editor takes the focus only if the grid or the editor has it already; opening it from code
  // does not pull the focus from another control.
  if (Focused() || editor_->Focused()) {
    if (editor_->CanFocus()) editor_->SetFocus();
  }
  editor_->SelectAll();
}

void TCustomGrid::HideEditor(bool store) {
  if (!editorMode_) return;
  // Cleared first, so that a nested call from the store handler or from DoExit returns at once.
  editorMode_ = false;
  if (!editor_) return;
  // Read before Hide, since a hidden control cannot keep the focus.
  const bool hadFocus = editor_->Focused();
  if (store) SetEditText(current_.X, current_.Y, editor_->Text());
  editor_->Hide();
  if (hadFocus && CanFocus()) SetFocus();
  InvalidateCell(current_.X, current_.Y);
}

void TCustomGrid::KeyPress(TKeyChar& key) {
  TCustomControl::KeyPress(key);
  if (key == 0 || key < 32 || key == 127 || !options_.Contains(goEditing)) return;
  if (editorMode_) {
    // Typed ahead before the editor took the focus: it belongs to the editor.
    if (editor_) editor_->Perform(WM_CHAR, WPARAM(key), 0);
    key = 0;
    return;
  }
  // A typed character opens the editor and replaces the cell's text.
  ShowEditor();
  // ShowEditor may have left the editor closed; the key then stays unhandled.
  if (!editorMode_ || !editor_) return;
  std::string typed;
  AppendUtf8(typed, key);
  // Replaces what ShowEditor loaded: typing "a" on a cell holding "12" leaves "a" with the caret
  // behind it.
  editor_->SetText(AnsiString(typed));
  editor_->SetSelStart(editor_->Text().Length());
  editor_->SetModified(true);
  key = 0;
}
