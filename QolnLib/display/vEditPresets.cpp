/*
 * Sets an edit engine up for one kind of text by resetting its view state, replacing its colouring
 * rules and choosing its delimiters. The old rules are deleted before new ones are added, because
 * a rule's place in ColoringHolders is the number stored in the lines. Recolouring therefore comes
 * last, once the new rules and the remaining lines are settled.
 */
#include "QolnLib/display/vEditPresets.h"

#include <string_view>

const char* const kEditCppKeywords =
    "void for return if int char bool struct virtual enum class __int8 __int16 __int32 __int64 do while else break "
    "continue try catch throw new delete unsigned float double __fastcall template public __published static "
    "register const __inline inline protected friend long sizeof true false operator";
const char* const kEditSourceSymbols = ";:,.?/|{}()[]!=<>^&*-\\+~";
const char* const kEditSourceDelimiters = " ;:,.?/|{}()[]!=<>^&*-\\+'\"~";
const char* const kEditPlainDelimiters = " ;:,.?/|{}()[]!=<>^&*\\+~";

namespace {

// A holder's font: the engine's default font in another ink (and paper).
template <class Holder>
Holder* MakeHolder(const vEditEngine& engine, TColor ink, bool bold = false) {
  auto* holder = new Holder;
  holder->font = engine.Font;
  holder->font.ink = ink;
  // Ink and paper are not part of the LOGFONT, so the handle made by the font assignment still
  // fits; a changed style needs a new one.
  if (bold) {
    holder->font.style |= vfsBold;
    VFontToVLOGFONT(&holder->font, &holder->font.logFont);
    holder->font.CreateHandleFromLog();
  }
  return holder;
}

// The order of the Add calls is the rules' priority: keywords are stored as font 1, comments as 2,
// symbols as 3 and strings as 4. The comment rule is tried before the symbols, whose set also
// contains the slash.
void AddCppHolders(vEditEngine& engine) {
  auto* words = MakeHolder<vWordsColoringInfoHolder>(engine, MakeColor(255, 255, 255), true);
  const std::string_view list = kEditCppKeywords;
  for (size_t start = 0; start < list.size();) {
    // For the first word start is 0 and end is 4, giving "void", and the next search begins at 5.
    // After the last word find returns npos, which min turns into the list's size. A double space
    // would add an empty word.
    const size_t end = std::min(list.find(' ', start), list.size());
    words->words.Add(zvar(list.substr(start, end - start)));
    start = end + 1;
  }
  engine.ColoringHolders.Add(words);
  engine.ColoringHolders.Add(MakeHolder<vELCommentColoringInfoHolder>(engine, MakeColor(128, 128, 128)));
  auto* symbols = MakeHolder<vSymbolColoringInfoHolder>(engine, MakeColor(255, 255, 0));
  symbols->symbols = kEditSourceSymbols;
  engine.ColoringHolders.Add(symbols);
  auto* strings = MakeHolder<vSBrColoringInfoHolder>(engine, MakeColor(255, 255, 0));
  strings->font.paper = MakeColor(0, 128, 0);
  strings->firstQuote = '\'';
  strings->secondQuote = '"';
  engine.ColoringHolders.Add(strings);
  engine.WordDelimiters = kEditSourceDelimiters;
  words->delimiters = engine.WordDelimiters;
}

}  // namespace

void ApplyEditPreset(vEditEngine& engine, uint8_t preset) {
  engine.FirstVisibleLine = 0;
  engine.HorizontalShift = 0;
  engine.KeepSelection = true;
  engine.Selecting = false;
  engine.SizesMeasured = false;
  engine.InputMode = preset;
  engine.ColoringHolders.DeleteAll();
  switch (preset) {
    case vepCPP:
      engine.MultiLine = true;
      AddCppHolders(engine);
      break;
    case vepCOLOREDTEXT:
    case vepMULTILINE:
      engine.MultiLine = true;
      engine.WordDelimiters = kEditPlainDelimiters;
      break;
    case vepLINE:
      engine.MultiLine = false;
      if (engine.Lines.count > 1) {
        engine.DeleteRange(1, engine.Lines.count - 1, false);
        engine.Invalidate();
      }
      engine.WordDelimiters = kEditPlainDelimiters;
      break;
    // MultiLine and WordDelimiters keep their values here, but the view has been reset and the old
    // rules are already deleted.
    default:
      break;
  }
  // The text's stored colours name the rules by number: with the rules
  // replaced, they are made again (without rules, taken away), so no line
  // keeps the fonts of rules that are gone.
  engine.DoSyntaxHighLightAt(0, engine.Lines.count - 1);
}
