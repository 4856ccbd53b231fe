// Drawing helpers the chart's painters share: text, rotated text, boxes,
// polygons and the 3-D faces of a box. All solid GDI drawing, so a picture
// of the chart keeps a small exact palette.
#pragma once

#include <vector>

#include "platform/vcl/Graphics.h"

namespace chartdraw {

void UseFont(TCanvas* c, TFont* font);
TSize TextSize(TCanvas* c, const AnsiString& text);
// Text with a transparent background at (x, y), its top-left.
void Text(TCanvas* c, int x, int y, const AnsiString& text);
// Text turned 90 degrees (reading upwards) whose turned box has its
// top-left at (x, y); nothing outside clip is touched.
void TextUp(TCanvas* c, int x, int y, const AnsiString& text, const TRect& clip);
// text cut with ".." so that it is at most width pixels wide.
AnsiString FitText(TCanvas* c, const AnsiString& text, int width);
void Box(TCanvas* c, const TRect& r, TColor fill, TColor frame);
void Poly(TCanvas* c, const std::vector<TPoint>& pts, TColor fill, TColor frame);
void Line(TCanvas* c, int x1, int y1, int x2, int y2, TColor color, int width = 1, int style = 0);
// A box with depth d (drawn up and to the right): front, top and side faces.
void Cube(TCanvas* c, const TRect& front, int d, TColor color, TColor frame, bool gradient);

}  // namespace chartdraw
