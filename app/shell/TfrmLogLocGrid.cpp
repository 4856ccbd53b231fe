// The list editor's grid: composing each row on the cell picture, the kind
// icons, selection with the double press, and reordering rows by dragging.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/controls/Vstringgrid.h"
#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/services/GetSelectedColor2.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"
#include "platform/win32/Input.h"

namespace {

constexpr TColor kCurrentRow = TColor(0xF3DFBE);
constexpr TColor kOddRow = TColor(0xFEFEFE);
constexpr TColor kEvenRow = TColor(0xF3F7F8);
constexpr TColor kIconBack = TColor(0xFF00FF);
// A press this far from where it went down is a drag, not a click.
constexpr int kDragDistance = 5;

bool Moved(int x0, int y0, int x, int y) {
  return std::abs(x - x0) >= kDragDistance || std::abs(y - y0) >= kDragDistance;
}

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

// A path that fits the width: leading folders give way to "...", the root
// (a drive or the leading delimiter) and the file name stay.
AnsiString ShortenPath(TCanvas* canvas, const AnsiString& path, int width) {
  if (canvas->TextWidth(path) <= width) return path;
  const std::string s = path.str();
  std::vector<std::string> parts;
  std::string piece;
  for (char c : s) {
    if (IsDelimiter(c)) {
      parts.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  parts.push_back(piece);
  if (parts.size() < 3) return path;
  const char delimiter = s.find('\\') != std::string::npos && s.find('/') == std::string::npos ? '\\' : '/';
  const std::string root = parts.front() + delimiter;
  AnsiString shortest;
  for (size_t drop = 1; drop + 1 < parts.size(); ++drop) {
    std::string candidate = root + "...";
    for (size_t i = drop + 1; i < parts.size(); ++i) candidate += delimiter + parts[i];
    shortest = AnsiString(candidate);
    if (canvas->TextWidth(shortest) <= width) return shortest;
  }
  return shortest;
}

// A 32 x 32 picture drawn on the colour that stays transparent.
TImage* NewIcon(TComponent* owner, TWinControl* parent, const char* name) {
  auto* image = new TImage(owner);
  image->SetName(name);
  image->SetBounds(0, 0, 32, 32);
  image->SetTransparent(true);
  image->SetVisible(false);
  image->SetParent(parent);
  TBitmap* bitmap = image->Picture()->Bitmap();
  bitmap->SetSize(32, 32);
  bitmap->SetTransparentMode(tmFixed);
  bitmap->SetTransparentColor(kIconBack);
  bitmap->SetTransparent(true);
  TCanvas* c = bitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(kIconBack);
  c->FillRect(TRect(0, 0, 32, 32));
  c->Pen()->SetColor(TColor(0x404040));
  return image;
}

void PaintDisk(TCanvas* c) {
  c->Brush()->SetColor(TColor(0xC8C8C8));
  c->Rectangle(1, 6, 24, 21);
  c->Brush()->SetColor(TColor(0x909090));
  c->Rectangle(3, 8, 22, 12);
  c->Brush()->SetColor(TColor(0x00C000));
  c->Rectangle(18, 15, 22, 18);
}

void PaintGlobe(TCanvas* c, TColor sea) {
  c->Brush()->SetColor(sea);
  c->Ellipse(4, 2, 28, 26);
  c->Pen()->SetColor(clWhite);
  c->MoveTo(5, 14);
  c->LineTo(27, 14);
  c->Brush()->SetStyle(bsClear);
  c->Ellipse(11, 2, 21, 26);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetColor(TColor(0x404040));
}

void PaintFtp(TCanvas* c) {
  PaintGlobe(c, TColor(0xB07830));
  c->Brush()->SetColor(TColor(0x20A0F0));
  c->Polygon({TPoint(22, 14), TPoint(30, 22), TPoint(25, 22), TPoint(25, 29), TPoint(19, 29), TPoint(19, 22),
              TPoint(14, 22)});
}

void PaintMail(TCanvas* c) {
  c->Brush()->SetColor(TColor(0xF8F8F8));
  c->Rectangle(1, 6, 25, 22);
  c->MoveTo(1, 6);
  c->LineTo(13, 15);
  c->LineTo(25, 5);
}

void PaintDown(TCanvas* c) {
  c->Brush()->SetColor(TColor(0x404040));
  c->Polygon({TPoint(8, 10), TPoint(24, 10), TPoint(16, 20)});
}

// The dotted focus frame just inside the current row's coloured one, as far
// as it lies in this cell of the row (a w x h cell at cellAt in the grid):
// along the top and bottom inside the cell's frame, down the sides only in
// the row's first and last cells. Every other pixel is inverted, counted by
// the grid's own coordinates, so the dots keep their step from cell to cell.
void DrawRowFocusPart(TCanvas* c, int w, int h, TPoint cellAt, bool firstCol, bool lastCol) {
  const int left = 1, right = w - 2;
  const int top = 1, bottom = h - 2;
  if (right < left || bottom < top) return;
  auto dot = [&](int x, int y) {
    if (((x + cellAt.x + y + cellAt.y) & 1) == 0) c->SetPixels(x, y, TColor(ColorToRGB(c->Pixels(x, y)) ^ 0xFFFFFF));
  };
  for (int x = left; x <= right; ++x) {
    dot(x, top);
    if (bottom > top) dot(x, bottom);
  }
  for (int y = top + 1; y < bottom; ++y) {
    if (firstCol) dot(left, y);
    if (lastCol && right > left) dot(right, y);
  }
}

// Keeps a canvas's own pen and brush while it borrows others.
class CanvasToolsKeeper {
public:
  explicit CanvasToolsKeeper(TCanvas* canvas) : canvas_(canvas) {
    pen_.Assign(canvas->Pen());
    brush_.Assign(canvas->Brush());
  }
  ~CanvasToolsKeeper() {
    canvas_->SetPen(&pen_);
    canvas_->SetBrush(&brush_);
  }
  CanvasToolsKeeper(const CanvasToolsKeeper&) = delete;
  CanvasToolsKeeper& operator=(const CanvasToolsKeeper&) = delete;

private:
  TCanvas* canvas_;
  TPen pen_;
  TBrush brush_;
};

}  // namespace

void TfrmLogLoc::BuildKindIcons() {
  imgDisk = NewIcon(this, pnlProp, "imgDisk");
  PaintDisk(imgDisk->Picture()->Bitmap()->Canvas());
  imgFtp = NewIcon(this, pnlProp, "imgFtp");
  PaintFtp(imgFtp->Picture()->Bitmap()->Canvas());
  imgHttp = NewIcon(this, pnlProp, "imgHttp");
  PaintGlobe(imgHttp->Picture()->Bitmap()->Canvas(), TColor(0x2E8B57));
  imgMail = NewIcon(this, pnlProp, "imgMail");
  PaintMail(imgMail->Picture()->Bitmap()->Canvas());
  imgDn = NewIcon(this, pnlProp, "imgDn");
  PaintDown(imgDn->Picture()->Bitmap()->Canvas());
}

TImage* TfrmLogLoc::KindIcon(const AnsiString& kind) const {
  if (kind == "Disk") return imgDisk;
  if (kind == "FTP") return imgFtp;
  if (kind == "HTTP") return imgHttp;
  if (kind == "Mail") return imgMail;
  return nullptr;
}

// ---- drawing -----------------------------------------------------------------

void TfrmLogLoc::SizeCellPicture() {
  // Made on the first drawing: a command-line run never draws the hidden
  // grid, and a picture of the grid's size is a megabyte.
  if (cellPicture_ && cellPicture_->Width() > 0) SetBitmapSize(cellPicture_.get(), sg1->Width(), sg1->Height());
}

void TfrmLogLoc::sg1Resize(TObject*) {
  SizeCellPicture();
  FitColumns();
}

void TfrmLogLoc::FitColumns() {
  // The grid fits its text column to its whole width; within the client area
  // (inside the border and the scroll bar) the icon column stays in view.
  const int rest = sg1->ClientWidth() - sg1->ColWidths(0);
  if (rest > 0 && sg1->ColWidths(1) > rest) sg1->SetColWidths(1, rest);
  sg1->SetLeftCol(0);
}

void TfrmLogLoc::sg1DrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
  if (!cellPicture_) return;
  const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  if (w <= 0 || h <= 0) return;
  if (cellPicture_->Width() == 0) SetBitmapSize(cellPicture_.get(), sg1->Width(), sg1->Height());
  if (cellPicture_->Width() < w || cellPicture_->Height() < h)
    SetBitmapSize(cellPicture_.get(), std::max(w, cellPicture_->Width()), std::max(h, cellPicture_->Height()));
  TCanvas* pc = cellPicture_->Canvas();
  TCanvas* gc = sg1->Canvas();
  CanvasToolsKeeper keep(pc);
  pc->SetBrush(gc->Brush());
  pc->SetPen(gc->Pen());
  pc->SetFont(sg1->Font());
  pc->Font()->SetColor(clBlack);
  const TRect local(0, 0, w, h);

  const bool current = row == sg1->Row();
  const TColor back = current ? kCurrentRow : (row % 2 ? kOddRow : kEvenRow);
  pc->Brush()->SetStyle(bsSolid);
  pc->Brush()->SetColor(back);
  pc->FillRect(local);
  const TColor frame = TColor(GetSelectedColor2(unsigned(kCurrentRow), 16, 16, 16));
  if (current) {
    pc->Brush()->SetColor(frame);
    pc->FrameRect(local);
  }

  vOneLogSource* item = row >= 0 && row < int(rowItems_.size()) ? rowItems_[size_t(row)] : nullptr;
  if (item) {
    const AnsiString kind = item->GetTypeName();
    const int available = sg1->ColWidths(col) - 5;
    const AnsiString title = item->GetDescription(false, pc, available);
    const AnsiString detail = item->GetDescription(true, pc, available);
    pc->Brush()->SetStyle(bsClear);
    if (col == 0) {
      if (TImage* icon = KindIcon(kind)) {
        const int shift = (kind == "Disk" || kind == "Mail") ? 4 : 0;
        pc->Draw(w / 2 - 16 + shift, 1 + shift, icon->Picture()->Graphic());
      }
      pc->Font()->SetStyle(TFontStyles{fsUnderline});
      pc->TextOut(w / 2 - pc->TextWidth(kind) / 2, h - pc->TextHeight(kind) - 2, kind);
    } else if (col == 1) {
      const AnsiString shortDetail = ShortenPath(pc, detail, w);
      pc->TextOut(w / 2 - pc->TextWidth(shortDetail) / 2, h - 20, shortDetail);
      pc->Pen()->SetStyle(psSolid);
      pc->Pen()->SetWidth(1);
      pc->Pen()->SetColor(frame);
      pc->MoveTo(16, h / 2 - 1);
      pc->LineTo(w - 16, h / 2 - 1);
      pc->Pen()->SetColor(kCurrentRow);
      pc->MoveTo(16, h / 2);
      pc->LineTo(w - 16, h / 2);
      pc->Font()->SetStyle(TFontStyles{fsBold});
      pc->TextOut(w / 2 - pc->TextWidth(title) / 2, 8, title);
    }
    pc->Font()->SetStyle(TFontStyles{});
  }
  // The grid takes a Tab stop: while it has the focus, its row shows it.
  if (current && sg1->Focused())
    DrawRowFocusPart(pc, w, h, TPoint(rect.Left, rect.Top), col == 0, col == sg1->ColCount() - 1);

  if (sg1->InsertionLinePos() >= 0) {
    const int where = sg1->CheckNeedInsertionLine(row);
    if (where == 1 || where == 2) {
      const int y = where == 1 ? 0 : h - 1;
      pc->Pen()->SetStyle(psSolid);
      pc->Pen()->SetWidth(1);
      pc->Pen()->SetColor(clBlack);
      pc->MoveTo(0, y);
      pc->LineTo(w, y);
    }
  }
  gc->CopyRect(rect, pc, local);
}

// ---- mouse -------------------------------------------------------------------

bool TfrmLogLoc::IsMouseInGrid() {
  POINT screen{};
  GetCursorPos(&screen);
  const TPoint p = sg1->ScreenToClient(TPoint(screen.x, screen.y));
  return p.x >= 0 && p.x <= sg1->Width() && p.y >= 0 && p.y <= sg1->Height();
}

void TfrmLogLoc::RemoveInsertionLine() {
  if (sg1->InsertionLinePos() != -2) sg1->SetInsertionLinePos(-2);
}

void TfrmLogLoc::sg1MiscChanged(TVStringGrid*, uint8_t& item) {
  if (item == 0) ShowSelectedItem();
}

void TfrmLogLoc::sg1MouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != mbLeft) return;
  int col = -1, row = -1;
  sg1->MouseToCell(x, y, col, row);
  pressRow_ = row;
  pressX_ = x;
  pressY_ = y;
  const double t = clock ? clock() : 0;
  if (lastPressTime_ == 0) {
    lastPressTime_ = t;
    lastPressRow_ = pressRow_;
    return;
  }
  const double seconds = (t - lastPressTime_) * 86400.0;
  if (seconds > 0.1 && seconds < 0.6 && lastPressRow_ == pressRow_) {
    sbMoreInfoClick(this);
    lastPressTime_ = 0;
  } else {
    lastPressTime_ = t;
    lastPressRow_ = pressRow_;
  }
}

void TfrmLogLoc::sg1MouseMove(TObject*, TShiftState shift, int x, int y) {
  int col = -1, row = -1;
  sg1->MouseToCell(x, y, col, row);
  if (col == 0 || !IsMouseInGrid() || !shift.Contains(ssLeft)) return;
  if (Moved(pressX_, pressY_, x, y)) sg1->SetInsertionLine(x, y);
}

void TfrmLogLoc::sg1MouseUp(TObject*, TMouseButton button, TShiftState, int x, int y) {
  // The press point is kept for the left button only.
  if (button != mbLeft) {
    RemoveInsertionLine();
    return;
  }
  if (Moved(pressX_, pressY_, x, y)) {
    const int line = sg1->InsertionLinePos();
    if (line >= 0 && collection) {
      collection->items.MoveItem(pressRow_, line);
      RebuildRows();
      sg1->Invalidate();
      listModified = true;
    }
  } else {
    int col = -1, row = -1;
    sg1->MouseToCell(x, y, col, row);
    if (col == 0 && row >= 0 && row < sg1->RowCount()) {
      vOneLogSource* item = GetSelectedItem();
      if (item && item->GetTypeName() == "Disk")
        sbBrowseClick(this);
      else
        sbMoreInfoClick(this);
    }
  }
  RemoveInsertionLine();
}

void TfrmLogLoc::sg1MouseLeave(TObject*, TShiftState, int, int) { RemoveInsertionLine(); }
