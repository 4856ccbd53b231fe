/*
 * Draws the pieces that menu windows and the menu bar are made of, and works out which letter
 * reaches an item. The drawing functions work on the caller's device context and put back the
 * pens, brushes and fonts they select, though DrawLabel leaves its text colour and background mode
 * set. AccessKey is the base of the keyboard part: ShownCaption underlines the letter it finds,
 * and ItemWithAccessKey searches a list by it.
 */
#include "platform/vcl/MenusDraw.h"

#include <cctype>

namespace menudraw {

void Fill(HDC dc, const RECT& r, TColor color) {
  HBRUSH b = CreateSolidBrush(ColorToRGB(color));
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// LineTo leaves out its end point, so x2 is exclusive. The old pen goes back before the delete,
// because a pen must not be deleted while it is selected.
void HLine(HDC dc, int x1, int x2, int y, TColor color) {
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y, nullptr);
  LineTo(dc, x2, y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The font is a stock object and is never deleted. The scope has to end before dc is released,
// since the destructor still selects into it.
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
    // Three copies of the tick, each one pixel lower, make the stroke three pixels thick.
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
  // Each column is two pixels shorter than the one before: 7, 5, 3 and 1, which makes a triangle
  // pointing right.
  for (int i = 0; i < 4; ++i) {
    MoveToEx(dc, x + i, cy - 3 + i, nullptr);
    LineTo(dc, x + i, cy + 4 - i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

bool Selectable(const TMenuItem* item) { return item->Visible() && item->Enabled() && !item->IsLine(); }

bool ShownItem(const TMenuItem* item) { return item->Visible(); }

char AccessKey(const AnsiString& caption) {
  if (const char key = GetHotkey(caption)) return key;
  const std::string_view s = caption.view();
  if (s.empty() || !std::isalnum(static_cast<unsigned char>(s[0]))) return 0;
  return char(std::toupper(static_cast<unsigned char>(s[0])));
}

AnsiString ShownCaption(const AnsiString& caption, bool cues) {
  if (!cues || GetHotkey(caption) || !AccessKey(caption)) return caption;
  return "&" + caption;
}

int ItemWithAccessKey(const TMenuItem* parent, char key, int after, bool (*usable)(const TMenuItem*), bool* unique) {
  *unique = false;
  const int n = parent->Count();
  if (!key || n == 0) return -1;
  for (const bool underlined : {true, false}) {
    int found = -1, count = 0;
    for (int step = 1; step <= n; ++step) {
      // Starts just after the given item and reaches that item last. With four items, after = 3
      // gives 0 first, and so does after = -1.
      const int i = ((after < 0 ? -1 : after) + step + n) % n;
      const TMenuItem* item = parent->Items(i);
      if (!usable(item) || bool(GetHotkey(item->Caption())) != underlined || AccessKey(item->Caption()) != key)
        continue;
      if (found < 0) found = i;
      // Counting goes on past the first match to settle *unique, which covers this pass alone:
      // first-letter matches do not count against an underlined one.
      ++count;
    }
    if (found >= 0) {
      *unique = count == 1;
      return found;
    }
  }
  return -1;
}

}  // namespace menudraw
