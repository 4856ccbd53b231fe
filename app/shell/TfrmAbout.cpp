/*
 * Builds the about box in code and answers its clicks. The constructor paints a background into a
 * bitmap, puts it in an image that fills the box, lays transparent labels and a button over it,
 * and connects the handlers last. A click on the address goes to ShellOpenDocument, and closing
 * the box passes through FormClose, which may close the main window as well.
 */
#include "app/shell/TfrmAbout.h"

#include <vector>

#include "app/shell/ShellStarter.h"
#include "app/shell/TfrmMain.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

TfrmAbout* frmAbout = nullptr;

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 190;

// Blends the three colour bytes one at a time, so none spills into the next. Step 0 gives a and
// step steps gives b; steps must not be 0. From 0xB0 (176) to 0xFF (255) at step 94 of 189 the
// byte is 176 + 79 * 94 / 189 = 215, rounded down.
TColor Mix(TColor a, TColor b, int step, int steps) {
  const auto channel = [&](int shift) {
    const int from = (a >> shift) & 0xFF;
    const int to = (b >> shift) & 0xFF;
    return (from + (to - from) * step / steps) << shift;
  };
  return TColor(channel(0) | channel(8) | channel(16));
}

// The picture behind the texts: a sky fading to white over a small bar chart
// and a trend line, what the program makes of a site's logs.
void DrawBackground(TBitmap& bmp) {
  bmp.SetSize(kWidth, kHeight);
  TCanvas* c = bmp.Canvas();
  const TColor top = TColor(0xF0D8B0);  // 0x00BBGGRR: a light blue
  const TColor bottom = TColor(0xFFFFFF);
  for (int y = 0; y < kHeight; ++y) {
    // Dividing by kHeight - 1 makes the last row exactly the bottom colour.
    c->Pen()->SetColor(Mix(top, bottom, y, kHeight - 1));
    c->MoveTo(0, y);
    c->LineTo(kWidth, y);
  }
  // The bars stand on y = 144, so the tallest, 88 high, reaches up to y = 56.
  const int base = kHeight - 46;
  const int heights[] = {34, 52, 44, 70, 62, 88};
  c->Pen()->SetColor(TColor(0x6B4A1F));
  for (int i = 0; i < 6; ++i) {
    const int left = 196 + i * 20;
    c->Brush()->SetColor(Mix(TColor(0xC89650), TColor(0x7A4F1E), i, 5));
    c->Rectangle(left, base - heights[i], left + 14, base);
  }
  c->Pen()->SetColor(TColor(0x3B7A23));
  c->Pen()->SetWidth(2);
  std::vector<TPoint> trend;
  // x = 203 is the middle of the first bar (196 plus half of 14). Points lie 12 above the even
  // bars and 6 above the odd ones: the first at y = 144 - 34 - 12 = 98, the second at 144 - 52 -
  // 12 + 6 = 86.
  for (int i = 0; i < 6; ++i) trend.emplace_back(203 + i * 20, base - heights[i] - 12 + (i % 2) * 6);
  c->Polyline(trend);
  // The pen keeps its width between calls, so it goes back to 1 before the base line is drawn.
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(TColor(0x6B4A1F));
  c->MoveTo(190, base);
  c->LineTo(kWidth - 8, base);
}

}  // namespace

TfrmAbout::TfrmAbout(TComponent* owner) : TForm(owner) {
  SetName("frmAbout");
  SetCaption("About...");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientWidth(kWidth);
  SetClientHeight(kHeight);

  // The image gets its parent before the labels do, so they are drawn over it.
  imgBack = new TImage(this);
  imgBack->SetName("imgBack");
  imgBack->SetParent(this);
  imgBack->SetAlign(alClient);
  TBitmap picture;
  DrawBackground(picture);
  imgBack->Picture()->SetBitmap(&picture);

  lbName = new TLabel(this);
  lbName->SetName("lbName");
  lbName->SetParent(this);
  lbName->SetBounds(20, 18, 170, 28);
  lbName->SetTransparent(true);
  // Bold first: the bold face of the usual size serves other windows too,
  // where a plain face of this size would be made only to be replaced.
  lbName->Font()->SetStyle(TFontStyles{fsBold});
  lbName->Font()->SetSize(16);
  lbName->SetCaption(kProgramName);
  lbVer = new TLabel(this);
  lbVer->SetName("lbVer");
  lbVer->SetParent(this);
  lbVer->SetBounds(22, 52, 160, 16);
  lbVer->SetTransparent(true);
  lbVer->SetCaption("Ver 1.4");
  lbSite = new TLabel(this);
  lbSite->SetName("lbSite");
  lbSite->SetParent(this);
  lbSite->SetBounds(22, 76, 170, 16);
  lbSite->SetTransparent(true);
  lbSite->Font()->SetColor(TColor(0x8B0000));
  lbSite->Font()->SetStyle(TFontStyles{fsUnderline});
  lbSite->SetCursor(crHandPoint);
  lbSite->SetCaption(kMakerWebAddress);
  sbOk = new TButton(this);
  sbOk->SetName("sbOk");
  sbOk->SetParent(this);
  sbOk->SetBounds(22, kHeight - 38, 75, 25);
  sbOk->SetCaption("Ok");
  // Escape closes the box as Ok does.
  sbOk->SetCancel(true);

  lbSite->OnClick = [this](TObject* sender) { lbSiteClick(sender); };
  sbOk->OnClick = [this](TObject* sender) { sbOkClick(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TfrmAbout::~TfrmAbout() {
  // The pointer is cleared only if it names this box; destroying another instance leaves it alone.
  if (frmAbout == this) frmAbout = nullptr;
}

void TfrmAbout::lbSiteClick(TObject*) { ShellOpenDocument("https://" + lbSite->Caption()); }

// Close raises OnClose, so this way out runs FormClose too.
void TfrmAbout::sbOkClick(TObject*) { Close(); }

void TfrmAbout::FormClose(TObject*, TCloseAction&) {
  if (frmMain && !frmMain->Visible()) frmMain->Close();
}
