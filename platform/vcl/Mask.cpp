/*
 * Parses an edit mask and keeps an edit's contents in its shape. The edit holds the field, one
 * character for each mask position with literals and blanks included, while Text is the value
 * derived from it. FieldFromText and TextFromField convert between the two. Typing, deleting and
 * pasting change a copy of the field by position, without shifting characters, and hand it to
 * StoreField. Without a mask the edit falls back to its plain behaviour.
 */
#include "platform/vcl/Mask.h"

#include <algorithm>
#include <cctype>

#include "platform/win32/Clipboard.h"
#include "platform/win32/Input.h"
#include "platform/win32/SystemMetrics.h"

namespace {

bool IsInputKind(char c) { return std::string_view("09#LlAaCc").find(c) != std::string_view::npos; }

}  // namespace

// ---------------------------------------------------------------- TEditMask

TEditMask::TEditMask(const AnsiString& mask) {
  const std::string m = mask.str();
  char charCase = 0;
  size_t i = 0;
  for (; i < m.size(); ++i) {
    const char c = m[i];
    if (c == ';') break;
    // Takes the next character as a literal, whatever it is, so "\;" does not end the positions. A
    // backslash at the very end stands for itself.
    if (c == '\\' && i + 1 < m.size()) {
      positions_.push_back({0, m[++i], 0});
    } else if (c == '!') {
      alignRight_ = true;
    } else if (c == '>') {
      // The pair "><" ends case conversion; it has to be tested before a single '>'.
      if (i + 1 < m.size() && m[i + 1] == '<') {
        charCase = 0;
        ++i;
      } else {
        charCase = '>';
      }
    } else if (c == '<') {
      charCase = '<';
    } else if (IsInputKind(c)) {
      positions_.push_back({c, 0, charCase});
    } else {
      positions_.push_back({0, c == '_' ? ' ' : c, 0});
    }
  }
  if (i >= m.size()) return;
  const std::string rest = m.substr(i + 1);
  const size_t split = rest.find(';');
  const std::string save = rest.substr(0, split);
  // An empty flag counts as saving literals; only one starting with '0' turns that off.
  saveLiterals_ = save.empty() || save[0] != '0';
  if (split != std::string::npos && split + 1 < rest.size()) blank_ = rest[split + 1];
}

// Returns the character to store, after any case conversion, or 0 if it is refused. A literal
// position, an index out of range and anything outside printable ASCII are refused. The upper and
// lower case forms of a kind accept the same characters.
char TEditMask::Accept(int index, char c) const {
  if (index < 0 || index >= Length()) return 0;
  const TMaskPosition& p = At(index);
  if (p.kind == 0 || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return 0;
  if (p.charCase == '>') c = char(std::toupper(static_cast<unsigned char>(c)));
  if (p.charCase == '<') c = char(std::tolower(static_cast<unsigned char>(c)));
  const unsigned char u = static_cast<unsigned char>(c);
  switch (p.kind) {
    case '0':
    case '9': return std::isdigit(u) ? c : 0;
    case '#': return std::isdigit(u) || c == '+' || c == '-' ? c : 0;
    case 'L':
    case 'l': return std::isalpha(u) ? c : 0;
    case 'A':
    case 'a': return std::isalnum(u) ? c : 0;
    default: return c;
  }
}

// With mask "00-00" and literals saved, "12-34" and "1234" both give "12-34", because a literal is
// skipped in the text only where it is present. A missing character leaves a blank.
std::string TEditMask::FieldFromText(const std::string& text) const {
  const int n = Length();
  // Places text into the positions; returns how many input positions it filled.
  auto place = [&](const std::string& from, std::string& field) {
    field.assign(size_t(n), blank_);
    size_t j = 0;
    int filled = 0;
    for (int i = 0; i < n; ++i) {
      const TMaskPosition& p = At(i);
      if (p.kind == 0) {
        field[size_t(i)] = p.literal;
        if (saveLiterals_ && j < from.size() && from[j] == p.literal) ++j;
        continue;
      }
      if (j >= from.size()) continue;
      const char c = from[j++];
      // Counts characters used up, even if they are blank or refused; a refused one leaves its
      // position blank and does not move on to the next.
      ++filled;
      if (c == ' ' || c == blank_) continue;
      if (const char accepted = Accept(i, c)) field[size_t(i)] = accepted;
    }
    return filled;
  };
  std::string field;
  const int filled = place(text, field);
  if (alignRight_) {
    const int inputs = int(std::count_if(positions_.begin(), positions_.end(), [](const TMaskPosition& p) {
      return p.kind != 0;
    }));
    // A short text fills the positions on the right.
    if (filled < inputs) place(std::string(size_t(inputs - filled), ' ') + text, field);
  }
  return field;
}

// A blank becomes a space, which FieldFromText reads as a blank again, so inner gaps keep their
// place. Without literals, "1_-34" gives "1 34", and blanks at the end, or at the start for a
// right-aligned mask, are dropped.
std::string TEditMask::TextFromField(const std::string& field) const {
  // Each kept character, and whether it is an empty input position.
  std::vector<std::pair<char, bool>> kept;
  for (int i = 0; i < Length() && i < int(field.size()); ++i) {
    const char c = field[size_t(i)];
    if (IsLiteral(i)) {
      if (saveLiterals_) kept.emplace_back(c, false);
    } else {
      // The flag is kept beside the character so that a literal equal to the blank is not taken
      // for an empty position.
      kept.emplace_back(c, c == blank_);
    }
  }
  if (!saveLiterals_) {
    if (alignRight_) {
      const auto first = std::find_if(kept.begin(), kept.end(), [](const auto& k) { return !k.second; });
      kept.erase(kept.begin(), first);
    } else {
      while (!kept.empty() && kept.back().second) kept.pop_back();
    }
  }
  std::string text;
  for (const auto& [c, empty] : kept) text += empty ? ' ' : c;
  return text;
}

AnsiString FormatMaskText(const AnsiString& editMask, const AnsiString& value) {
  const TEditMask mask(editMask);
  if (mask.Empty()) return value;
  // The way through the field applies the mask: "1234" under "00-00;1;_" becomes "12-34".
  return AnsiString(mask.TextFromField(mask.FieldFromText(value.str())));
}

// ---------------------------------------------------------------- TCustomMaskEdit

VCL_DEFINE_CLASS(TCustomMaskEdit)
void TCustomMaskEdit::RegisterProperties(TPropertyRegistrar<TCustomMaskEdit>& r) {
  // Text is the edit's own published property: it reaches the masked Text.
  r.String("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TMaskEdit)

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const AnsiString& mask) {
  if (mask == editMask_) return;
  // Read before the mask changes, because Text decodes the field with the mask in force.
  const AnsiString text = Text();
  editMask_ = mask;
  mask_ = TEditMask(mask);
  SetMaxLength(mask_.Length());
  inherited::SetText(IsMasked() ? AnsiString(mask_.FieldFromText(text.str())) : text);
}

// Takes the value as a field, index by index, unlike SetText. For "00-00" with blank '_', "1234"
// gives "12-4_": the '3' falls on the literal and is lost. Literals always come from the mask.
void TCustomMaskEdit::SetEditText(const AnsiString& v) {
  if (!IsMasked()) {
    inherited::SetText(v);
    return;
  }
  const std::string given = v.str();
  std::string field(size_t(mask_.Length()), mask_.Blank());
  for (int i = 0; i < mask_.Length(); ++i) {
    if (mask_.IsLiteral(i)) {
      field[size_t(i)] = mask_.At(i).literal;
    } else if (i < int(given.size()) && given[size_t(i)] != mask_.Blank()) {
      if (const char c = mask_.Accept(i, given[size_t(i)])) field[size_t(i)] = c;
    }
  }
  inherited::SetText(AnsiString(field));
}

AnsiString TCustomMaskEdit::Text() const {
  if (!IsMasked()) return FieldText();
  return AnsiString(mask_.TextFromField(FieldText().str()));
}

void TCustomMaskEdit::SetText(const AnsiString& v) {
  inherited::SetText(IsMasked() ? AnsiString(mask_.FieldFromText(v.str())) : v);
}

void TCustomMaskEdit::StoreField(const std::string& field, int caret, bool typed) {
  StoreUserText(AnsiString(field), caret, typed);
}

// Finds the first input position at or after index, or -1 if there is none; a negative index
// starts at 0.
int TCustomMaskEdit::NextInput(int index) const {
  for (int i = std::max(index, 0); i < mask_.Length(); ++i)
    if (!mask_.IsLiteral(i)) return i;
  return -1;
}

int TCustomMaskEdit::PreviousInput(int index) const {
  for (int i = std::min(index, mask_.Length() - 1); i >= 0; --i)
    if (!mask_.IsLiteral(i)) return i;
  return -1;
}

// Blanks the selected input positions in the caller's copy only; the caller has to store it. True
// means there was a selection, even if it covered nothing but literals.
bool TCustomMaskEdit::ClearSelection(std::string& field) const {
  if (SelLength() == 0) return false;
  const int end = std::min(SelStart() + SelLength(), int(field.size()));
  for (int i = SelStart(); i < end; ++i)
    if (!mask_.IsLiteral(i)) field[size_t(i)] = mask_.Blank();
  return true;
}

void TCustomMaskEdit::TypeChar(char c) {
  std::string field = FieldText().str();
  const int start = SelStart();
  const bool cleared = ClearSelection(field);
  // Skips literals: in "12-__" with the caret at 2, a '3' lands at 3 and the caret moves to 4. A
  // character already there is overwritten.
  const int at = NextInput(start);
  const char accepted = at >= 0 ? mask_.Accept(at, c) : 0;
  if (!accepted) {
    MessageBeep(0);
    // The selection is gone even though the typed character was refused.
    if (cleared) StoreField(field, start);
    return;
  }
  field[size_t(at)] = accepted;
  const int next = NextInput(at + 1);
  StoreField(field, next >= 0 ? next : mask_.Length(), true);
}

void TCustomMaskEdit::DeleteAtCaret(bool back) {
  std::string field = FieldText().str();
  if (ClearSelection(field)) {
    StoreField(field, SelStart());
    return;
  }
  const int caret = CaretPos();
  // Steps over literals: Backspace at 3 in "12-3_" passes the '-' and blanks the '2', giving
  // "1_-3_" with the caret at 1. Delete leaves the caret where it is.
  const int at = back ? PreviousInput(caret - 1) : NextInput(caret);
  if (at < 0) return;
  field[size_t(at)] = mask_.Blank();
  StoreField(field, back ? at : caret);
}

void TCustomMaskEdit::PasteMasked() {
  std::string text;
  if (ReadOnly() || !GetClipboardText(&text)) return;
  // Only the first line is pasted.
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  // Goes through typing, so the first character replaces the selection and the rest follow the
  // caret. Pasting "12-34" into "00-00" beeps at the '-', which position 3 refuses, and still
  // fills in the digits. Characters beyond ASCII are dropped silently.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x80) TypeChar(c);
}

void TCustomMaskEdit::KeyDown(WORD& key, TShiftState shift) {
  const bool shifted = shift.Contains(ssShift);
  if (!IsMasked() || (key != VK_DELETE && !(key == VK_INSERT && shifted))) {
    inherited::KeyDown(key, shift);
    return;
  }
  // The plain edit would take the characters out; a mask keeps its positions.
  TCustomControl::KeyDown(key, shift);
  if (key == 0 || ReadOnly()) return;
  if (key == VK_INSERT) {
    PasteMasked();
  } else if (shifted) {
    CopyToClipboard();
    DeleteAtCaret(false);
  } else {
    DeleteAtCaret(false);
  }
}

void TCustomMaskEdit::KeyPress(TKeyChar& key) {
  if (!IsMasked()) {
    inherited::KeyPress(key);
    return;
  }
  // As in KeyDown, the plain edit is bypassed, so the editing characters are handled below.
  TCustomControl::KeyPress(key);
  if (key == 0) return;
  switch (key) {
    case 0x08:  // Backspace
      if (!ReadOnly()) DeleteAtCaret(true);
      break;
    case 0x01: SelectAll(); break;          // Ctrl+A
    case 0x03: CopyToClipboard(); break;    // Ctrl+C
    // PasteMasked tests ReadOnly itself; copying and selecting stay available in a read-only edit.
    case 0x16: PasteMasked(); break;        // Ctrl+V
    case 0x1A: Undo(); break;               // Ctrl+Z
    case 0x18:                              // Ctrl+X
      if (ReadOnly() || SelLength() == 0) break;
      CopyToClipboard();
      DeleteAtCaret(false);
      break;
    default:
      if (key < 0x20 || key == 0x7F || ReadOnly()) break;
      // Accept takes ASCII alone, so a wider character is refused here before the cast to char
      // could cut it.
      if (key < 0x80)
        TypeChar(char(key));
      else
        MessageBeep(0);
      break;
  }
}
