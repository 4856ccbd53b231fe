// vEditEngine: the text editor engine: an ordered list of lines, each with
// per-character appearance changes, a cursor and a selection, drawn through a
// display driver. Its host (the edit control, or the grid for a cell being
// edited) routes window messages to it and asks it to paint.
//
// Positions are (column, line), both from 0; a column counts bytes of the
// line's UTF-8 text, and cursor, selection and pieces of drawing never stand
// inside a character. Pixel x positions are sums of character widths.
#pragma once

#include <climits>
#include <cstdint>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/display/CANVASCOMMONSET.h"
#include "QolnLib/display/vColoringInfoHolder.h"
#include "QolnLib/display/vCustomInplaceEditEngine.h"
#include "QolnLib/display/vEditLine.h"
#include "QolnLib/display/vMaskHolder.h"

// The presets a host applies to its editor.
enum VEDITPRESET : uint8_t {
  vepCPP = 0,
  vepCOLOREDTEXT = 1,
  vepMULTILINE = 2,
  vepLINE = 3,  // Enter does not split lines
};

// Virtual keys of the key table.
constexpr uint16_t kVkBack = 8;
constexpr uint16_t kVkReturn = 13;
constexpr uint16_t kVkPrior = 33;
constexpr uint16_t kVkNext = 34;
constexpr uint16_t kVkEnd = 35;
constexpr uint16_t kVkHome = 36;
constexpr uint16_t kVkLeft = 37;
constexpr uint16_t kVkUp = 38;
constexpr uint16_t kVkRight = 39;
constexpr uint16_t kVkDown = 40;
constexpr uint16_t kVkInsert = 45;
constexpr uint16_t kVkDelete = 46;
// The cell engine's pseudo keys: re-check the cursor in place; the same,
// forgetting where the cursor was so that the next extending move anchors afresh.
constexpr uint16_t kVkRecheck = 1;
constexpr uint16_t kVkRecheckAfresh = 2;

// Replaces each tab by the spaces up to the next multiple of tabSize
// (columns count whole UTF-8 characters); a tab size below 1 changes nothing.
void ExpandTabs(zvar& text, int32_t tabSize);

class vEditEngine : public vCustomInplaceEditEngine {
public:
  // What the engine and its display driver share for painting one window;
  // the host points the driver at it.
  CANVASCOMMONSET CanvasSet;
  zvar WordDelimiters;
  vEditLineList Lines;
  // Colour table of the colour changes: change value n names entry n - 1.
  vArray<unsigned int> RegisterColors;
  // Ink and paper of highlight n in entry n - 1; entry 1 is the selection's.
  ObjArray<vFont> HighlightFonts;
  // Owned colouring rules in priority order; rule i (from 1) is font i of the font changes.
  vDualList<vCustomColoringInfoHolder> ColoringHolders;
  bool EnableSyntaxRelight = true;  // edits colour the changed line again
  int32_t FirstVisibleLine = 0;
  bool Selecting = false;         // the current move extends the selection
  int32_t VisibleRowCount = 0;    // cache; 0: count again
  int32_t PageRows = 0;
  int32_t PrevSegmentX = 0;       // -1 on entry to DrawLine: the measuring of GetSymbolPosAtPix
  int32_t CurSegmentX = 0;
  int32_t CaretBlinkTime = 530;   // milliseconds, for this engine's window only
  vMaskHolder* InputMask = nullptr;  // not owned
  bool SizesMeasured = false;
  int32_t HorizontalShift = 0;    // pixels added to every text x; 0 or negative
  vPoint<int> OrderedSelStart;    // the selection with its start first, made while drawing
  vPoint<int> OrderedSelEnd;
  bool FullRepaintNeeded = false;
  uint8_t InputMode = vepCPP;     // a VEDITPRESET
  // Lines whose text changed since the last redraw; kConsumedLine entries are done.
  vArray<int> ChangedLines;
  int32_t PrevHorizontalShift = 0;
  int32_t PrevFirstVisibleLine = 0;
  int32_t GuiterWidth = 2;         // never below 2; a gutter is drawn above 2
  vFont SavedHighlightFonts[4];   // what each open highlight level closes back to
  int32_t HighlightSlot = 0;      // open highlights, 0 to 4
  int32_t CurrentHighlight = 65535;  // the highlight in force; 0: none

  static constexpr int32_t kConsumedLine = INT_MAX;

  vEditEngine();
  ~vEditEngine() override;

  // ---- text model ----
  // The lines joined by "\r\n", none after the last.
  zvar GetText() override;
  // The selection runs from (0, 0) to the end of the last line or beyond.
  bool IsAllSelected();
  // The index of the register colour equal to colour, appended when missing;
  // a change value for it is the index + 1.
  int32_t QuerryRegisterColor(unsigned int colour);

  // ---- applying appearance changes while a line is drawn ----
  // The changes stored at a position of the line, in list order.
  void ProcessAppearanceChange(vEditLine& line, int32_t position);
  // A font change: holder n's font, else driver font n. Its end marker brings
  // back the default font (inside a highlight: the highlight's colours on it).
  void ChangeFont(unsigned int value);
  // Opens highlight n (value with bit 15: closes it).
  void ChangeHightLight(unsigned short value);
  // Closes one highlight level; with onlyWhenLast the colours come back only
  // when no level stays open.
  void RestoreHightLight(bool onlyWhenLast);

  // ---- syntax colouring ----
  void DoSyntaxHighLight(int32_t line);
  // Lines first to last, both included.
  void DoSyntaxHighLightAt(int32_t first, int32_t last);

  // ---- layout and painting ----
  // Paints through the driver into the device context the host opened.
  void PaintEdit();
  void PaintEditSkipHandleReload();
  void DoPaint() override;
  void Paint(bool measureOnly, bool wide);
  void RepaintAll(bool withSizes);
  // Repaints what a key or character changed: the lines whose text or
  // selection marks changed, or everything when the view moved.
  void RedrawChanges(bool force);
  // Measures lines first to last (-1: the last line).
  void CalcSizes(int32_t first, int32_t last);
  int32_t GetVisibleRowCount(bool recount);
  int32_t GetLineUnderPixY(int32_t y);
  void DrawGuiter();
  // Lays out, measures and unless measureOnly draws one line at (x, y).
  void DrawLine(vEditLine& line, int32_t x, int32_t y, int32_t rightLimit, int32_t& position, int32_t index,
                bool measureOnly, bool placeCaret, bool returnEnd);
  void PrefillDrawArea(TColor colour);
  // The engine's window blinks its caret at ms (-1: at the program's pace
  // again); true when a window took the new value.
  bool SetCaretBlinkTime(int32_t ms);
  // Focused: the window's caret where painting placed it; otherwise none.
  void SetFocus(bool focused) override;
  // The middle of the character at the cursor, and the middle of its line.
  void GetCursorPosInPixels(int32_t& x, int32_t& y) override;

  // ---- cursor geometry ----
  // toPixel: the pixel x (view coordinates) of the middle of the character at
  // column value; otherwise the column at pixel x = value (in continuous-line
  // mode a pixel right of the text pads the line up to it).
  int32_t GetSymbolPosAtPix(int32_t line, int32_t value, bool toPixel, bool unused = false);
  // Scrolls the view so that the caret is inside it; the caller repaints.
  void MakeCursorVisible();

  // ---- navigation ----
  // Where the directions lead from the cursor (the cursor itself stays):
  // characters, lines, line ends, words and pages, in that order of groups.
  // Leaving a line takes back the spaces that continuous-line mode padded it
  // with; passing a line's end in that mode pads it.
  vPoint<int> FindNextPosByDir(vDirectionSet& directions, bool extend);
  // x, y in view coordinates; with directions, the side the cursor enters from.
  void MoveCursorToPixPoint(int32_t x, int32_t y, vDirectionSet* directions) override;
  void MoveCursorTo(int32_t column, int32_t line, vDirectionSet* directions, bool repaint, bool collapse) override;
  // Keeps the cursor inside the text and, while selecting, moves the end of
  // the selection the cursor left (the first extending move anchors it where
  // the cursor was).
  void CorrectCursorPos();
  // Applies the pending shift and holds the cursor to its line.
  void DoCursorXYShifting();

  // ---- editing ----
  // Swaps the points when a lies before b: afterwards a is the later one.
  void NormalizeSelection(vPoint<int>& a, vPoint<int>& b);
  // delta bytes were inserted (or, negative, removed) at column of the cursor
  // line: the selection ends after it follow.
  void ProcessCharCountChange(int32_t column, int32_t delta);
  // Types one character (control characters are not text).
  void DoChar(char32_t character, vShiftState& shift) override;
  // kVkDelete deletes the character at the cursor (joining the next line at
  // the end), kVkBack the one before it (joining onto the previous line).
  void DeleteChar(int32_t key);
  // With vbLeft: deletes from the start of the word before the cursor to it.
  void DeleteWord(const vBorderSet& direction);
  // count 0: splits line at the cursor, the new line indented like the
  // nearest line above with text; otherwise count empty lines after line.
  void InsertLines(int32_t line, int32_t count);
  // The indentation of line, or of the nearest line above it that has text.
  int32_t DetectXSkip(int32_t line);
  // Deletes count lines from first; selection points on them go to the end
  // of the line before. The cursor stays: callers place it.
  void DeleteRange(int32_t first, int32_t count, bool leaveSelection);
  // Replaces (or with append extends) the text. A single line takes the text
  // whole; otherwise it is split at "\r\n" and tabs expand to 8 columns.
  void LoadText(const zvar& text, bool append, bool singleLine, bool colour);

  // ---- clipboard ----
  // The text between a and b (either order): copy puts it on the clipboard,
  // del removes it. A cut (both) deletes only once the copy succeeded.
  // False when a copy was asked for and did not happen.
  bool CopyRangeToClipboard(const vPoint<int>& a, const vPoint<int>& b, bool del, bool copy);
  // Inserts the clipboard's text at (column, line), with select selecting it.
  // A single-line editor takes the first line only. False when there was no
  // text to paste.
  bool PasteRangeFromClipboard(int32_t column, int32_t line, bool select);

  // ---- keys and the mouse ----
  // The key table, the Ctrl+K prefix and selection by Shift.
  void KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet* directions) override;
  void KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet* directions) override;
  // The command after Ctrl+K: H hides or shows the selection.
  bool ProcessCommandKey(uint16_t key) override;
  // Deletes the cursor's line (the only line is emptied instead).
  void DeleteCursorLine();
  // After the afresh re-check: in insert mode with growing allowed, a caret on
  // the line's last character moves after it.
  void StepPastLastCharacterForTyping();
  // A left or right click places the cursor under the pointer; with Shift it
  // extends the selection there. Other buttons only note the press.
  void MouseDown(int32_t x, int32_t y, vShiftState& shift) override;
  void MouseUp(int32_t x, int32_t y, vShiftState& shift) override;
  void MouseDblClick(int32_t x, int32_t y, vShiftState& shift) override;
  void MouseMove(int32_t x, int32_t y, vShiftState& shift) override;
  bool MouseLeave(int32_t x, int32_t y, vShiftState& shift) override;
  void MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled) override;

private:
  // Keeps the caret hidden while painting operations nest; when the outermost
  // ends, a caret that painting hid and did not place again is shown again.
  class CaretScope {
  public:
    explicit CaretScope(vEditEngine& engine) : engine_(engine) { ++engine_.paintDepth_; }
    ~CaretScope();
    CaretScope(const CaretScope&) = delete;
    CaretScope& operator=(const CaretScope&) = delete;

  private:
    vEditEngine& engine_;
  };

  vFont& SlotFont();
  vFont& HighlightEntry(int32_t n);
  // Brush preset 0 made the background colour, and selected.
  void SelectBackgroundBrush();
  // Hides the window's caret for this engine's drawing (focused and not suppressed only).
  void HideWindowCaret();
  HWND Window();
  // Marks the selection's part of line index as highlight 1.
  void MarkSelection(vEditLine& line, int32_t index);
  // Repaints one line for RedrawChanges (measuring only, for the caret's line).
  void RedrawLine(int32_t index, bool measureOnly, bool& caretHidden);
  // The x a move to another line keeps (view coordinates).
  int32_t CursorPixelX(int32_t line, int32_t column);
  // Draws the cursor's line again where it stands, unless drawing is suspended.
  void RepaintCursorLine();

  // Lines first visible line to first visible line + visible rows, both included.
  bool InView(int32_t line);
  // Recolours a line when edits recolour, and notes it for RedrawChanges.
  void Recolour(int32_t line);
  void RecordChange(int32_t line);
  // Overwrite mode without growing text keeps its selection points where
  // they are through line changes.
  bool FixedLayout() const { return OverwriteMode && !AllowGrowText; }
  // The text from `from` to `to` left the text: a selection point inside it
  // goes to from, one after it follows the text that moved up to from.
  void RemoveSpanFromSelection(vPoint<int> from, vPoint<int> to);
  // The cursor, view and selection before a key or mouse action.
  void RememberState();
  // Continuous-line mode pads a line with spaces up to column; the padding
  // is remembered so that leaving the line takes back only what was added.
  void PadLine(int32_t index, int32_t column);
  void LeaveLine(int32_t index);
  void ForgetPadding() { paddedLine_ = -1; }

  int32_t paintDepth_ = 0;
  int32_t caretHides_ = 0;  // hides of the window's caret not yet undone
  int32_t paddedLine_ = -1;  // the line continuous-line mode padded; -1: none
  int32_t paddedFrom_ = 0;   // its length before the padding
};
