#include "platform/vcl/MenusDraw.h"

namespace menudraw {

void Fill(HDC dc, const RECT& r, TColor color) {
  HBRUSH b = CreateSolidBrush(ColorToRGB(color));
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void HLine(HDC dc, int x1, int x2, int y, TColor color) {
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y, nullptr);
  LineTo(dc, x2, y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

MenuFont::MenuFont(HDC dc) : dc_(dc), old_(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT))) {}
MenuFont::~MenuFont() { SelectObject(dc_, old_); }

int TextWidthOf(HDC dc, const AnsiString& text, UINT flags) {
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | flags);
  return r.right - r.left;
}

void DrawLabel(HDC dc, const AnsiString& text, RECT r, UINT flags, TColor color, bool disabled) {
  SetBkMode(dc, TRANSPARENT);
  if (disabled) {
    // The classic engraved look: a white copy one pixel down-right under the grey text.
    RECT shadow = r;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, text.c_str(), -1, &shadow, flags | DT_SINGLELINE | DT_VCENTER);
    color = clGrayText;
  }
  SetTextColor(dc, ColorToRGB(color));
  DrawTextA(dc, text.c_str(), -1, &r, flags | DT_SINGLELINE | DT_VCENTER);
}

void DrawCheckMark(HDC dc, const RECT& box, bool radio, TColor color) {
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (radio) {
    HBRUSH b = CreateSolidBrush(ColorToRGB(color));
    HGDIOBJ oldBrush = SelectObject(dc, b);
    Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
    SelectObject(dc, oldBrush);
    DeleteObject(b);
  } else {
    for (int i = 0; i < 3; ++i) {
      MoveToEx(dc, cx - 3, cy - 1 + i, nullptr);
      LineTo(dc, cx - 1, cy + 1 + i);
      LineTo(dc, cx + 4, cy - 4 + i);
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawSubArrow(HDC dc, const RECT& r, TColor color) {
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ old = SelectObject(dc, pen);
  const int x = r.right - 10;
  const int cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    MoveToEx(dc, x + i, cy - 3 + i, nullptr);
    LineTo(dc, x + i, cy + 4 - i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

bool Selectable(const TMenuItem* item) { return item->Visible() && item->Enabled() && !item->IsLine(); }

}  // namespace menudraw
