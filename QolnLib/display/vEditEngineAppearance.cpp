// Applying a line's appearance changes to the display driver while the line
// is drawn. While a highlight is open (HighlightSlot above 0) the driver shows
// the highlight's ink and paper; colour, bold and size changes then go to the
// font the highlight closes back to (the slot font) and show when it closes.
#include "QolnLib/display/vEditEngine.h"

namespace {

constexpr int32_t kMaxHighlightSlots = 4;

}  // namespace

vFont& vEditEngine::SlotFont() {
  const int32_t slot = HighlightSlot < 1 ? 1 : (HighlightSlot > kMaxHighlightSlots ? kMaxHighlightSlots : HighlightSlot);
  return SavedHighlightFonts[slot - 1];
}

vFont& vEditEngine::HighlightEntry(int32_t n) {
  if (HighlightFonts.count < n) HighlightFonts.SetSize(n);
  return HighlightFonts.data[n - 1];
}

namespace {

// Bold on or off in a font's fields, record and handle.
void SetBold(vFont& font, bool on) {
  if (on)
    font.style |= vfsBold;
  else
    font.style &= uint8_t(~vfsBold);
  VFontToVLOGFONT(&font, &font.logFont);
  font.CreateHandleFromLog();
}

void SetSize(vFont& font, int32_t size) {
  font.size = size;
  font.height = VFontHeightFromSize(size, font.pixelsPerInch);
  VFontToVLOGFONT(&font, &font.logFont);
  font.CreateHandleFromLog();
}

}  // namespace

void vEditEngine::ProcessAppearanceChange(vEditLine& line, int32_t position) {
  vEngineDisplayDriver* d = DisplayDriver;
  const ObjArray<VDOChange>* list = line.ChangesAt(position);
  if (!d || !list) return;
  for (int32_t i = 0; i < list->count; ++i) {
    const VDOChange change = list->data[i];
    const uint16_t v = change.value;
    const int32_t n = v & ~kAppearEndMark;
    const bool end = (v & kAppearEndMark) != 0;
    const bool slot = HighlightSlot > 0;
    switch (change.kind) {
      case vacFont:
        ChangeFont(v);
        break;
      case vacPaper:
      case vacInk: {
        if (!end && (n < 1 || n > RegisterColors.count)) break;
        const bool paper = change.kind == vacPaper;
        const TColor colour = !end ? TColor(RegisterColors.data[n - 1]) : paper ? Font.paper : Font.ink;
        if (slot)
          (paper ? SlotFont().paper : SlotFont().ink) = colour;
        else if (paper)
          d->ChangeFontPaper(colour);
        else
          d->ChangeFontInk(colour);
        if (paper) d->SetBrushColorAsFontPaper();
        break;
      }
      case vacBold: {
        const bool bold = end ? (Font.style & vfsBold) != 0 : n != 0;
        if (slot)
          SetBold(SlotFont(), bold);
        else
          d->ChangeFontBold(bold);
        break;
      }
      case vacItalic:
        d->ChangeFontItalic(end ? (Font.style & vfsItalic) != 0 : n != 0);
        break;
      case vacUnderline:
        d->ChangeFontUnderline(end ? (Font.style & vfsUnderline) != 0 : n != 0);
        break;
      case vacHighlight:
        ChangeHightLight(v);
        break;
      case vacCloseHighlight:
        RestoreHightLight(false);
        break;
      case vacSize: {
        const int32_t size = end ? Font.size : n;
        if (slot)
          SetSize(SlotFont(), size);
        else
          d->ChangeFontSize(size);
        break;
      }
      case vacForcedSize:
        d->ChangeFontSize(end ? Font.size : n);
        break;
      case vacForcedBold:
        d->ChangeFontBold(end ? (Font.style & vfsBold) != 0 : n != 0);
        break;
      default:
        break;
    }
  }
}

void vEditEngine::ChangeFont(unsigned int value) {
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  const bool slot = HighlightSlot > 0;
  const int32_t n = int32_t(value & ~unsigned(kAppearEndMark));
  vFont* font0 = d->FontPreset(0);
  // Inside a highlight the working font takes the highlight's paper (and, back
  // on the default font after a range, its ink) and becomes the slot font.
  auto applyInHighlight = [&](const vFont& font, bool highlightInk) {
    SlotFont() = font;
    if (!font0) return;
    *font0 = font;
    font0->paper = HighlightEntry(1).paper;
    if (highlightInk) font0->ink = HighlightEntry(CurrentHighlight > 0 ? CurrentHighlight : 1).ink;
    d->ApplyFont(0);
  };
  if (value & kAppearEndMark) {
    // The end of a coloured range: back to the font in force before it.
    if (slot)
      applyInHighlight(Font, true);
    else
      d->ApplyFont(Font);
  } else if (n >= 1 && n <= ColoringHolders.count) {
    const vFont& holder = ColoringHolders.itemPtrs.data[n - 1]->font;
    if (slot)
      applyInHighlight(holder, false);
    else
      d->ApplyFont(holder);
  } else if (slot) {
    applyInHighlight(Font, false);
  } else {
    if (!d->FontPreset(n)) return;
    d->ApplyFont(n);
  }
  d->SetBrushColorAsFontPaper();
}

void vEditEngine::ChangeHightLight(unsigned short value) {
  vEngineDisplayDriver* d = DisplayDriver;
  const int32_t n = value & ~kAppearEndMark;
  if (value & kAppearEndMark) {
    RestoreHightLight(n != CurrentHighlight);
    return;
  }
  if (HighlightSlot < kMaxHighlightSlots) ++HighlightSlot;
  if (CurrentHighlight != 0 &&
      ((HigherHighlightWins && CurrentHighlight > n) || (!HigherHighlightWins && CurrentHighlight < n)))
    return;
  if (n == 0 || !d) return;
  CurrentHighlight = n;
  vFont& saved = SlotFont();
  saved.paper = 0;
  d->CopyFontTo(saved);
  const vFont& entry = HighlightEntry(n);
  d->ChangeFontPaper(entry.paper);
  d->SetBrushColorAsFontPaper();
  d->ChangeFontInk(entry.ink);
}

void vEditEngine::RestoreHightLight(bool onlyWhenLast) {
  if (HighlightSlot > 0) --HighlightSlot;
  if (HighlightSlot == 0)
    CurrentHighlight = 0;
  else if (onlyWhenLast)
    return;
  vEngineDisplayDriver* d = DisplayDriver;
  if (!d) return;
  const vFont& saved = SavedHighlightFonts[HighlightSlot];
  d->ChangeFontInk(saved.ink);
  d->ChangeFontPaper(saved.paper);
  d->SetBrushColorAsFontPaper();
}
