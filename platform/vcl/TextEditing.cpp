/*
 * Moves through UTF-8 text by byte position, maps keys to edit commands and paints selected text.
 * The character functions rest on decoding one character at a time, while the word functions scan
 * bytes; out-of-range positions are clamped to the text.
 */
#include "platform/vcl/TextEditing.h"

#include <algorithm>

#include "platform/rtl/Utf8.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"

// Steps back over at most three continuation bytes, then accepts that start only if the character
// decoded there ends exactly at pos. In "aé" (3 bytes) pos 3 gives 1; a stray byte counts as a
// character by itself.
int PrevCharPos(std::string_view s, int pos) {
  if (pos <= 0) return 0;
  int p = std::min<int>(pos, int(s.size())) - 1;
  // Step back over continuation bytes, but never past a byte that cannot belong to the character.
  int start = p;
  while (start > 0 && start > p - 3 && (static_cast<unsigned char>(s[size_t(start)]) & 0xC0) == 0x80) --start;
  const Utf8Char c = DecodeUtf8At(s, size_t(start));
  return start + c.len == p + 1 ? start : p;
}

int NextCharPos(std::string_view s, int pos) {
  if (pos >= int(s.size())) return int(s.size());
  return std::max(pos, 0) + DecodeUtf8At(s, size_t(std::max(pos, 0))).len;
}

// Walks from the start of the text, so the cost grows with pos. In "aé", pos 2 falls inside the
// second character and yields 1.
int SnapToChar(std::string_view s, int pos) {
  pos = std::clamp(pos, 0, int(s.size()));
  int p = 0;
  while (p < pos) {
    const int next = NextCharPos(s, p);
    if (next > pos) return p;
    p = next;
  }
  return p;
}

namespace {

// Blank and tab bytes never occur inside a multi-byte UTF-8 character, so word edges cannot split
// one.
bool IsWordByte(char c) { return c != ' ' && c != '\t'; }

}  // namespace

int PrevWordPos(std::string_view s, int pos) {
  pos = std::clamp(pos, 0, int(s.size()));
  while (pos > 0 && !IsWordByte(s[size_t(pos - 1)])) --pos;
  while (pos > 0 && IsWordByte(s[size_t(pos - 1)])) --pos;
  return pos;
}

int NextWordPos(std::string_view s, int pos) {
  const int n = int(s.size());
  pos = std::clamp(pos, 0, n);
  while (pos < n && IsWordByte(s[size_t(pos)])) ++pos;
  while (pos < n && !IsWordByte(s[size_t(pos)])) ++pos;
  return pos;
}

// At a word's end the word before is taken: "ab cd" at 2 gives {0, 2}. Between two blanks the
// range is empty.
std::pair<int, int> WordAround(std::string_view s, int pos) {
  int start = std::clamp(pos, 0, int(s.size())), end = start;
  while (start > 0 && IsWordByte(s[size_t(start - 1)])) --start;
  while (end < int(s.size()) && IsWordByte(s[size_t(end)])) ++end;
  return {start, end};
}

TEditCommand EditCommandOfChar(TKeyChar key) {
  switch (key) {
    case 0x01: return TEditCommand::SelectAll;
    case 0x03: return TEditCommand::Copy;
    case 0x16: return TEditCommand::Paste;
    case 0x18: return TEditCommand::Cut;
    default: return TEditCommand::None;
  }
}

// Ctrl is tested first, so Ctrl+Shift+Insert copies.
TEditCommand EditCommandOfKey(WORD key, TShiftState shift) {
  if (key == VK_INSERT && shift.Contains(ssCtrl)) return TEditCommand::Copy;
  if (key == VK_INSERT && shift.Contains(ssShift)) return TEditCommand::Paste;
  if (key == VK_DELETE && shift.Contains(ssShift)) return TEditCommand::Cut;
  return TEditCommand::None;
}

void PaintSelectedText(TCanvas* canvas, const AnsiString& text, const TRect& highlight, unsigned format) {
  PaintSolid(canvas, highlight, clHighlight);
  const TColor previous = canvas->Font()->Color();
  canvas->Font()->SetColor(clHighlightText);
  // The widened rectangle keeps the highlight's right edge from limiting the text layout.
  PaintControlText(canvas, text, TRect(highlight.Left, highlight.Top, highlight.Right + 32767, highlight.Bottom),
                   format | DT_NOCLIP, true);
  canvas->Font()->SetColor(previous);
}
