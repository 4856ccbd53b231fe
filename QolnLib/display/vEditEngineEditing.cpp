// How the edit engine changes its text: typing, deleting characters and
// words, splitting lines with indentation, deleting lines and loading a
// whole text. Selection points keep marking the characters they marked: an
// edit before a point moves it along with the text.
#include <algorithm>
#include <string>

#include "QolnLib/display/vEditColumns.h"
#include "QolnLib/display/vEditEngine.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/Utf8.h"

namespace {

// Replaces `remove` bytes at pos of the line with `insert`.
void ReplaceBytes(zvar& line, int32_t pos, int32_t remove, std::string_view insert) {
  std::string text(line.View());
  text.replace(size_t(pos), size_t(remove), insert);
  line.SetText(text.data(), int(text.size()));
}

bool IsBefore(const vPoint<int>& a, const vPoint<int>& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

bool IsSet(const vPoint<int>& p) { return p.x != kUnsetColumn; }

}  // namespace

bool vEditEngine::InView(int32_t line) {
  return FirstVisibleLine <= line && int64_t(line) <= int64_t(FirstVisibleLine) + GetVisibleRowCount(false);
}

void vEditEngine::Recolour(int32_t line) {
  if (EnableSyntaxRelight) DoSyntaxHighLight(line);
}

void vEditEngine::RecordChange(int32_t line) { ChangedLines.Add(line); }

// Must run before an edit or move touches the cursor: CorrectCursorPos and InsertLines take the
// remembered position as the old cursor, to find which end of the selection travels with it.
void vEditEngine::RememberState() {
  RememberedXPos = XPos;
  RememberedYPos = YPos;
  PrevHorizontalShift = HorizontalShift;
  PrevFirstVisibleLine = FirstVisibleLine;
  PrevSelectionStart = SelectionStart;
  PrevSelectionEnd = SelectionEnd;
}

// Carries the selection points across the removal of the text between from and to. Points before
// the span stay, points inside it or at its end fall to from, later ones on its last line join the
// first line, and lower lines move up. Removing (5,2) to (3,4), as column and line, turns (7,4)
// into (9,2) and (1,6) into (1,4).
void vEditEngine::RemoveSpanFromSelection(vPoint<int> from, vPoint<int> to) {
  for (vPoint<int>* p : {&SelectionStart, &SelectionEnd}) {
    if (!IsSet(*p) || IsBefore(*p, from)) continue;
    if (!IsBefore(to, *p))
      *p = from;
    else if (p->y == to.y)
      *p = vPoint<int>(from.x + p->x - to.x, from.y);
    else
      p->y -= to.y - from.y;
  }
}

// The later point ends up in a and the earlier in b, so callers pass the selection's end first.
void vEditEngine::NormalizeSelection(vPoint<int>& a, vPoint<int>& b) {
  if (IsBefore(a, b)) std::swap(a, b);
}

// Shifts selection points on the cursor's line, so YPos must still be the edited line. An
// insertion exactly at the start pushes the start, one exactly at the end leaves the end: with 3
// to 6 selected, a byte typed at 3 gives 4 to 7, and one typed at 6 changes nothing.
void vEditEngine::ProcessCharCountChange(int32_t column, int32_t delta) {
  if (SelectionEnd.y == YPos && IsSet(SelectionEnd) && column < SelectionEnd.x) SelectionEnd.x += delta;
  if (SelectionStart.y == YPos && IsSet(SelectionStart) &&
      (delta > 0 ? column <= SelectionStart.x : column < SelectionStart.x))
    SelectionStart.x += delta;
}

void vEditEngine::DoChar(char32_t character, vShiftState&) {
  if (CharsToDiscard > 0) {
    --CharsToDiscard;
    return;
  }
  // Control characters are not text: Backspace (8) and Ctrl+Backspace (127)
  // arrive here after their keys already deleted, Enter and Tab act as keys.
  if (!IsTypedText(character)) return;
  RememberState();
  // std::clamp needs a lower bound not above the upper one, so an empty text gets a line before
  // YPos is held to the range.
  if (Lines.count == 0) Lines.Add(new vEditLine(zvar("")));
  YPos = std::clamp(YPos, 0, Lines.count - 1);
  vEditLine& line = *Lines.GetItem(YPos);
  XPos = CharStartColumn(line.View(), std::max(XPos, 0));
  std::string bytes;
  AppendUtf8(bytes, character);
  const int32_t n = line.Length();
  // Taken before the edit: a selection that reaches the end of the line still does afterwards, so
  // a character typed there joins it, which ProcessCharCountChange alone would not do.
  const bool endPinned = SelectionEnd.y == YPos && SelectionEnd.x == n;
  int32_t advance = 0;
  if (OverwriteMode) {
    if (XPos < n) {
      // Columns count bytes, not characters. Typing a two-byte character over a one-byte one
      // advances the cursor by 2 but shifts later selection points by 1.
      const int32_t replaced = NextCharColumn(line.View(), XPos) - XPos;
      ReplaceBytes(line, XPos, replaced, bytes);
      advance = int32_t(bytes.size());
      ProcessCharCountChange(XPos, advance - replaced);
    } else if (AllowGrowText) {
      line.SetLength(XPos, ' ');
      ReplaceBytes(line, XPos, 0, bytes);
      advance = int32_t(bytes.size());
      ProcessCharCountChange(XPos, advance);
    }
  } else {
    const int32_t at = std::min(XPos, n);
    ReplaceBytes(line, at, 0, bytes);
    advance = int32_t(bytes.size());
    ProcessCharCountChange(at, advance);
  }
  if (!NoCursorAdvanceOnInput) {
    if (InputMask) {
      vDirectionSet right;
      right.Include(vbRight);
      XPos = InputMask->FindPos(XPos, right, false);
    } else {
      XPos += advance;
    }
  }
  const int32_t last = LastCharColumn(line.View());
  if (!AllowGrowText && XPos >= last) XPos = std::max(last, 0);
  if (endPinned) SelectionEnd.x = line.Length();
  // Once something is typed, spaces padded in before it count as text, and LeaveLine must no
  // longer take them back.
  ForgetPadding();
  Recolour(YPos);
  RecordChange(YPos);
  DoCursorXYShifting();
  RedrawChanges(false);
}

// Deletes one whole character, or joins two lines when the cursor stands at the edge between them.
// A join returns without painting and sets FullRepaintNeeded if the vanishing line was in view; a
// deletion within a line paints that line here.
void vEditEngine::DeleteChar(int32_t key) {
  if (!AllowDeleteChars) return;
  vEditLine* line = Lines.GetItem(YPos);
  if (!line) return;
  NormalizeSelection(SelectionEnd, SelectionStart);
  ForgetPadding();
  const int32_t n = line->Length();
  const bool endPinned = SelectionEnd.y == YPos && SelectionEnd.x == n;
  if (key == kVkDelete) {
    if (XPos >= n) {
      vEditLine* next = Lines.GetItem(YPos + 1);
      if (!next) return;
      // The next line's text joins this one; its appearance is not carried over.
      *line += *next;
      // The line break is the removed span: a point at column 4 of the next line goes to n + 4 on
      // this one. That is why n is the length from before the join.
      RemoveSpanFromSelection(vPoint<int>(n, YPos), vPoint<int>(0, YPos + 1));
      if (InView(YPos + 1)) FullRepaintNeeded = true;
      Lines.Delete(YPos + 1);
      Recolour(YPos);
      return;
    }
    const int32_t removed = NextCharColumn(line->View(), XPos) - XPos;
    line->Delete(XPos, removed);
    ProcessCharCountChange(XPos, -removed);
    if (endPinned) SelectionEnd.x = line->Length();
  } else if (key == kVkBack) {
    if (XPos == 0) {
      if (YPos == 0) return;
      vEditLine* previous = Lines.GetItem(YPos - 1);
      const int32_t p = previous->Length();
      *previous += *Lines.GetItem(YPos);
      RemoveSpanFromSelection(vPoint<int>(p, YPos - 1), vPoint<int>(0, YPos));
      if (InView(YPos)) FullRepaintNeeded = true;
      Lines.Delete(YPos);
      XPos = p;
      --YPos;
      Recolour(YPos);
      return;
    }
    if (XPos > n) {
      // Beyond the end there is nothing to delete: the cursor only steps back.
      --XPos;
    } else {
      // XPos steps back first, so that the bytes are measured from the start of the deleted
      // character and the selection is shifted from there.
      XPos = PrevCharColumn(line->View(), XPos);
      const int32_t removed = NextCharColumn(line->View(), XPos) - XPos;
      line->Delete(XPos, removed);
      ProcessCharCountChange(XPos, -removed);
      if (endPinned) SelectionEnd.x = line->Length();
    }
  }
  Recolour(YPos);
  if (DrawingSuspended || !DisplayDriver) return;
  CaretScope scope(*this);
  WorkRect = vRect<int>(GuiterWidth, 0, VisualWidth, VisualHeight);
  DisplayDriver->SetClipRect(WorkRect);
  line = Lines.GetItem(YPos);
  int32_t position = 0;
  DrawLine(*line, line->leftX, line->top, VisualWidth, position, YPos, false, true, false);
  DisplayDriver->RemoveClippings(false);
}

// Acts on vbLeft only. PrevWordStart leaves its result in searchPos: with end at 7 and a word
// start at 4, three bytes go and the selection shifts by 4 - 7 = -3.
void vEditEngine::DeleteWord(const vBorderSet& direction) {
  vEditLine* line = Lines.GetItem(YPos);
  if (direction != vbLeft || XPos <= 0 || !line) return;
  const bool endPinned = SelectionEnd.y == YPos && SelectionEnd.x == line->Length();
  const int32_t end = std::min(XPos, line->Length());
  line->PrevWordStart(WordDelimiters.c_str(), end);
  XPos = line->searchPos;
  line->Delete(XPos, end - XPos);
  if (line->Length() == 0) *static_cast<zvar*>(line) = " ";
  ProcessCharCountChange(XPos, XPos - end);
  if (endPinned) SelectionEnd.x = line->Length();
  ForgetPadding();
  Recolour(YPos);
  RecordChange(YPos);
}

// Gives the indentation for a new line: the number of leading spaces on the nearest line at or
// above index that holds anything but spaces, or 0 if there is none. Blank lines are passed over,
// so they do not reset the indentation.
int32_t vEditEngine::DetectXSkip(int32_t index) {
  for (int32_t l = std::min(index, Lines.count - 1); l >= 0; --l) {
    const std::string_view text = Lines.GetItem(l)->View();
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos) return int32_t(first);
  }
  return 0;
}

// With a positive count, adds that many empty lines after index and leaves the cursor alone. With
// 0, as Enter passes, it splits the line at XPos and relies on the position RememberState stored.
void vEditEngine::InsertLines(int32_t index, int32_t count) {
  if (index >= FirstVisibleLine) FullRepaintNeeded = true;
  ForgetPadding();
  if (count > 0) {
    for (int32_t k = 0; k < count; ++k) Lines.InsertAt(std::min(index + 1, Lines.count), new vEditLine(zvar("")));
    return;
  }
  vEditLine* line = Lines.GetItem(index);
  if (!line) return;
  const int32_t c0 = XPos;
  // The tail from the cursor goes to the new line.
  const int32_t cut = std::clamp(c0, 0, line->Length());
  const zvar tail = line->SubStr(cut, line->Length() - cut);
  line->SetLength(cut);
  const int32_t n = cut;
  Recolour(index);
  // Asked after the cut, so only the text before the cursor counts: "    foo bar" cut at 8 gives 4
  // and a new line "    bar". A cut within the leading spaces leaves a blank head, and the lines
  // above decide.
  const int32_t indent = DetectXSkip(index);
  auto* added = new vEditLine(zvar(std::string(size_t(indent), ' ')) + tail);
  if (!InputMask) {
    int32_t kept = line->Length();
    while (kept > 0 && (*line)[kept - 1] == ' ') --kept;
    if (kept < line->Length()) line->SetLength(kept);
  }
  added->leftX = line->leftX;
  added->top = line->top + line->height;
  Lines.InsertAt(index + 1, added);

  // The cursor goes to the new line's indentation; the selection follows the
  // move as after a cursor move.
  XPos = std::max(indent, 0);
  YPos = std::clamp(index + 1, 0, Lines.count - 1);
  const vPoint<int> previous(RememberedXPos, RememberedYPos);
  if (Selecting) {
    // If one end of the selection stood at the old cursor, that end moves and the other stays;
    // otherwise a new selection runs between the old and the new cursor.
    const bool anchored = !(SelectionStart == SelectionEnd) && (SelectionStart == previous || SelectionEnd == previous);
    if (SelectionStart == previous) {
      SelectionStart = vPoint<int>(XPos, YPos);
      if (!anchored) SelectionEnd = previous;
    } else {
      SelectionEnd = vPoint<int>(XPos, YPos);
      if (!anchored) SelectionStart = previous;
    }
    SelectionHidden = false;
  } else if (!KeepSelection) {
    SelectionHidden = true;
  }
  Selecting = false;
  Recolour(index + 1);

  // Selection points after the split keep marking their characters: those
  // on the split line past the cut go down with the tail (a start exactly at
  // the cut too, as typing there would push it), later lines move down.
  NormalizeSelection(SelectionEnd, SelectionStart);
  // With an indentation of 4 and a cut at 10, a point at column 13 lands at 4 + 13 - 10 = 7 on the
  // new line.
  auto follow = [&](vPoint<int>& p, bool isStart) {
    if (!IsSet(p)) return;
    if (p.y == index && (p.x > n || (isStart && p.x == n)))
      p = vPoint<int>(indent + p.x - n, index + 1);
    else if (p.y > index && !FixedLayout())
      ++p.y;
  };
  follow(SelectionStart, true);
  follow(SelectionEnd, false);
}

void vEditEngine::DeleteRange(int32_t first, int32_t count, bool leaveSelection) {
  if (count <= 0 || first < 0 || first >= Lines.count) return;
  count = std::min(count, Lines.count - first);
  const int32_t last = first + count - 1;
  if (InView(first) || InView(last)) FullRepaintNeeded = true;
  ForgetPadding();
  Lines.DeleteRange(first, last);
  if (leaveSelection || FixedLayout()) return;
  NormalizeSelection(SelectionEnd, SelectionStart);
  for (vPoint<int>* p : {&SelectionStart, &SelectionEnd}) {
    if (!IsSet(*p) || p->y < first) continue;
    if (p->y > last) {
      p->y -= count;
      continue;
    }
    // A point on a deleted line goes to the end of the line before them.
    const int32_t line = first > 0 ? first - 1 : 0;
    const vEditLine* target = Lines.GetItem(line);
    *p = vPoint<int>(target ? target->Length() : 0, line);
  }
}

void vEditEngine::LoadText(const zvar& text, bool append, bool singleLine, bool colour) {
  FirstVisibleLine = 0;
  ForgetPadding();
  if (singleLine) {
    // DeleteRange also adjusts the selection points, and the first line's object is kept for the
    // new text. In this branch append has no effect.
    if (Lines.count > 1) DeleteRange(1, Lines.count - 1, false);
    if (vEditLine* line = Lines.GetItem(0))
      *static_cast<zvar*>(line) = text;
    else
      Lines.Add(new vEditLine(text));
  } else {
    if (!append) Lines.DeleteAll();
    for (std::string_view piece : SplitCrLfLines(text.View())) Lines.Add(new vEditLine(zvar(piece)));
    for (vEditLine* line = Lines.First(); line; line = Lines.Next()) ExpandTabs(*line, 8);
  }
  if (colour) DoSyntaxHighLightAt(0, Lines.count - 1);
}
