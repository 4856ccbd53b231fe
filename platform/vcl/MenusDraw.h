// The drawing the menu windows and the menu bar share: their font, labels
// with hotkey underlines, the engraved look of disabled items, check marks.
// Inside the menus only.
#pragma once

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Gdi.h"

namespace menudraw {

constexpr int kItemHeight = 19;
constexpr int kLineHeight = 9;
constexpr int kCheckWidth = 18;
constexpr int kArrowWidth = 16;
constexpr int kBarItemPad = 7;

void Fill(HDC dc, const RECT& r, TColor color);
void HLine(HDC dc, int x1, int x2, int y, TColor color);

// The menus' font, selected into dc for the scope.
class MenuFont {
public:
  explicit MenuFont(HDC dc);
  ~MenuFont();
  MenuFont(const MenuFont&) = delete;
  MenuFont& operator=(const MenuFont&) = delete;

private:
  HDC dc_;
  HGDIOBJ old_;
};

int TextWidthOf(HDC dc, const AnsiString& text, UINT flags = 0);
void DrawLabel(HDC dc, const AnsiString& text, RECT r, UINT flags, TColor color, bool disabled);
void DrawCheckMark(HDC dc, const RECT& box, bool radio, TColor color);
void DrawSubArrow(HDC dc, const RECT& r, TColor color);

// An item the keyboard and the pointer may highlight and choose.
bool Selectable(const TMenuItem* item);
bool ShownItem(const TMenuItem* item);

// The letter that reaches an item from the keyboard: its underlined letter,
// or for a caption without one, its first letter (upper-case ASCII; 0 for none).
char AccessKey(const AnsiString& caption);
// The caption as drawn: with the keyboard's cues on, an item reached by its
// first letter has that letter underlined too.
AnsiString ShownCaption(const AnsiString& caption, bool cues);
// The next item after `after` (round the list) that usable accepts and whose
// access key is key; underlined letters come before first letters. -1 for
// none; *unique: whether no other item has that key.
int ItemWithAccessKey(const TMenuItem* parent, char key, int after, bool (*usable)(const TMenuItem*), bool* unique);

}  // namespace menudraw
