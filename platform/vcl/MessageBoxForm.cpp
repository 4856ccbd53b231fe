// The message box: the text, then a row of the buttons the flags ask for.
// Return takes the default button (the first, or the one MB_DEFBUTTONn
// names); Escape and the close button give the safe answer.
#include <algorithm>
#include <vector>

#include "platform/vcl/InteractiveUiService.h"
#include "platform/vcl/StdPaint.h"
#include "platform/vcl/UiDialogParts.h"
#include "platform/win32/TextDraw.h"

using namespace uidialogs;

namespace {

struct ButtonSpec {
  const char* caption;
  int answer;
};

std::vector<ButtonSpec> ButtonsFor(uint32_t flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO:
      return {{"&Yes", IDYES}, {"&No", IDNO}};
    case MB_RETRYCANCEL:
      return {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default:
      return {{"OK", IDOK}};
  }
}

constexpr int kTextWidthLimit = 440;

}  // namespace

int ShowMessageBoxForm(const AnsiString& text, const AnsiString& caption, uint32_t flags) {
  const std::vector<ButtonSpec> specs = ButtonsFor(flags);
  const int safe = SafeMessageBoxAnswer(flags);
  const int buttonsWidth = int(specs.size()) * (kButtonWidth + kMargin) - kMargin;

  auto form = NewDialogForm(caption, 200, 100);
  const TSize textSize = [&] {
    const TFontMeasure measure(form->Font());
    return measure.TextSize(text.view(), DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS, kTextWidthLimit);
  }();
  const int textWidth = std::min(std::max<int>(textSize.cx, 1), kTextWidthLimit);
  const int clientWidth = std::max(textWidth, buttonsWidth) + 4 * kMargin;
  const int textTop = 2 * kMargin;
  const int buttonsTop = textTop + textSize.cy + 2 * kMargin;
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(buttonsTop + kButtonHeight + kMargin + 4);

  // Sized here, from the measure above: the text keeps the lines it was measured with.
  auto* label = Place<TLabel>(form.get(), 2 * kMargin, textTop, textWidth, textSize.cy);
  label->SetAutoSize(false);
  label->SetShowAccelChar(false);
  label->SetWordWrap(true);
  label->SetBounds(2 * kMargin, textTop, textWidth, textSize.cy);
  label->SetCaption(text);

  const size_t defaultIndex = std::min<size_t>(((flags >> 8) & 0x3), specs.size() - 1);
  int left = (clientWidth - buttonsWidth) / 2;
  TButton* first = nullptr;
  for (size_t i = 0; i < specs.size(); ++i) {
    TButton* button = AddButton(form.get(), specs[i].caption, specs[i].answer, left, buttonsTop);
    button->SetDefault(i == defaultIndex);
    button->SetCancel(specs[i].answer == safe);
    if (i == defaultIndex) first = button;
    left += kButtonWidth + kMargin;
  }
  if (first) form->SetActiveControl(first);
  const int answer = form->ShowModal();
  // Closed without a button (the close box, Escape with no cancel button).
  return IsMessageBoxAnswer(flags, answer) ? answer : safe;
}
