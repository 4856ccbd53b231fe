// The standard controls: labels, push buttons, check boxes, radio buttons,
// group boxes, single-line edits and memos. Each holds its own state, fires
// its events as the VCL does (a Text change, typed or set, fires OnChange;
// setting Checked fires OnClick; a disabled control takes no input) and
// paints itself in the classic 3-D look with the system colours.
#pragma once

#include <memory>
#include <utility>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TLeftRight { lrLeft = taLeftJustify, lrRight = taRightJustify };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The DrawText flags that place text by alignment.
unsigned AlignmentToDrawText(TAlignment alignment);

// A caption on its parent's pixels; no window, no focus. With AutoSize (the
// default) the label takes the size of its text.
class TCustomLabel : public TGraphicControl {
  VCL_DECLARE_CLASS(TCustomLabel, TGraphicControl)

public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  // Transparent labels leave the parent's pixels behind the text.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  // "&" marks the next character as the accelerator (drawn underlined).
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  void SetAutoSize(bool v) override;

  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
  void AdjustSize() override;
  void Notification(TComponent* component, TOperation operation) override;
  unsigned DrawTextFlags() const;

private:
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  VCL_DECLARE_CLASS(TLabel, TCustomLabel)

public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// What push buttons, check boxes and radio buttons share: a windowed control
// that paints itself, takes the focus and tracks a press of the left button
// or the space bar, clicking when it is released over the control.
class TButtonControl : public TCustomControl {
  VCL_DECLARE_CLASS(TButtonControl, TCustomControl)

public:
  explicit TButtonControl(TComponent* owner);

  // The button is held down (by the mouse over it or by the space bar).
  bool Pressed() const { return pressed_ && (keyPressed_ || hot_); }

  void Dispatch(TMessage& message) override;

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  // A completed press: the base clicks.
  virtual void Activate() { Click(); }
  // The caption with the focus frame around it when focused; returns the text rectangle.
  TRect PaintCaption(const TRect& area, unsigned format, bool focusFrame);
  // The focus frame round a check or radio glyph at glyphAt, for a control without a caption.
  void PaintGlyphFocus(TPoint glyphAt, int size);

private:
  bool pressed_ = false;
  bool keyPressed_ = false;
  bool hot_ = false;
};

class TButton : public TButtonControl {
  VCL_DECLARE_CLASS(TButton, TButtonControl)

public:
  explicit TButton(TComponent* owner);

  // The form's default (Return) and cancel (Escape) buttons.
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // Given to the parent form when clicked.
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }

  void Click() override;
  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;

private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

// A check box. Setting Checked or State fires OnClick when the state
// changes, as the VCL does; a click cycles unchecked, checked and (with
// AllowGrayed) grayed.
class TCustomCheckBox : public TButtonControl {
  VCL_DECLARE_CLASS(TCustomCheckBox, TButtonControl)

public:
  explicit TCustomCheckBox(TComponent* owner);

  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  // taRightJustify (the default) puts the caption right of the box.
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);

protected:
  void Activate() override;
  void Paint() override;
  virtual void Toggle();

private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TLeftRight alignment_ = lrRight;
};

class TCheckBox : public TCustomCheckBox {
  VCL_DECLARE_CLASS(TCheckBox, TCustomCheckBox)

public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// Radio buttons with one parent exclude each other: checking one unchecks
// the others. Becoming checked (by code or by a click) fires OnClick.
class TRadioButton : public TButtonControl {
  VCL_DECLARE_CLASS(TRadioButton, TButtonControl)

public:
  explicit TRadioButton(TComponent* owner);

  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);

  void Dispatch(TMessage& message) override;

protected:
  void Activate() override { SetChecked(true); }
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;

private:
  bool checked_ = false;
  TLeftRight alignment_ = lrRight;
};

// An etched frame with the caption on its top line, holding other controls.
class TCustomGroupBox : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomGroupBox, TCustomControl)

public:
  explicit TCustomGroupBox(TComponent* owner);
  void AdjustClientRect(TRect& rect) const override;
  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
  VCL_DECLARE_CLASS(TGroupBox, TCustomGroupBox)

public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// A single line of text. Positions (SelStart, SelLength, MaxLength) count
// bytes of the UTF-8 text, and the caret always stands between whole
// characters. Every change of the text, typed or set, fires OnChange.
class TCustomEdit : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomEdit, TCustomControl)

public:
  explicit TCustomEdit(TComponent* owner);

  TNotifyEvent OnChange;

  void SetText(const AnsiString& v) override;
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // 0 shows the text; otherwise each character shows as this one.
  TKeyChar PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(TKeyChar c);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }

  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SetSelLength(int v);
  AnsiString SelText() const;
  // Replaces the selection (fires OnChange when the text changes).
  void SetSelText(const AnsiString& v);
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  void Clear() { SetText(""); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // The caret's byte position.
  int CaretPos() const { return caret_; }
  // One level of undo, as a single-line edit has it: Undo (Ctrl+Z) puts back
  // the text and selection before the last change, and a second Undo redoes
  // it. Characters typed one after another make one change; text set from
  // code leaves nothing to undo.
  bool CanUndo() const { return canUndo_; }
  void Undo();
  void ClearUndo();

  void Dispatch(TMessage& message) override;

protected:
  // The text the field holds and shows. It is Text, except where a derived
  // edit makes Text from it (a masked edit leaves out its blanks).
  const AnsiString& FieldText() const { return Caption(); }
  // A change of the whole field by the user's keys (a masked edit's), with
  // the caret put after it: it marks the edit Modified and can be undone;
  // typed, as for Insert.
  void StoreUserText(const AnsiString& field, int caret, bool typed);
  virtual void Change();
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void DoEnter() override;
  // Puts the caret at a byte position; extend keeps the other end of the selection.
  void MoveCaret(int pos, bool extend);

private:
  AnsiString DisplayText() const;
  // The display x of a byte position, and the byte position nearest a display x.
  int PosToX(int pos);
  int XToPos(int x);
  TRect TextArea() const;
  void ScrollToCaret();
  // Replaces the selection; typed: one character typed at the caret, which
  // joins the change before it when that was typing that ended here.
  void Insert(const AnsiString& s, bool typed = false);
  // The present text and selection become what Undo puts back.
  void RememberForUndo();
  // The character [from, to) deleted by Backspace or Delete with nothing selected.
  void DeleteChar(int from, int to);
  AnsiString ApplyCharCase(const AnsiString& s) const;
  void UpdateSystemCaret();

  int maxLength_ = 0;
  bool readOnly_ = false;
  TKeyChar passwordChar_ = 0;
  TEditCharCase charCase_ = ecNormal;
  TBorderStyle borderStyle_ = bsSingle;
  bool autoSelect_ = true;
  bool hideSelection_ = true;
  bool modified_ = false;
  int anchor_ = 0;  // the fixed end of the selection
  int caret_ = 0;   // the moving end, where the caret stands
  int scrollX_ = 0;
  bool mouseSelecting_ = false;
  AnsiString undoText_;
  int undoAnchor_ = 0;
  int undoCaret_ = 0;
  bool canUndo_ = false;
  int typingEnd_ = -1;  // where the caret stood after the last typed character, -1 after anything else
};

class TEdit : public TCustomEdit {
  VCL_DECLARE_CLASS(TEdit, TCustomEdit)

public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TCustomMemo;

// The memo's lines: every change repaints the memo and fires its OnChange.
class TMemoStrings : public TStringList {
public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}

  // Like a line typed in there: the caret goes to its end and the view follows,
  // so a memo that is appended to keeps showing the newest line.
  void InsertObject(int index, const AnsiString& s, TObject* object) override;

protected:
  void Changed() override;

private:
  TCustomMemo* memo_;
};

// Several lines of text held in Lines. The caret stands at a line and a byte
// column. The view shows rows: one per line, or with WordWrap as many as a
// line needs; it scrolls by whole rows (TopLine) and by pixels sideways.
class TCustomMemo : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomMemo, TCustomControl)

public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TNotifyEvent OnChange;

  TStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* lines);
  // The lines joined with CR LF.
  AnsiString Text() const override;
  void SetText(const AnsiString& v) override;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // Long lines are shown on several rows (Lines keep them whole).
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }

  // The first row shown; kept within the rows.
  int TopLine() const { return topLine_; }
  void SetTopLine(int row);
  int LeftOffset() const { return scrollX_; }
  // How many whole rows fit.
  int VisibleLineCount();
  // The rows the lines are shown on.
  int RowCount() { return int(Rows().size()); }
  // The caret as a byte column and a line; setting it drops the selection.
  TPoint CaretPos() const { return TPoint(caretCol_, caretLine_); }
  void SetCaretPos(TPoint p);
  void Clear() { lines_->Clear(); }

  // The selection runs from the anchor (its fixed end, a column and a line)
  // to the caret. SelStart and SelLength count bytes of Text, where a line
  // break is CR LF; neither end ever stands inside a character or a break.
  TPoint SelAnchor() const { return TPoint(anchorCol_, anchorLine_); }
  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SetSelLength(int v);
  // The selected text, lines joined with CR LF.
  AnsiString SelText() const;
  // Replaces the selection (or inserts at the caret); line breaks of any kind make lines.
  void SetSelText(const AnsiString& v);
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  void CopyToClipboard();
  void CutToClipboard();
  // The clipboard's text in place of the selection, its line breaks making lines.
  void PasteFromClipboard();

  void Dispatch(TMessage& message) override;

protected:
  friend class TMemoStrings;
  virtual void Change();
  void LinesChanged();
  void LineInserted(int index);
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

private:
  struct Row {
    int line;
    int start;  // byte range of the line shown on the row
    int end;
  };
  const std::vector<Row>& Rows();
  void RowsChanged() { rowsValid_ = false; }
  // The row the caret stands on, and the column of a row nearest an x.
  int CaretRow();
  int ColumnAt(const Row& row, int x, bool lastOfLine);
  void MoveToRow(int row);
  // Where a row's text starts, by the alignment.
  int RowLeft(const Row& row);
  // The line and column nearest a client point.
  TPoint PointAt(int x, int y);
  bool IsLastRowOfLine(int row);
  int LineHeight();
  TRect TextArea() const;
  void ClampCaret();
  // followX false keeps the view's left edge at the text's start, for lines
  // the program adds: a log of messages is read from the left.
  void ScrollToCaret(bool followX = true);
  void UpdateScrollBars();
  void EditLines(const std::function<void()>& edit);
  // The caret to a line and column; extend keeps the anchor, else the selection goes.
  void MoveCaret(TPoint to, bool extend);
  bool HasSelection() const { return anchorLine_ != caretLine_ || anchorCol_ != caretCol_; }
  // The selection's ends in text order, as (column, line).
  std::pair<TPoint, TPoint> SelectionEnds() const;
  int OffsetOf(TPoint p) const;
  TPoint PointOfOffset(int offset) const;
  // The one edit the memo makes: text in place of the selection.
  void ReplaceSelection(const std::string& text);
  void HandleScroll(int bar, int code, int trackPos);

  std::unique_ptr<TMemoStrings> lines_;
  bool readOnly_ = false;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssNone;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  TAlignment alignment_ = taLeftJustify;
  int maxLength_ = 0;
  bool modified_ = false;
  int caretLine_ = 0;
  int caretCol_ = 0;
  int anchorLine_ = 0;
  int anchorCol_ = 0;
  bool mouseSelecting_ = false;
  int topLine_ = 0;
  int scrollX_ = 0;
  int updating_ = 0;
  std::vector<Row> rows_;
  bool rowsValid_ = false;
};

class TMemo : public TCustomMemo {
  VCL_DECLARE_CLASS(TMemo, TCustomMemo)

public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};
