// The series painters: bars (upright and lying), points, lines and pies.
#include <algorithm>
#include <cmath>

#include "platform/chart/ChartDrawPlot.h"
#include "platform/chart/ChartDrawUtil.h"

namespace chartdraw {

namespace {

constexpr double kPi = 3.14159265358979323846;

void DrawPointer(TCanvas* c, const TSeriesPointer& p, TPoint at, TColor seriesColor) {
  if (!p.Visible()) return;
  // These are half sizes of at least 1. GDI leaves out the right and bottom edge, hence the + 1
  // below: with hx = 4 the ellipse and the rectangle are 9 pixels wide, centred on at.x.
  int hx = std::max(1, p.HorizSize()), hy = std::max(1, p.VertSize());
  TColor fill = chartcolor::Resolve(p.Brush()->Color(), seriesColor);
  TColor frame = chartcolor::Resolve(p.Pen()->Color(), clBlack);
  c->Pen()->SetColor(frame);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fill);
  switch (p.Style()) {
    case psCircle: c->Ellipse(at.x - hx, at.y - hy, at.x + hx + 1, at.y + hy + 1); break;
    case psTriangle: Poly(c, {{at.x - hx, at.y + hy}, {at.x, at.y - hy}, {at.x + hx, at.y + hy}}, fill, frame); break;
    case psDownTriangle: Poly(c, {{at.x - hx, at.y - hy}, {at.x, at.y + hy}, {at.x + hx, at.y - hy}}, fill, frame); break;
    case psDiamond: Poly(c, {{at.x - hx, at.y}, {at.x, at.y - hy}, {at.x + hx, at.y}, {at.x, at.y + hy}}, fill, frame); break;
    case psCross: case psStar:
      Line(c, at.x - hx, at.y, at.x + hx + 1, at.y, frame);
      Line(c, at.x, at.y - hy, at.x, at.y + hy + 1, frame);
      if (p.Style() == psCross) break;
      [[fallthrough]];
    case psDiagCross:
      Line(c, at.x - hx, at.y - hy, at.x + hx + 1, at.y + hy + 1, frame);
      Line(c, at.x + hx, at.y - hy, at.x - hx - 1, at.y + hy + 1, frame);
      break;
    case psRectangle: default: c->Rectangle(at.x - hx, at.y - hy, at.x + hx + 1, at.y + hy + 1); break;
  }
}

void DrawBars(Plot& plot, TBarSeries& s, int slot, int slots) {
  TCanvas* c = plot.canvas;
  bool lying = s.HorizontalValues();
  // One position step in pixels along the category axis.
  int unit = std::abs(plot.Pos(plot.category, plot.category.min + 1, !lying) -
                      plot.Pos(plot.category, plot.category.min, !lying));
  // A bar group takes BarWidthPercent of one position step and is centred on its position. With
  // unit = 60, 70 percent and two side-by-side series, total is 42 and each 21, so slot 0 starts
  // at -21 and slot 1 at 0. Other MultiBar modes give each series the full width at the same
  // place. The lower limits keep a crowded axis from shrinking bars to nothing.
  int total = std::max(1, unit * s.BarWidthPercent() / 100);
  int each = s.MultiBar() == mbSide ? std::max(1, total / std::max(1, slots)) : total;
  int shift = s.MultiBar() == mbSide ? -total / 2 + slot * each : -total / 2;
  TColor frame = chartcolor::Resolve(s.Pen()->Color(), clBlack);
  bool gradient = s.BarStyle() == bsRectGradient;
  for (int i = 0; i < s.Count(); ++i) {
    double pos = lying ? s.YValue(i) : s.XValue(i);
    double value = s.PointValue(i);
    // a is the bar's foot and b its value end. Either may have the smaller pixel, for a value
    // below its origin or on an inverted axis, so the rectangle is built with min and max; Cube
    // draws nothing when Left and Right or Top and Bottom are swapped or equal.
    TPoint a = plot.At(pos, s.BarOrigin(i));
    TPoint b = plot.At(pos, value);
    TColor color = s.ValueColor(i);
    TRect front;
    if (lying) {
      int y0 = a.y + shift;
      front = TRect(std::min(a.x, b.x), y0, std::max(a.x, b.x), y0 + each);
    } else {
      int x0 = a.x + shift;
      front = TRect(x0, std::min(a.y, b.y), x0 + each, std::max(a.y, b.y));
    }
    Cube(c, front, plot.depth, color, frame, gradient);
    if (s.Marks().Visible()) {
      // The anchor lies at the outer edge of the 3-D faces, not of the front, so the mark's arrow
      // starts clear of the bar's body.
      TPoint anchor = lying ? TPoint{front.Right + plot.depth, (front.Top + front.Bottom) / 2 - plot.depth / 2}
                            : TPoint{(front.Left + front.Right) / 2 + plot.depth / 2, front.Top - plot.depth};
      DrawMark(c, s.Marks(), s.MarkText(i), anchor, !lying, plot.outer);
    }
  }
}

void DrawLine(Plot& plot, TLineSeries& s, int slot, int slots) {
  TCanvas* c = plot.canvas;
  std::vector<TPoint> pts;
  // Each line keeps a slice of the depth of its own, the first in front.
  int d = plot.depth / std::max(1, slots);
  // With depth 20 and two lines each ribbon is 10 deep and z is 0 and 10. When there are more
  // lines than depth pixels the division gives 0, and the next line raises d to 1 so that a 3-D
  // chart still draws ribbons and does not take the flat branch.
  int z = plot.depth * slot / std::max(1, slots);
  if (plot.depth > 0) d = std::max(1, d);
  for (int i = 0; i < s.Count(); ++i) {
    TPoint p = plot.At(s.XValue(i), s.YValue(i));
    pts.push_back({p.x + z, p.y - z});
  }
  TColor color = chartcolor::Resolve(s.SeriesColor(), clRed);
  TColor pen = chartcolor::Resolve(s.LinePen()->Color(), clBlack);
  if (d > 0) {
    // A ribbon: each segment as a band running back into the depth.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      TPoint p = pts[i], q = pts[i + 1];
      Poly(c, {p, q, {q.x + d, q.y - d}, {p.x + d, p.y - d}}, color, pen);
    }
    // A single point has no segment, so the loop above draws nothing and the point shows as one
    // stroke into the depth.
    if (pts.size() == 1) Line(c, pts[0].x, pts[0].y, pts[0].x + d, pts[0].y - d, pen, std::max(1, s.LinePen()->Width()));
  } else if (pts.size() > 1) {
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(std::max(1, s.LinePen()->Width()));
    c->Pen()->SetStyle(psSolid);
    c->Polyline(pts);
    c->Pen()->SetWidth(1);
  }
  for (size_t i = 0; i < pts.size(); ++i) {
    DrawPointer(c, s.Pointer(), pts[i], color);
    if (s.Marks().Visible()) DrawMark(c, s.Marks(), s.MarkText(int(i)), pts[i], true, plot.outer);
  }
}

void DrawArrows(Plot& plot, TArrowSeries& s) {
  for (int i = 0; i < s.Count(); ++i) {
    TPoint a = plot.At(s.XValue(i), s.YValue(i));
    TPoint b = plot.At(s.EndXValues().Value(i), s.EndYValues().Value(i));
    TColor color = s.ValueColor(i);
    Line(plot.canvas, a.x, a.y, b.x, b.y, color);
    double len = std::hypot(double(b.x - a.x), double(b.y - a.y));
    // Both ends on the same pixel give no direction, and the division below would be by zero.
    if (len < 1) continue;
    double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    int head = std::max(3, s.Pointer().HorizSize() + 2);
    // The head is a triangle with its tip at b, 2 * head long and head wide to either side. For an
    // arrow pointing right to (100, 50) with head = 6, back is (88, 50) and the other corners are
    // (88, 56) and (88, 44).
    TPoint back{b.x - int(std::lround(ux * head * 2)), b.y - int(std::lround(uy * head * 2))};
    Poly(plot.canvas, {b, {back.x - int(std::lround(uy * head)), back.y + int(std::lround(ux * head))},
                       {back.x + int(std::lround(uy * head)), back.y - int(std::lround(ux * head))}}, color, color);
  }
}

void DrawPoints(Plot& plot, TPointSeries& s) {
  for (int i = 0; i < s.Count(); ++i) {
    TPoint p = plot.At(s.XValue(i), s.YValue(i));
    DrawPointer(plot.canvas, s.Pointer(), p, s.ValueColor(i));
    if (s.Marks().Visible()) DrawMark(plot.canvas, s.Marks(), s.MarkText(i), p, true, plot.outer);
  }
}

}  // namespace

void DrawMark(TCanvas* c, const TSeriesMarks& marks, const AnsiString& text, TPoint anchor, bool above,
              const TRect& outer) {
  if (!text.Length()) return;
  UseFont(c, marks.Font());
  TSize sz = TextSize(c, text);
  int len = marks.ArrowLength();
  TRect box;
  if (above) {
    if (len > 0) Line(c, anchor.x, anchor.y, anchor.x, anchor.y - len, clGray);
    box = TRect(anchor.x - sz.cx / 2 - 2, anchor.y - len - sz.cy - 2, anchor.x + sz.cx / 2 + 3, anchor.y - len);
  } else {
    if (len > 0) Line(c, anchor.x, anchor.y, anchor.x + len, anchor.y, clGray);
    box = TRect(anchor.x + len, anchor.y - sz.cy / 2 - 1, anchor.x + len + sz.cx + 5, anchor.y + sz.cy / 2 + 2);
  }
  // Kept inside the picture.
  int dx = std::max(0, outer.Left - box.Left) - std::max(0, box.Right - outer.Right);
  int dy = std::max(0, outer.Top - box.Top) - std::max(0, box.Bottom - outer.Bottom);
  // Only the box moves; the arrow is already drawn. A box from 190 to 210 with outer.Right at 200
  // gets dx = -10 and ends up at 180 to 200.
  box = TRect(box.Left + dx, box.Top + dy, box.Right + dx, box.Bottom + dy);
  if (!marks.Transparent()) Box(c, box, chartcolor::Resolve(marks.BackColor(), clWhite), clGray);
  UseFont(c, marks.Font());
  Text(c, box.Left + 2, box.Top + 1, text);
}

void DrawSeriesOnAxes(Plot& plot, const std::vector<TChartSeries*>& series) {
  // Only bars set side by side share the width of a group, so only they are counted. Lines get
  // slots of their own, in depth, and are all painted before the other series, which therefore
  // cover them.
  int slots = 0;
  for (TChartSeries* s : series)
    if (auto* b = dynamic_cast<TBarSeries*>(s); b && b->MultiBar() == mbSide) ++slots;
  std::vector<TLineSeries*> lines;
  for (TChartSeries* s : series)
    if (auto* line = dynamic_cast<TLineSeries*>(s)) lines.push_back(line);
  // Lines further back are drawn first, so those in front cover them.
  for (size_t k = lines.size(); k-- > 0;) DrawLine(plot, *lines[k], int(k), int(lines.size()));
  int slot = 0;
  for (TChartSeries* s : series) {
    if (auto* bars = dynamic_cast<TBarSeries*>(s)) {
      DrawBars(plot, *bars, slot, slots);
      // The slot moves on under the same condition that counted slots above; if the two differed,
      // bars would overlap or leave gaps.
      if (bars->MultiBar() == mbSide) ++slot;
    } else if (auto* arrows = dynamic_cast<TArrowSeries*>(s)) {
      DrawArrows(plot, *arrows);
    } else if (auto* points = dynamic_cast<TPointSeries*>(s)) {
      DrawPoints(plot, *points);
    }
  }
}

void DrawPieSeries(TChart& chart, TCanvas* c, TPieSeries& pie, TRect room, const TRect& outer) {
  auto slices = pie.Slices();
  double total = 0;
  for (auto& s : slices) total += s.value;
  // A total of zero must stop here, since the sweeps and shares below divide by it.
  if (total <= 0 || room.Width() < 10 || room.Height() < 10) return;

  // Room for the marks around the pie.
  int markW = 0, markH = 0;
  if (pie.Marks().Visible()) {
    UseFont(c, pie.Marks().Font());
    for (int i = 0; i < pie.Count(); ++i) markW = std::max(markW, int(TextSize(c, pie.MarkText(i)).cx));
    // The side margin is capped so that long texts cannot squeeze out the pie: a text of 60 with
    // an arrow of 10 asks for 76, but a room 200 wide gives at most 50.
    markW = std::min(markW + 6 + pie.Marks().ArrowLength(), room.Width() / 4);
    markH = TextSize(c, "").cy + 4 + pie.Marks().ArrowLength();
  }
  TRect area(room.Left + markW, room.Top + markH, room.Right - markW, room.Bottom - markH);
  // If the margins leave too little, the pie takes the whole room and the marks have to find their
  // place over it.
  if (area.Width() < 8 || area.Height() < 8) area = room;
  bool flat = !chart.View3D();
  int w = area.Width(), h = area.Height();
  // The body's thickness comes off the height first, then the ellipse is flattened to at most 3/5
  // of its width to look tilted. An area of 200 by 200 at 15 percent gives thick = 15 and eh =
  // min(185, 120) = 120.
  int thick = flat ? 0 : std::max(2, std::min(w, h) * chart.Chart3DPercent() / 200);
  int ew = w, eh = h - thick;
  if (!flat) eh = std::min(eh, ew * 3 / 5);
  if (pie.Circled()) {
    int dmax = flat ? std::min(w, h) : std::min(w, (h - thick) * 5 / 3);
    ew = dmax;
    eh = flat ? dmax : dmax * 3 / 5;
  }
  int cx = (area.Left + area.Right) / 2, cy = area.Top + (h - thick) / 2;
  int rx = std::max(2, ew / 2), ry = std::max(2, eh / 2);

  size_t biggest = 0;
  for (size_t i = 0; i < slices.size(); ++i)
    if (slices[i].value > slices[biggest].value) biggest = i;

  struct Geo {
    double a0, a1;
    int ox, oy;
  };
  std::vector<Geo> geo;
  double angle = 90;  // the first slice starts at twelve o'clock
  for (size_t i = 0; i < slices.size(); ++i) {
    // Angles are in degrees and grow counterclockwise. Values 1 and 3 sweep 90 and 270, so the
    // first slice runs from 90 to 180, the upper left quarter.
    double sweep = slices[i].value * 360 / total;
    Geo g{angle, angle + sweep, 0, 0};
    if (i == biggest && pie.ExplodeBiggest() > 0 && slices.size() > 1) {
      double mid = (g.a0 + g.a1) / 2 * kPi / 180;
      // The shift is a percentage of each radius, so it follows the flattened ellipse. Sine is
      // negated, here and below, because pixel rows grow downwards.
      g.ox = int(std::lround(std::cos(mid) * rx * pie.ExplodeBiggest() / 100));
      g.oy = -int(std::lround(std::sin(mid) * ry * pie.ExplodeBiggest() / 100));
    }
    geo.push_back(g);
    angle += sweep;
  }
  auto wedge = [&](size_t i, int dy, TColor fill, TColor frame) {
    const Geo& g = geo[i];
    int x = cx + g.ox, y = cy + g.oy + dy;
    // Pie takes only the direction of its two end points. They are put well outside the ellipse so
    // that rounding them to pixels hardly turns the edges.
    double far = (rx + ry) * 2.0 + 10;
    int x3 = x + int(std::lround(std::cos(g.a0 * kPi / 180) * far));
    int y3 = y - int(std::lround(std::sin(g.a0 * kPi / 180) * far));
    int x4 = x + int(std::lround(std::cos(g.a1 * kPi / 180) * far));
    int y4 = y - int(std::lround(std::sin(g.a1 * kPi / 180) * far));
    // A sliver whose two edges fall on the same pixel would be drawn whole.
    if (x3 == x4 && y3 == y4 && g.a1 - g.a0 < 180) return;
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(frame);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(fill);
    if (slices.size() == 1 || g.a1 - g.a0 >= 359.999)
      c->Ellipse(x - rx, y - ry, x + rx + 1, y + ry + 1);
    else
      c->Pie(x - rx, y - ry, x + rx + 1, y + ry + 1, x3, y3, x4, y4);
  };
  // The body is built from copies of the whole pie, from the lowest layer upwards, each one pixel
  // higher and covering the one before. Only the lowest is outlined in black; the coloured tops
  // must come last.
  for (int t = thick; t > 0; --t)
    for (size_t i = 0; i < slices.size(); ++i) {
      TColor dark = chartcolor::Shade(slices[i].color, 65);
      wedge(i, t, dark, t == thick ? clBlack : dark);
    }
  for (size_t i = 0; i < slices.size(); ++i) wedge(i, 0, ColorToRGB(slices[i].color), clBlack);

  if (!pie.Marks().Visible()) return;
  UseFont(c, pie.Marks().Font());
  const int len = pie.Marks().ArrowLength();
  std::vector<AnsiString> texts(slices.size());
  std::vector<PieMark> marks(slices.size());
  // slices, geo, marks, texts and boxes all share the index k.
  for (size_t k = 0; k < slices.size(); ++k) {
    texts[k] = slices[k].point >= 0 ? pie.MarkText(slices[k].point) : slices[k].label;
    const Geo& g = geo[k];
    const double mid = (g.a0 + g.a1) / 2 * kPi / 180;
    PieMark& m = marks[k];
    m.edge = {cx + g.ox + int(std::lround(std::cos(mid) * rx)), cy + g.oy - int(std::lround(std::sin(mid) * ry))};
    m.tip = {m.edge.x + int(std::lround(std::cos(mid) * len)), m.edge.y - int(std::lround(std::sin(mid) * len))};
    m.right = std::cos(mid) >= 0;
    // TextSize reports a line's height even for an empty text, so a slice without text gets an
    // empty size instead.
    m.text = texts[k].Length() ? TextSize(c, texts[k]) : TSize();
    m.share = slices[k].value / total;
  }
  const std::vector<TRect> boxes = LayOutPieMarks(marks, {cx, cy}, rx, ry, thick, outer);
  // The connecting line is drawn here, slanted from the rim to the box, so DrawMark gets a copy of
  // the settings with no arrow of its own.
  TSeriesMarks flatMarks;
  flatMarks.SetArrowLength(0);
  flatMarks.SetBackColor(pie.Marks().BackColor());
  flatMarks.SetTransparent(pie.Marks().Transparent());
  flatMarks.Font()->Assign(pie.Marks().Font());
  for (size_t k = 0; k < slices.size(); ++k) {
    const TRect& box = boxes[k];
    if (box.IsEmpty()) continue;
    // This undoes DrawMark's centring so that the text box lands on its laid-out place: with
    // box.Top = 20 and a text height of 13, middle is 27, and DrawMark goes back to 27 - 6 - 1 =
    // 20.
    const int middle = box.Top + marks[k].text.cy / 2 + 1;
    Line(c, marks[k].edge.x, marks[k].edge.y, marks[k].right ? box.Left : box.Right - 1, middle, clBlack);
    DrawMark(c, flatMarks, texts[k], TPoint{box.Left, middle}, false, outer);
  }
  (void)chart;
}

}  // namespace chartdraw
