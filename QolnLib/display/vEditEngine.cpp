// The edit engine's text model: construction with its colour tables, the
// whole text, the register colours and tab expansion.
#include "QolnLib/display/vEditEngine.h"

#include <memory>
#include <string>

namespace {

// The sixteen standard colours, then six free entries.
constexpr unsigned int kRegisterColors[22] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00,
    0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0,        0,        0,        0,        0,        0};

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void ExpandTabs(zvar& text, int32_t tabSize) {
  // A size below 1 must leave here, since tabSize is the divisor below.
  if (tabSize < 1 || !text.FindChar('\t', 0)) return;
  std::string out;
  int64_t column = 0;
  for (char c : text.View()) {
    if (c == '\t') {
      // Fills up to the next stop, a full tabSize when already on one: with size 8, "ab\tc" gets 6
      // spaces and c lands at 8. The count does not restart at a line break, so it suits single
      // lines.
      const int64_t spaces = tabSize - column % tabSize;
      out.append(size_t(spaces), ' ');
      column += spaces;
      continue;
    }
    out.push_back(c);
    if (!IsContinuationByte(c)) ++column;
  }
  text = zvar(out);
}

vEditEngine::vEditEngine() {
  RememberedXPos = RememberedYPos = -1;
  Font.paper = TColor(0xFFFFFF);
  for (unsigned int colour : kRegisterColors) RegisterColors.Add(colour);
  HighlightFonts.SetSize(2);
  HighlightFonts.data[0].ink = TColor(0x800000);
  HighlightFonts.data[0].paper = TColor(0xC0C0C0);
}

// In a destructor the virtual call runs this class's own SetFocus, not an override.
vEditEngine::~vEditEngine() { SetFocus(false); }

zvar vEditEngine::GetText() {
  zvar text;
  for (int32_t i = 0; i < Lines.count; ++i) {
    if (i > 0) text += "\r\n";
    text += *Lines.GetItem(i);
  }
  return text;
}

bool vEditEngine::IsAllSelected() {
  // Widened so that y + 1 cannot overflow; the match also ensures that GetItem below is asked for
  // an existing line.
  if (Lines.count == 0 || int64_t(SelectionEnd.y) + 1 != Lines.count) return false;
  if (!(SelectionStart == vPoint<int>(0, 0))) return false;
  return SelectionEnd.x >= Lines.GetItem(SelectionEnd.y)->Length();
}

int32_t vEditEngine::QuerryRegisterColor(unsigned int colour) {
  const int32_t found = RegisterColors.IndexOf(colour);
  if (found >= 0) return found;
  // Appending leaves earlier indices, and the change values built from them, valid; the first
  // colour added to the constructor's 22 gets index 22.
  RegisterColors.Add(colour);
  return RegisterColors.count - 1;
}
