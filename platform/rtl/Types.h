// Plain graphics value types shared by every layer: colours and rectangles.
#pragma once

#include <cstdint>

// 0x00BBGGRR: red in the low byte. Values with the top bit set name a system
// colour (its index in the low byte); clNone and clDefault are markers.
using TColor = int32_t;

// The top byte stays 0, so a mixed colour is never taken for a system colour or a marker.
// MakeColor(0x80, 0, 0) gives 0x000080, which is clMaroon.
constexpr TColor MakeColor(uint8_t r, uint8_t g, uint8_t b) { return TColor(r | (g << 8) | (b << 16)); }
// The channel readers only cut out bits. For a system colour this one returns the index, and for
// clNone it returns 0xFF, so such values must be told apart first.
constexpr uint8_t ColorRed(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t ColorGreen(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t ColorBlue(TColor c) { return uint8_t((c >> 16) & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// An alias with the same value, so a switch cannot have separate cases for both names.
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// The top bytes of the two markers, 0x1F and 0x20, keep them out of both the plain RGB range and
// the range IsSystemColor accepts.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The cast goes through unsigned because 0x80000000 does not fit a positive int32_t; the value is
// negative, so system colours must not be detected by size.
constexpr TColor clSystemColor = TColor(0x80000000u);
// The whole top byte must be 0x80, not just the top bit: -1 (0xFFFFFFFF) is not a system colour.
constexpr bool IsSystemColor(TColor c) { return (uint32_t(c) & 0xFF000000u) == 0x80000000u; }
// Meaningful only after IsSystemColor has said yes; clBtnFace gives 15, while a plain colour would
// give its red channel.
constexpr int SystemColorIndex(TColor c) { return int(c & 0xFF); }

// The indexes run from 0 to 24 without a gap, and each is readable through SystemColorIndex.
// clWindow, for instance, is 0x80000005.
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int32_t ax, int32_t ay) : x(ax), y(ay) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  constexpr TSize() = default;
  constexpr TSize(int32_t w, int32_t h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Right and Bottom lie just outside the rectangle, as in GDI.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : Left(l), Top(t), Right(r), Bottom(b) {}
  // bottomRight is the exclusive corner: the point itself is not inside the rectangle.
  constexpr TRect(TPoint topLeft, TPoint bottomRight)
      : Left(topLeft.x), Top(topLeft.y), Right(bottomRight.x), Bottom(bottomRight.y) {}
  // Needs no +1, since Right is exclusive: Left 10 and Right 30 give 20 columns, 10 to 29. The
  // result is negative when the edges are swapped.
  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  // Swapped edges count as empty too, not only zero width or height.
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Half-open on both axes, so a point on the edge shared by two adjacent rectangles belongs to
  // just one of them, and an empty rectangle contains no point.
  constexpr bool Contains(TPoint p) const { return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  // Compares the four edges, so two empty rectangles at different places are unequal.
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// Takes edges, not a width and height, and does not reorder them.
constexpr TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
constexpr TPoint Point(int32_t x, int32_t y) { return {x, y}; }
