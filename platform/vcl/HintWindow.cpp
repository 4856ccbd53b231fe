/*
 * Implements a borderless pop-up that measures, shows and paints one hint text. A caller gets the
 * size from CalcHintRect, moves that rectangle to its place on the screen and passes it to
 * ActivateHint, which stores the text as the caption and paints at once. Measuring and painting
 * share the margins and the text format, so they must change together or lines will wrap
 * differently from the measured size.
 */
#include "platform/vcl/HintWindow.h"

#include "platform/vcl/StdPaint.h"
#include "platform/win32/TextDraw.h"
#include "platform/win32/Window.h"

namespace {

// Text sits inside a one-pixel frame with one more pixel of margin.
constexpr int kMarginX = 3;
constexpr int kMarginY = 1;
// DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
constexpr UINT kHintFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

}  // namespace

VCL_DEFINE_CLASS_NO_PROPERTIES(THintWindow)

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner), brush_(std::make_unique<TBrush>()) {
  SetVisible(false);
  brush_->SetColor(clInfoBk);
  // Attached after the first colour is set, so only later changes repaint.
  brush_->OnChange = [this](TObject*) { Invalidate(); };
  Font()->SetColor(clInfoText);
}

THintWindow::~THintWindow() = default;

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Replaces the inherited style outright, child style included; with no parent window the hint
  // can reach beyond the form.
  params.Style = WS_POPUP | WS_CLIPSIBLINGS;
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = 0;
}

void THintWindow::CreateWnd() {
  TCustomControl::CreateWnd();
  // Done here so that a handle made again after ReleaseHandle is marked too.
  SetWindowKind(Handle(), WindowKind::Hint);
}

TRect THintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void*) {
  const TSize text = TFontMeasure(Font()).TextSize(hint.view(), kHintFormat, maxWidth);
  // A text of 40 by 13 gives 46 by 17. Paint takes 3 off each side, which leaves the measured
  // width of 40.
  return TRect(0, 0, text.cx + 2 * kMarginX, text.cy + 2 * kMarginY + 2);
}

void THintWindow::ActivateHint(const TRect& rect, const AnsiString& hint) {
  SetCaption(hint);
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  HandleNeeded();
  // Changes the stacking order alone; SWP_NOACTIVATE leaves the active window as it is.
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetVisible(true);
  Invalidate();
  Update();
}

void THintWindow::ReleaseHandle() {
  SetVisible(false);
  DestroyHandle();
}

// Paint fills the whole client area, so erasing first would only add flicker.
void THintWindow::EraseBackground(HDC) {}

void THintWindow::Paint() {
  TCanvas* canvas = Canvas();
  const TRect all = ClientRect();
  PaintSolid(canvas, all, brush_->Color());
  // FrameRect draws with the canvas brush, not the pen.
  canvas->Brush()->SetColor(clWindowFrame);
  canvas->FrameRect(all);
  canvas->Font()->Assign(Font());
  TRect text(all.Left + kMarginX, all.Top + kMarginY + 1, all.Right - kMarginX, all.Bottom - kMarginY);
  PaintControlText(canvas, Caption(), text, kHintFormat, true);
}
