// Moving the edit engine's cursor: by directions (characters, lines, line
// ends, words, pages), to a pixel point, or to a given place; and how a move
// extends the selection. In continuous-line mode the cursor may pass a line's
// end, which pads the line with spaces; leaving the line takes back exactly
// that padding, never spaces the user typed.
#include <algorithm>

#include "QolnLib/display/vEditColumns.h"
#include "QolnLib/display/vEditEngine.h"

// Lengthens the line with spaces so that the cursor has a real column there; it never shortens.
// paddedFrom_ keeps the length from before the first padding: a line of 5 padded to 7 and then to
// 8 still remembers 5, the point LeaveLine may trim back to.
void vEditEngine::PadLine(int32_t index, int32_t column) {
  vEditLine* line = Lines.GetItem(index);
  if (!line || column <= line->Length()) return;
  if (paddedLine_ != index) {
    paddedLine_ = index;
    paddedFrom_ = line->Length();
  }
  line->SetLength(column, ' ');
  if (EnableSyntaxRelight) DoSyntaxHighLight(index);
}

void vEditEngine::LeaveLine(int32_t index) {
  if (paddedLine_ != index) return;
  // The loop below still reads paddedFrom_, so forgetting the padding must leave that value alone.
  ForgetPadding();
  vEditLine* line = Lines.GetItem(index);
  if (!line) return;
  int32_t n = line->Length();
  while (n > paddedFrom_ && (*line)[n - 1] == ' ') --n;
  // Only the text changes: the line's layout and stored appearance stay.
  if (n < line->Length()) line->SetLength(n);
}

// Works out the new position in c and l and leaves XPos and YPos to the caller, but on the way it
// may pad or trim lines, scroll for page moves and set PassKeyToHost. The groups of directions run
// in sequence, each from the place the one before it reached.
vPoint<int> vEditEngine::FindNextPosByDir(vDirectionSet& directions, bool) {
  int32_t c = XPos, l = YPos;
  PassKeyToHost = false;
  auto text = [this, &l] {
    vEditLine* line = Lines.GetItem(l);
    return line ? line->View() : std::string_view();
  };
  auto length = [&text] { return int32_t(text().size()); };
  const char* delimiters = WordDelimiters.c_str();

  if (Lines.GetItem(l)) {
    // Characters.
    if (directions.Contains(vbLeft)) {
      if (c > 0) c = PrevCharColumn(text(), c);
    } else if (directions.Contains(vbRight)) {
      // Where the line may not grow, Right stops on the last character: in "abc" a step from 2
      // reaches 3 and is put back to 2, so the key counts as unmoved at the end.
      const int32_t n = length();
      if (c < n) {
        c = NextCharColumn(text(), c);
        if (!AllowGrowText && c >= LastCharColumn(text())) c = std::max(LastCharColumn(text()), 0);
      } else if (ContinuousLine) {
        ++c;
        PadLine(l, c);
      }
    }
    // Lines: the new line's column is the one under the x the cursor had.
    if (directions.Contains(vbUp)) {
      if (l > 0) {
        // Measured before LeaveLine, since trimming the padding could leave c beyond the line.
        const int32_t x = CursorPixelX(l, c);
        LeaveLine(l);
        --l;
        c = GetSymbolPosAtPix(l, x, false);
      }
    } else if (directions.Contains(vbDown)) {
      if (l < Lines.count - 1) {
        const int32_t x = CursorPixelX(l, c);
        LeaveLine(l);
        ++l;
        c = GetSymbolPosAtPix(l, x, false);
      }
    }
    // Line ends. End goes onto the last character, not after it.
    if (directions.Contains(vbLineEnd)) {
      // Trimmed first, so that End finds the last character of the text and not of the padding.
      LeaveLine(l);
      c = std::max(LastCharColumn(text()), 0);
    } else if (directions.Contains(vbLineStart)) {
      // On a line of only spaces the second Home goes to its end, as npos is cut down to the
      // length.
      LeaveLine(l);
      // Home twice: the start of the line, then its first non-blank character.
      if (c == 0)
        c = int32_t(std::min(text().find_first_not_of(' '), text().size()));
      else
        c = 0;
    }
    // Words.
    if (directions.Contains(vbWordLeft)) {
      LeaveLine(l);
      if (c > 0) {
        c = std::min(c, length());
        Lines.GetItem(l)->PrevWordStart(delimiters, c);
        c = Lines.GetItem(l)->searchPos;
      } else if (l > 0) {
        --l;
        c = length();
      }
    } else if (directions.Contains(vbWordRight)) {
      LeaveLine(l);
      c = std::min(c, length());
      if (c < length()) {
        Lines.GetItem(l)->NextWordEnd(delimiters, c);
        c = Lines.GetItem(l)->searchPos;
      } else if (l < Lines.count - 1) {
        ++l;
        c = 0;
        const std::string_view next = text();
        if (!next.empty() && IsWordDelimiter(next[0], WordDelimiters.View())) {
          Lines.GetItem(l)->SkipChars(delimiters, 0);
          c = Lines.GetItem(l)->searchPos;
        }
      }
    }
    // Pages scroll the view by as many lines as the cursor moves.
    if (Lines.count > 1 && (directions.Contains(vbPageUp) || directions.Contains(vbPageDown))) {
      // One row less than a page, and at least one: 20 rows move by 19, so that one row stays in
      // sight.
      const int32_t step = std::max(PageRows - 1, 1);
      const int32_t last = Lines.count - 1;
      const int32_t x = CursorPixelX(l, c);
      LeaveLine(l);
      if (directions.Contains(vbPageUp)) {
        l = std::max(l - step, 0);
        FirstVisibleLine = std::max(FirstVisibleLine - step, 0);
      } else {
        l = std::min(l + step, last);
        FirstVisibleLine = std::min(FirstVisibleLine + step, last);
      }
      c = GetSymbolPosAtPix(l, x, false);
    }
  }
  if (c == XPos && l == YPos) PassKeyToHost = PassUnmovedKeys;
  return vPoint<int>(c, l);
}

// Brings the cursor into the text and, while Selecting, extends the selection from the position
// RememberState stored, which must be the cursor from before the move. With nothing selected, a
// move from column 2 to 5 selects 2 to 5; the next one, to 6, finds its old cursor at the
// selection's end and moves only that end.
void vEditEngine::CorrectCursorPos() {
  const vPoint<int> previous(RememberedXPos, RememberedYPos);
  const bool anchorAtStart = SelectionStart == previous;
  if (YPos >= Lines.count) YPos = Lines.count - 1;
  if (YPos < 0) YPos = 0;
  if (XPos < 0) XPos = 0;
  if (const vEditLine* line = Lines.GetItem(YPos)) XPos = CharStartColumn(line->View(), XPos);
  if (Selecting) {
    const vPoint<int> cursor(XPos, YPos);
    const bool reset = SelectionStart == SelectionEnd || !(previous == SelectionStart || previous == SelectionEnd);
    if (anchorAtStart) {
      SelectionStart = cursor;
      if (reset) SelectionEnd = previous;
    } else {
      SelectionEnd = cursor;
      if (reset) SelectionStart = previous;
    }
    SelectionHidden = false;
  } else if (!KeepSelection) {
    SelectionHidden = true;
  }
}

void vEditEngine::DoCursorXYShifting() {
  if (Lines.count == 0) return;
  // Added in 64 bits, so that a large shift cannot overflow. A shift outside the text takes YPos
  // to the first or last line and leaves XPos as it was.
  const int64_t line = int64_t(YPos) + PendingShift.y;
  if (line > Lines.count - 1) {
    YPos = Lines.count - 1;
  } else if (line < 0) {
    YPos = 0;
  } else {
    YPos = int32_t(line);
    const std::string_view text = Lines.GetItem(YPos)->View();
    // In overwrite mode the cursor may stand after the last character only
    // where typing may lengthen the line.
    const int32_t limit = OverwriteMode && !AllowGrowText ? std::max(LastCharColumn(text), 0) : int32_t(text.size());
    // This runs with no shift pending too, which brings a cursor beyond the line's end back to
    // limit.
    XPos = CharStartColumn(text, int32_t(std::clamp<int64_t>(int64_t(XPos) + PendingShift.x, INT32_MIN, limit)));
  }
  PendingShift = vPoint<int>(0, 0);
}

void vEditEngine::RepaintCursorLine() {
  if (DrawingSuspended || !DisplayDriver) return;
  CaretScope scope(*this);
  bool caretHidden = false;
  RedrawLine(YPos, false, caretHidden);
}

// With directions the cursor enters from outside the text: moving left enters at the last
// character, moving up on the last line, and the selection is left alone. Without them it is a
// plain click, and a point under no line moves nothing.
void vEditEngine::MoveCursorToPixPoint(int32_t x, int32_t y, vDirectionSet* directions) {
  const int32_t line = GetLineUnderPixY(y);
  const bool valid = line >= 0 && line < Lines.count;
  if (directions) {
    // The side the cursor enters the text from.
    if (directions->Contains(vbLeft)) {
      if (valid) {
        XPos = std::max(LastCharColumn(Lines.GetItem(line)->View()), 0);
        YPos = line;
      }
    } else if (directions->Contains(vbRight)) {
      if (valid) {
        XPos = 0;
        YPos = line;
      }
    }
    if (Lines.count > 0) {
      if (directions->Contains(vbUp)) {
        YPos = Lines.count - 1;
        if (YPos > 0) XPos = GetSymbolPosAtPix(YPos, x, false);
      } else if (directions->Contains(vbDown)) {
        YPos = 0;
        XPos = GetSymbolPosAtPix(0, x, false);
      }
    }
    RepaintCursorLine();
    return;
  }
  if (!valid) return;
  int32_t column = GetSymbolPosAtPix(line, x, false);
  // Taken after GetSymbolPosAtPix, which may pad the line and so outdate an earlier view.
  const std::string_view text = Lines.GetItem(line)->View();
  if (!AllowGrowText && column >= int32_t(text.size())) column = std::max(LastCharColumn(text), 0);
  XPos = column;
  YPos = line;
  CorrectCursorPos();
  Selecting = false;
  RepaintCursorLine();
}

void vEditEngine::MoveCursorTo(int32_t column, int32_t line, vDirectionSet* directions, bool repaint, bool collapse) {
  vEditLine* target = Lines.GetItem(line);
  if (directions) {
    if (directions->Contains(vbLeft)) {
      if (target) {
        XPos = std::max(LastCharColumn(target->View()), 0);
        YPos = line;
        if (collapse) SelectionStart = SelectionEnd = vPoint<int>(XPos, YPos);
      }
    } else if (directions->Contains(vbRight)) {
      if (target) {
        XPos = 0;
        YPos = line;
        if (collapse) SelectionStart = SelectionEnd = vPoint<int>(XPos, YPos);
      }
    }
    if (directions->Contains(vbUp)) {
      // A vertical entry ignores line and takes column as given, without holding it to a character
      // boundary.
      XPos = column;
      YPos = Lines.count - 1;
    } else if (directions->Contains(vbDown)) {
      XPos = column;
      YPos = 0;
    }
  } else {
    // A position on a line outside the text is stored as given, and the repaint below is then
    // skipped.
    XPos = target ? CharStartColumn(target->View(), column) : column;
    YPos = line;
  }
  if (repaint && Lines.GetItem(YPos)) RepaintCursorLine();
}
