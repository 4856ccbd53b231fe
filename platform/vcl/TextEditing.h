// What single-line edits and memos share: byte positions in UTF-8 text that
// step over whole characters and words, the keys that select all and reach the
// clipboard, and the look of selected text.
#pragma once

#include <string_view>
#include <utility>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

// The start of the character before pos, the position after the character at
// pos, and pos moved back onto the start of the character it falls in; each
// stays within the text.
int PrevCharPos(std::string_view s, int pos);
int NextCharPos(std::string_view s, int pos);
int SnapToChar(std::string_view s, int pos);

// Words are runs of anything but blanks and tabs: the start of the word before
// pos, the start of the word after it, and the word that holds pos [first, second).
int PrevWordPos(std::string_view s, int pos);
int NextWordPos(std::string_view s, int pos);
std::pair<int, int> WordAround(std::string_view s, int pos);

enum class TEditCommand { None, SelectAll, Copy, Cut, Paste };

// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V arrive as typed control characters.
TEditCommand EditCommandOfChar(TKeyChar key);
// Ctrl+Insert copies, Shift+Insert pastes, Shift+Delete cuts.
TEditCommand EditCommandOfKey(WORD key, TShiftState shift);

// Runs a command on a text control with the usual clipboard members; false
// for TEditCommand::None.
template <class TextControl>
bool RunEditCommand(TextControl& control, TEditCommand command) {
  switch (command) {
    case TEditCommand::SelectAll: control.SelectAll(); return true;
    case TEditCommand::Copy: control.CopyToClipboard(); return true;
    case TEditCommand::Cut: control.CutToClipboard(); return true;
    case TEditCommand::Paste: control.PasteFromClipboard(); return true;
    case TEditCommand::None: break;
  }
  return false;
}

// Selected text drawn from highlight.Left on the highlight colour, which fills
// highlight; format is DrawText's.
void PaintSelectedText(TCanvas* canvas, const AnsiString& text, const TRect& highlight, unsigned format);
