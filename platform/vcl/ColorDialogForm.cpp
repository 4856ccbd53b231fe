// The colour dialog: the 48 basic colours as swatches to click, the red,
// green and blue values to type, and a preview of the colour chosen.
#include <charconv>
#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/InteractiveUiService.h"
#include "platform/vcl/UiDialogParts.h"

using namespace uidialogs;

namespace {

// The basic colours, 0xRRGGBB, eight to a row.
constexpr uint32_t kBasic[48] = {
    0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF,
    0xFF0000, 0xFFFF00, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF,
    0x804040, 0xFF8040, 0x00FF00, 0x008080, 0x004080, 0x8080FF, 0x800040, 0xFF0080,
    0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0, 0x800080, 0x8000FF,
    0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
    0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF,
};

constexpr int kSwatch = 24;
constexpr int kGap = 4;

// Swaps the red and blue bytes, as TColor holds red in the lowest: 0xFF8040 becomes 0x4080FF.
TColor FromRgb(uint32_t rgb) { return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)); }

// Returns 0 to 255, or -1 unless the whole text is such a number: empty text, "12x" and "300" all
// give -1.
int Channel(const AnsiString& text) {
  int value = -1;
  const std::string_view s = text.view();
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return -1;
  return value >= 0 && value <= 255 ? value : -1;
}

}  // namespace

// Writes color only when the dialog ends with OK; otherwise the caller's value is untouched and
// the result is false.
bool ShowColorDialogForm(uint32_t& color) {
  // The last column needs no gap after it: 8 * 28 - 4 = 220 wide, and likewise 6 * 28 - 4 = 164
  // high.
  const int gridWidth = 8 * (kSwatch + kGap) - kGap;
  const int gridHeight = 6 * (kSwatch + kGap) - kGap;
  const int right = kMargin + gridWidth + 2 * kMargin;
  auto form = NewDialogForm("Color", right + 140, gridHeight + 2 * kMargin + kButtonHeight + kMargin);
  uint32_t current = color & 0x00FFFFFFu;  // 0x00BBGGRR

  auto* preview = Place<TPanel>(form.get(), right, kMargin, 120, 40);
  preview->SetBevelOuter(bvLowered);
  TEdit* edits[3];
  const char* names[3] = {"&Red:", "&Green:", "&Blue:"};
  for (int i = 0; i < 3; ++i) {
    TLabel* label = AddLabel(form.get(), names[i], right, kMargin + 52 + i * 28 + 4);
    edits[i] = Place<TEdit>(form.get(), right + 56, kMargin + 52 + i * 28, 64, 21);
    label->SetFocusControl(edits[i]);
    edits[i]->SetMaxLength(3);
  }
  // Set while show() fills the edits, so that their OnChange handlers ignore text the user did not
  // type.
  bool showing = false;
  auto show = [&] {
    showing = true;
    preview->SetColor(TColor(current));
    // Edit i shows byte i of the colour: 0x4080FF gives 255, 128 and 64.
    for (int i = 0; i < 3; ++i) edits[i]->SetText(std::to_string((current >> (8 * i)) & 0xFF).c_str());
    showing = false;
  };
  for (int i = 0; i < 3; ++i) {
    // The index is copied because each handler outlives its loop step; the rest is captured by
    // reference, so all handlers work on the same current colour.
    edits[i]->OnChange = [&, i](TObject*) {
      if (showing) return;
      const int value = Channel(edits[i]->Text());
      // Empty or unfinished text leaves the last valid colour standing, and OK returns that one.
      if (value < 0) return;
      // Replaces one byte only: typing 32 for green turns 0x4080FF into 0x4020FF.
      current = (current & ~(0xFFu << (8 * i))) | (uint32_t(value) << (8 * i));
      // Only the preview is updated; calling show() here would rewrite the text under the user's
      // caret, turning "05" into "5".
      preview->SetColor(TColor(current));
    };
  }
  for (int i = 0; i < 48; ++i) {
    // Swatch 10 falls in column 2 of row 1, 56 pixels right of and 28 below the first.
    auto* swatch = Place<TPanel>(form.get(), kMargin + (i % 8) * (kSwatch + kGap), kMargin + (i / 8) * (kSwatch + kGap),
                                 kSwatch, kSwatch);
    swatch->SetBevelOuter(bvLowered);
    swatch->SetColor(FromRgb(kBasic[i]));
    swatch->OnClick = [&, i](TObject*) {
      current = uint32_t(FromRgb(kBasic[i]));
      show();
    };
  }
  const int buttonsTop = kMargin + gridHeight + kMargin;
  TButton* ok = AddButton(form.get(), "OK", mrOk, right, buttonsTop);
  ok->SetDefault(true);
  TButton* cancel = AddButton(form.get(), "Cancel", mrCancel, right + kButtonWidth + kMargin, buttonsTop);
  cancel->SetCancel(true);
  // Replaces the width given at creation: Cancel ends at right + 2 * kButtonWidth + kMargin, and
  // one more margin follows it.
  form->SetClientWidth(right + 2 * kButtonWidth + 2 * kMargin);
  show();
  form->SetActiveControl(ok);
  if (form->ShowModal() != mrOk) return false;
  color = current;
  return true;
}
