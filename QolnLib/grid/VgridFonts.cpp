// The six fonts: FontOfDefault is the driver's font 1, FontOfSelected 2,
// FontOfSelectedFocused 3, FontOfFixNormal 4, FontOfFixBold 5 and
// FontOfFixInvBold 6.
#include "QolnLib/display/vColor.h"
#include "QolnLib/display/vFontVcl.h"
#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr int kDefaultPreset = 1;
constexpr int kSelectedPreset = 2;
constexpr int kSelectedFocusedPreset = 3;
constexpr int kFixNormalPreset = 4;
constexpr int kFixBoldPreset = 5;
constexpr int kFixInvBoldPreset = 6;

}  // namespace

// Leaves the preset alone when the font, the book, the driver or the preset itself is missing, so
// callers need no checks of their own.
void TVGrid::CopyFontToPreset(const TFont* font, int preset) {
  if (!font || !BookEngine || !BookEngine->DisplayDriver) return;
  vFont* target = BookEngine->DisplayDriver->FontPreset(preset);
  if (!target) return;
  // Made through a temporary whose handle lives only for the copy.
  vFont made;
  AssignVFont(made, font);
  // The driver draws with colours, not system colour numbers.
  made.ink = VColorToRGB(made.ink);
  // The assignment that follows overwrites the whole preset, so its present paper is carried into
  // the temporary first. Only the other attributes come from the new font.
  made.paper = target->paper;
  *target = made;
  made.DeleteHandle();
}

// Without a current sheet neither the preset nor the display changes. With one, the repaint is
// requested even when the copy gave up early.
void TVGrid::ApplyFontToPreset(const TFont* font, int preset) {
  if (!Sheet()) return;
  CopyFontToPreset(font, preset);
  Invalidate();
}

// These setters write the caller's font straight to the driver's preset, while the handlers below
// start from the control's own font fields.
void TVGrid::SetFontOfFixNormal(TFont* font) { ApplyFontToPreset(font, kFixNormalPreset); }
void TVGrid::SetFontOfFixBold(TFont* font) { ApplyFontToPreset(font, kFixBoldPreset); }
void TVGrid::SetFontOfFixInvBold(TFont* font) { ApplyFontToPreset(font, kFixInvBoldPreset); }
void TVGrid::SetFontOfDefault(TFont* font) { ApplyFontToPreset(font, kDefaultPreset); }
void TVGrid::SetFontOfSelected(TFont* font) { ApplyFontToPreset(font, kSelectedPreset); }
void TVGrid::SetFontOfSelectedFocused(TFont* font) { ApplyFontToPreset(font, kSelectedFocusedPreset); }

// The sender is ignored: each handler reads its own font field again and pushes it to the preset
// that its setter uses.
void TVGrid::hFontOfFixNormal(TObject*) { ApplyFontToPreset(fontOfFixNormal_, kFixNormalPreset); }
void TVGrid::hFontOfFixBold(TObject*) { ApplyFontToPreset(fontOfFixBold_, kFixBoldPreset); }
void TVGrid::hFontOfFixInvBold(TObject*) { ApplyFontToPreset(fontOfFixInvBold_, kFixInvBoldPreset); }
void TVGrid::hFontOfDefault(TObject*) { ApplyFontToPreset(fontOfDefault_, kDefaultPreset); }
void TVGrid::hFontOfSelected(TObject*) { ApplyFontToPreset(fontOfSelected_, kSelectedPreset); }
void TVGrid::hFontOfSelectedFocused(TObject*) { ApplyFontToPreset(fontOfSelectedFocused_, kSelectedFocusedPreset); }
