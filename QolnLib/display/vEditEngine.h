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

// Replaces each tab by the spaces up to the next multiple of tabSize
// (columns count whole UTF-8 characters); a tab size below 1 changes nothing.
void ExpandTabs(zvar& text, int32_t tabSize);

class vEditEngine : public vCustomInplaceEditEngine {
public:
  // What the engine and its display driver share for painting one window;
  // the host points the driver at it.
  CANVASCOMMONSET CanvasSet;
  zvar WordDelimiters;
  FOBJLIST<vEditLine> Lines;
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
  // column value; otherwise the column at pixel x = value.
  int32_t GetSymbolPosAtPix(int32_t line, int32_t value, bool toPixel, bool unused = false);
  // Scrolls the view so that the caret is inside it; the caller repaints.
  void MakeCursorVisible();

  // ---- keys ----
  // The command after Ctrl+K: H hides or shows the selection.
  bool ProcessCommandKey(uint16_t key) override;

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

  int32_t paintDepth_ = 0;
  int32_t caretHides_ = 0;  // hides of the window's caret not yet undone
};
