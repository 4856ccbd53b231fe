// The chart's layout and frame: background, titles, legend, walls and axes.
// The series are drawn by ChartDrawSeries.cpp through the same Plot.
#include <algorithm>
#include <cmath>

#include "platform/chart/AxisLabelLayout.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartDrawPlot.h"
#include "platform/chart/ChartDrawUtil.h"
#include "platform/win32/Gdi.h"

using namespace chartdraw;

namespace {

// Title lines from the top (down) or the bottom (up) of room; returns the height used.
int DrawTitle(TCanvas* c, TChartTitle& t, const TRect& outer, TRect& room, bool fromTop) {
  if (!t.IsShown()) return 0;
  UseFont(c, t.Font());
  // Called with an empty string, TextSize is used for its height alone, as the height of one line.
  int lineH = TextSize(c, "").cy;
  int n = t.Text()->Count();
  // Two pixels of padding above and below the lines: two lines of 13 pixels take 30.
  int h = n * lineH + 4;
  int y = fromTop ? room.Top + 2 : room.Bottom - h + 2;
  // A custom position counts from the corner of the whole picture, not from the room that is left.
  if (t.CustomPosition()) y = outer.Top + t.Top();
  int widest = 0;
  for (int i = 0; i < n; ++i) widest = std::max(widest, int(TextSize(c, (*t.Text())[i]).cx));
  if (t.FillColor() != clNone || t.Frame().Visible) {
    int x0 = t.CustomPosition() ? outer.Left + t.Left() : (room.Left + room.Right - widest) / 2;
    Box(c, TRect(x0 - 3, y - 2, x0 + widest + 3, y + n * lineH + 2), t.FillColor(),
        t.Frame().Visible ? t.Frame().Color : clNone);
  }
  UseFont(c, t.Font());
  for (int i = 0; i < n; ++i) {
    const AnsiString& line = (*t.Text())[i];
    int x = t.CustomPosition() ? outer.Left + t.Left() : (room.Left + room.Right - int(TextSize(c, line).cx)) / 2;
    Text(c, x, y + i * lineH, line);
  }
  // A title placed by hand takes no room, so the titles, legend and plot laid out after it may lie
  // under or over it.
  if (t.CustomPosition()) return 0;
  if (fromTop)
    room.Top += h;
  else
    room.Bottom -= h;
  return h;
}

void DrawLegend(TChart& chart, TCanvas* c, TRect& room) {
  TChartLegend& lg = chart.Legend();
  if (!lg.Visible()) return;
  auto entries = chart.LegendEntries();
  if (entries.empty()) return;
  UseFont(c, lg.Font());
  int th = TextSize(c, "").cy;
  int sym = std::max(6, th - 4);
  int rowH = th + 2;
  bool vertical = lg.Alignment() == laLeft || lg.Alignment() == laRight;
  // Beside the plot, the text may take up to 45 percent of the width, so that long series names
  // still leave room for the plot. Above or below it, one entry may fill the whole row.
  int maxText = vertical ? room.Width() * 45 / 100 : room.Width() - sym - 20;
  std::vector<AnsiString> texts;
  int widest = 0;
  for (auto& e : entries) {
    texts.push_back(FitText(c, e.text, std::max(10, maxText)));
    widest = std::max(widest, int(TextSize(c, texts.back()).cx));
  }
  int itemW = sym + 6 + widest + 8;
  TRect box;
  std::vector<TPoint> at;
  if (vertical) {
    // A legend at the side does not wrap: entries that do not fit the height are left out. A room
    // 100 high with rows of 15 holds (100 - 8) / 15 = 6. At least one row is kept however low the
    // room is.
    int fits = std::max(1, (room.Height() - 8) / rowH);
    int n = std::min(int(entries.size()), fits);
    int w = itemW + 8, h = n * rowH + 8;
    int x = lg.Alignment() == laLeft ? room.Left : room.Right - w;
    box = TRect(x, room.Top, x + w, room.Top + h);
    for (int i = 0; i < n; ++i) at.push_back({box.Left + 5, box.Top + 4 + i * rowH});
    if (lg.Alignment() == laLeft)
      room.Left = box.Right + 8;
    else
      room.Right = box.Left - 8;
  } else {
    int perRow = std::max(1, (room.Width() - 8) / itemW);
    int n = int(entries.size());
    // Rounds up, so a partly filled last row counts. Seven entries at three per row need (7 + 2) /
    // 3 = 3 rows.
    int rows = (n + perRow - 1) / perRow;
    int cols = std::min(n, perRow);
    int w = cols * itemW + 8, h = rows * rowH + 8;
    int x = (room.Left + room.Right - w) / 2;
    int y = lg.Alignment() == laTop ? room.Top : room.Bottom - h;
    box = TRect(x, y, x + w, y + h);
    for (int i = 0; i < n; ++i) at.push_back({box.Left + 5 + (i % perRow) * itemW, box.Top + 4 + (i / perRow) * rowH});
    if (lg.Alignment() == laTop)
      room.Top = box.Bottom + 6;
    else
      room.Bottom = box.Top - 6;
  }
  Box(c, box, lg.Color(), lg.Frame().Visible ? lg.Frame().Color : clNone);
  UseFont(c, lg.Font());
  // Runs over the places, not the entries, because a legend at the side may have fewer places than
  // entries.
  for (size_t i = 0; i < at.size(); ++i) {
    TPoint p = at[i];
    int sy = p.y + (th - sym) / 2;
    Box(c, TRect(p.x, sy, p.x + sym, sy + sym), entries[i].color, clBlack);
    Text(c, p.x + sym + 6, p.y, texts[i]);
  }
}

// Rounds range / count up to 1, 2, 5 or 10 times a power of ten. A range of 84 in 5 parts gives
// 16.8, so the step is 20. The guard keeps zero and negative ranges away from the logarithm and
// answers 1 for them.
double NiceStep(double range, int count) {
  if (range <= 0 || count < 1) return 1;
  double raw = range / count;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * mag) return m * mag;
  return 10 * mag;
}

}  // namespace

namespace chartdraw {

int Plot::Pos(const Scale& s, double v, bool horizontal) const {
  double span = s.max - s.min;
  double f = span != 0 ? (v - s.min) / span : 0;
  if (s.inverted) f = 1 - f;
  // Values outside the scale land at most 5 percent beyond the plot, so a far-off point gives a
  // bounded pixel position yet still lies past the edge. With a scale of 0 to 100, a value of 150
  // is placed as if it were 105.
  f = std::clamp(f, -0.05, 1.05);
  // Pixels grow downwards, so heights are measured up from the bottom edge.
  return horizontal ? front.Left + int(std::lround(f * front.Width())) : front.Bottom - int(std::lround(f * front.Height()));
}

}  // namespace chartdraw

std::vector<TChart::AxisLabelBox> TChart::AxisLabelBoxes() const {
  // The returned copy is made while the lock is held, so a drawing that ends meanwhile cannot
  // change it halfway.
  std::lock_guard lock(labelBoxesMutex_);
  return labelBoxes_;
}

void TChart::Draw(TCanvas* canvas, const TRect& r) {
  std::vector<AxisLabelBox> labelBoxes;
  // The destructor hands the list over on each way out of Draw, so a drawing that returns early
  // replaces the previous list with an empty one. It must be declared after labelBoxes, which has
  // to outlive it.
  struct HandOver {
    TChart& chart;
    std::vector<AxisLabelBox>& boxes;
    ~HandOver() {
      std::lock_guard lock(chart.labelBoxesMutex_);
      chart.labelBoxes_ = std::move(boxes);
    }
  } handOver{*this, labelBoxes};
  if (!canvas || r.IsEmpty()) return;
  TCanvas* c = canvas;
  HDC dc = c->Handle();
  int saved = SaveDC(dc);
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  c->Refresh();

  // Background.
  if (gradient_.Visible) {
    constexpr int bands = 16;
    for (int i = 0; i < bands; ++i) {
      TColor a = ColorToRGB(gradient_.StartColor), b = ColorToRGB(gradient_.EndColor);
      // Dividing by bands - 1 gives the first band exactly the start colour and the last exactly
      // the end colour. From 0 to 255, band 8 gets 255 * 8 / 15 = 136.
      auto mix = [i](int x, int y) { return uint8_t(x + (y - x) * i / (bands - 1)); };
      TColor band = MakeColor(mix(ColorRed(a), ColorRed(b)), mix(ColorGreen(a), ColorGreen(b)),
                              mix(ColorBlue(a), ColorBlue(b)));
      // Each band ends on the same expression with which the next one starts, so rounding leaves
      // no gaps between them whatever the height.
      Box(c, TRect(r.Left, r.Top + r.Height() * i / bands, r.Right, r.Top + r.Height() * (i + 1) / bands), band, clNone);
    }
  } else {
    Box(c, r, ColorToRGB(Color()), clNone);
  }

  if (bevelOuter_ == bvRaised || bevelOuter_ == bvLowered) {
    TColor light = clWhite, dark = clGray;
    if (bevelOuter_ == bvLowered) std::swap(light, dark);
    Line(c, r.Left, r.Bottom - 1, r.Left, r.Top, light);
    Line(c, r.Left, r.Top, r.Right - 1, r.Top, light);
    Line(c, r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1, dark);
    Line(c, r.Right - 1, r.Bottom - 1, r.Left - 1, r.Bottom - 1, dark);
  }

  // Each margin is held to 0..40 percent by its setter, so opposite margins together leave about a
  // fifth of the picture or more. A width of 400 with a margin of 3 gives 12 pixels.
  TRect room(r.Left + r.Width() * margins_[0] / 100, r.Top + r.Height() * margins_[1] / 100,
             r.Right - r.Width() * margins_[2] / 100, r.Bottom - r.Height() * margins_[3] / 100);
  // Each call shrinks room, so the order sets the stacking: subTitle_ comes below title_, and
  // subFoot_ takes the bottom strip first, with foot_ above it. The legend then gets what the
  // titles leave.
  DrawTitle(c, *title_, r, room, true);
  DrawTitle(c, *subTitle_, r, room, true);
  DrawTitle(c, *subFoot_, r, room, false);
  DrawTitle(c, *foot_, r, room, false);
  DrawLegend(*this, c, room);

  std::vector<TChartSeries*> active;
  for (TChartSeries* s : series_)
    if (s->Active()) active.push_back(s);
  bool anyAxes = false;
  for (TChartSeries* s : active) anyAxes = anyAxes || s->UsesAxes();

  // With no axis series at all, the active ones are drawn as pies over the whole room. Once one
  // series uses axes, DrawAxesAndSeries draws the axis series and passes over the others. A chart
  // with no active series still gets its axes.
  if (!anyAxes && !active.empty()) {
    chartRect_ = room;
    // The cast is unchecked, so a class that answers false to UsesAxes must be a TPieSeries.
    for (TChartSeries* s : active) chartdraw::DrawPieSeries(*this, c, static_cast<TPieSeries&>(*s), room, r);
  } else if (room.Width() > 10 && room.Height() > 10) {
    DrawAxesAndSeries(c, room, r, active, labelBoxes);
  }

  RestoreDC(dc, saved);
  c->Refresh();
}

// Works from data to pixels: ranges, scales, label texts, the space those texts need, and only
// then the front rectangle that Plot::Pos maps onto. Drawing follows from back to front: walls,
// grid, series, then axes with their labels. Whatever changes plot.front has to come before the
// first drawing step, or the parts no longer line up.
void TChart::DrawAxesAndSeries(TCanvas* c, TRect room, const TRect& outer, const std::vector<TChartSeries*>& active,
                               std::vector<AxisLabelBox>& labelBoxes) {
  Plot plot;
  plot.chart = this;
  plot.canvas = c;
  plot.outer = outer;
  std::vector<TChartSeries*> axisSeries;
  for (TChartSeries* s : active)
    if (s->UsesAxes()) axisSeries.push_back(s);
  // The first axis series decides the orientation for all of them.
  plot.horizontalValues = !axisSeries.empty() && axisSeries.front()->HorizontalValues();
  TChartAxis& valueAxis = plot.horizontalValues ? *bottom_ : *left_;
  TChartAxis& catAxis = plot.horizontalValues ? *left_ : *bottom_;

  // Ranges from the data.
  bool any = false, bars = false;
  double vmin = 0, vmax = 0, cmin = 0, cmax = 0;
  for (TChartSeries* s : axisSeries) {
    auto* bar = dynamic_cast<TBarSeries*>(s);
    bars = bars || bar;
    for (int i = 0; i < s->Count(); ++i) {
      double v = s->PointValue(i);
      double p = plot.horizontalValues ? s->YValue(i) : s->XValue(i);
      // A bar covers the stretch from its origin to its value, so both ends count towards the
      // range.
      double o = bar ? bar->BarOrigin(i) : v;
      // The first point seeds all four limits; starting from zero instead would pull zero into the
      // range of data such as 50 to 60.
      if (!any) {
        vmin = vmax = v;
        cmin = cmax = p;
        any = true;
      }
      vmin = std::min({vmin, v, o});
      vmax = std::max({vmax, v, o});
      cmin = std::min(cmin, p);
      cmax = std::max(cmax, p);
      if (auto* arrows = dynamic_cast<TArrowSeries*>(s)) {
        double ex = arrows->EndXValues().Value(i), ey = arrows->EndYValues().Value(i);
        vmin = std::min(vmin, ey);
        vmax = std::max(vmax, ey);
        cmin = std::min(cmin, ex);
        cmax = std::max(cmax, ex);
      }
    }
  }
  // Bars bring zero into the range: values of 20 to 80 give 0 to 80.
  if (bars) {
    vmin = std::min(vmin, 0.0);
    vmax = std::max(vmax, 0.0);
  }
  if (!any) vmax = 1;

  // Room for the labels and titles, measured first.
  UseFont(c, left_->LabelsFont());
  int th = TextSize(c, "").cy;
  int depth = 0;
  // At 100 percent the depth is half the shorter side. A room of 400 by 300 at 15 percent gives
  // 300 * 15 / 200 = 22. A small positive percentage still gives at least 2 pixels, and zero gives
  // a flat plot.
  if (view3D_) depth = std::max(chart3DPercent_ > 0 ? 2 : 0, std::min(room.Width(), room.Height()) * chart3DPercent_ / 200);
  plot.depth = depth;

  int valueTicks = std::max(2, (plot.horizontalValues ? room.Width() / 60 : room.Height() / (th * 3)));
  Scale vs;
  if (valueAxis.Automatic()) {
    double step = valueAxis.Increment() > 0 ? valueAxis.Increment() : NiceStep(vmax - vmin, valueTicks);
    // Labels formatted as whole numbers would repeat themselves on a step below 1.
    if (valueAxis.AxisValuesFormat() == "0") step = std::max(step, 1.0);
    // Flat data has no height, so one step is added: if all values are 7 and no increment is set,
    // the scale runs from 7 to 8.
    if (vmax == vmin) vmax = vmin + step;
    // Both ends move outwards to multiples of the step, so data from 3 to 87 with a step of 20
    // gets a scale of 0 to 100.
    vs.min = std::floor(vmin / step) * step;
    vs.max = std::ceil(vmax / step) * step;
    if (vs.max <= vs.min) vs.max = vs.min + step;
    vs.step = step;
  } else {
    vs.min = valueAxis.Minimum();
    vs.max = valueAxis.Maximum() > vs.min ? valueAxis.Maximum() : vs.min + 1;
    vs.step = valueAxis.Increment() > 0 ? valueAxis.Increment() : NiceStep(vs.max - vs.min, valueTicks);
  }
  while ((vs.max - vs.min) / vs.step > 1000) vs.step *= 10;
  vs.inverted = valueAxis.Inverted();

  Scale cs;
  if (catAxis.Automatic()) {
    // Half a unit at each end keeps the outermost bars inside the plot: bars at 0 to 4 get -0.5 to
    // 4.5. It also gives a single position a scale of non-zero length.
    double pad = bars || cmin == cmax ? 0.5 : 0;
    cs.min = cmin - pad;
    cs.max = cmax + pad;
  } else {
    cs.min = catAxis.Minimum();
    cs.max = catAxis.Maximum() > cs.min ? catAxis.Maximum() : cs.min + 1;
  }
  cs.step = NiceStep(cs.max - cs.min, 8);
  cs.inverted = catAxis.Inverted();
  plot.value = vs;
  plot.category = cs;

  // The labels of both axes.
  auto fire = [this](TChartAxis* axis, TChartSeries* s, int i, AnsiString& text) {
    if (OnGetAxisLabel) OnGetAxisLabel(axis, s, i, text);
  };
  std::vector<AxisLabel> valueLabels, catLabels;
  // The small tolerance lets in the last tick when repeated adding has drifted just past vs.max.
  // The step was enlarged above until the range holds at most 1000 of them, which bounds this
  // loop.
  for (double v = vs.min; v <= vs.max + vs.step * 1e-9; v += vs.step) {
    // Drift can also leave a tiny remainder where zero is meant, which would otherwise be printed
    // as such.
    AnsiString text = valueAxis.FormatValue(std::abs(v) < vs.step * 1e-9 ? 0.0 : v);
    fire(&valueAxis, nullptr, -1, text);
    valueLabels.push_back({v, text});
  }
  TChartSeries* labelSeries = nullptr;
  for (TChartSeries* s : axisSeries)
    if (s->Count() > 0) {
      // The first series with points supplies the text labels for the whole axis; those of later
      // series are not read.
      labelSeries = s;
      break;
    }
  bool textLabels = catAxis.LabelStyle() == talText || (catAxis.LabelStyle() == talAuto && bars);
  if (catAxis.LabelStyle() == talAuto && labelSeries)
    for (int i = 0; i < labelSeries->Count() && !textLabels; ++i) textLabels = labelSeries->XLabel(i).Length() > 0;
  if (catAxis.LabelStyle() != talNone && catAxis.Labels()) {
    if (textLabels && labelSeries) {
      for (int i = 0; i < labelSeries->Count(); ++i) {
        double p = plot.horizontalValues ? labelSeries->YValue(i) : labelSeries->XValue(i);
        AnsiString text = labelSeries->XLabel(i);
        // A point without a text shows its position as a number, and the event handler can still
        // change either one.
        if (!text.Length()) text = catAxis.FormatValue(p);
        fire(&catAxis, labelSeries, i, text);
        catLabels.push_back({p, text});
      }
    } else if (!textLabels) {
      double step = std::max(cs.step, 1e-9);
      // Starts at the first multiple of the step inside the scale: for 3 to 47 with a step of 10,
      // the labels are 10, 20, 30 and 40.
      for (double v = std::ceil(cs.min / step) * step; v <= cs.max + step * 1e-9; v += step) {
        AnsiString text = catAxis.FormatValue(v);
        fire(&catAxis, nullptr, -1, text);
        catLabels.push_back({v, text});
      }
    }
  }
  // The grid is drawn from the same lists, so an axis without labels has no grid lines either.
  if (!valueAxis.Labels()) valueLabels.clear();

  // Measure: the left side holds the vertical axis, the bottom the horizontal one.
  TChartAxis& vAxis = *left_;
  TChartAxis& hAxis = *bottom_;
  auto& vLabels = plot.horizontalValues ? catLabels : valueLabels;
  auto& hLabels = plot.horizontalValues ? valueLabels : catLabels;
  Scale& vScale = plot.horizontalValues ? plot.category : plot.value;
  Scale& hScale = plot.horizontalValues ? plot.value : plot.category;
  UseFont(c, vAxis.LabelsFont());
  int vWidest = 0;
  for (auto& l : vLabels) vWidest = std::max(vWidest, int(TextSize(c, l.text).cx));
  // A fixed LabelsSize wins over the measured width. Either is cut to half the room below, and
  // texts that are then too long are shortened by FitText when placed.
  int vLabelW = vAxis.Visible() && !vLabels.empty() ? (vAxis.LabelsSize() > 0 ? vAxis.LabelsSize() : vWidest) : 0;
  vLabelW = std::min(vLabelW, room.Width() / 2);
  UseFont(c, hAxis.LabelsFont());
  int hWidest = 0, hTh = TextSize(c, "").cy;
  for (auto& l : hLabels) hWidest = std::max(hWidest, int(TextSize(c, l.text).cx));
  bool hUp = hAxis.LabelsAngle() == 90 || hAxis.LabelsAngle() == 270;
  auto labelHeight = [&](bool up) {
    int h = 0;
    // A turned label is as high as its text is wide, so the widest one sets the height of the
    // strip.
    if (hAxis.Visible() && !hLabels.empty()) h = hAxis.LabelsSize() > 0 ? hAxis.LabelsSize() : (up ? hWidest : hTh);
    return std::min(h, room.Height() / 2);
  };
  int hLabelH = labelHeight(hUp);
  UseFont(c, vAxis.Title().Font());
  int vTitleW = vAxis.Visible() && vAxis.Title().Visible() && vAxis.Title().Caption().Length() ? TextSize(c, "").cy + 4 : 0;
  UseFont(c, hAxis.Title().Font());
  int hTitleH = hAxis.Visible() && hAxis.Title().Visible() && hAxis.Title().Caption().Length() ? TextSize(c, "").cy + 4 : 0;
  // The labels below the axis start clear of the lowest label beside it,
  // which is centred on the axis line (or a pixel below).
  const int hGap = vLabelW ? std::max(6, th - th / 2 + 1) : 6;
  // Depends on the orientation, so it is called again if the labels get turned. The top keeps room
  // for the back wall and half a label; the right side keeps room for half of the last label,
  // which is centred on its tick, but when level no more than an eighth of the width.
  auto frontFor = [&](bool up, int labelH) {
    return TRect(room.Left + vTitleW + vLabelW + (vLabelW ? 6 : 0), room.Top + depth + th / 2,
                 room.Right - depth - (up ? hTh / 2 : std::min(hWidest / 2, room.Width() / 8)) - 2,
                 room.Bottom - hTitleH - labelH - (labelH ? hGap : 0));
  };

  // Where the labels of each axis go, kept inside the picture; each axis
  // then draws every label, or every k-th where they have no room all together.
  struct Placed {
    int at;  // the pixel of its value along the axis
    AnsiString text;
    TRect box;
  };
  // Positions come from plot.Pos, so plot.front must already hold the same rectangle as front.
  auto placeHorizontal = [&](const TRect& front, bool up, int labelH) {
    std::vector<Placed> placed;
    UseFont(c, hAxis.LabelsFont());
    for (auto& l : hLabels) {
      int x = plot.Pos(hScale, l.pos, true);
      if (x < front.Left - 1 || x > front.Right + 1) continue;
      AnsiString text = up ? FitText(c, l.text, labelH) : l.text;
      int w = TextSize(c, text).cx;
      int across = up ? hTh : w;
      // A label near the edge is pushed inwards instead of being cut off. One wider than the
      // picture starts at its left edge.
      int left = std::max(int(outer.Left), std::min(x - across / 2, int(outer.Right) - across));
      // Turned labels share their lower edge: in a strip of 60, a text 40 long starts 20 pixels
      // further down.
      int top = front.Bottom + hGap + (up ? labelH - w : 0);
      placed.push_back({x, text, up ? TRect(left, top, left + hTh, top + w) : TRect(left, top, left + w, top + hTh)});
    }
    return placed;
  };
  auto horizontalGap = [&](bool up, int widest) {
    // The separation is a percentage of the line height for turned labels and of the widest label
    // for level ones. At 10 percent, with a widest label of 40 and a height of 13, level labels
    // get max(4, 6) = 6 pixels.
    int sep = hAxis.LabelsSeparation();
    // Level labels side by side need a blank's room between them to read as two.
    return up ? hTh * sep / 100 : std::max(widest * sep / 100, hTh / 2);
  };
  auto chooseShown = [](const std::vector<Placed>& placed, bool alongX, int sep, int gap) {
    // A separation of zero or less switches thinning off, and all labels are drawn even where they
    // overlap.
    if (sep <= 0) return std::vector<bool>(placed.size(), true);
    std::vector<TRect> boxes;
    for (const Placed& p : placed) boxes.push_back(p.box);
    return chartdraw::ChooseShownLabels(boxes, alongX, gap);
  };

  TRect front = frontFor(hUp, hLabelH);
  plot.front = front;
  if (!hUp && hAxis.LabelsTurnWhenCrowded() && hAxis.Visible() && hAxis.LabelsSeparation() > 0 &&
      front.Width() >= 4 && front.Height() >= 4) {
    // A trial run with level labels. If even one would be left out, the labels are turned, which
    // changes the strip's height and so the plot rectangle; both are worked out anew before
    // anything is drawn.
    std::vector<bool> level = chooseShown(placeHorizontal(front, false, hLabelH), true, hAxis.LabelsSeparation(),
                                          horizontalGap(false, hWidest));
    if (std::find(level.begin(), level.end(), false) != level.end()) {
      hUp = true;
      hLabelH = labelHeight(true);
      front = frontFor(hUp, hLabelH);
      plot.front = front;
    }
  }
  if (front.Width() < 4 || front.Height() < 4) return;
  chartRect_ = front;
  int d = depth;

  // Walls, then the grid on them.
  TColor wall = backColor_ == clTeeColor ? clNone : ColorToRGB(backColor_);
  // The back wall is the front rectangle moved right and up by the depth.
  TRect back(front.Left + d, front.Top - d, front.Right + d, front.Bottom - d);
  if (d > 0) {
    Poly(c, {{front.Left, front.Top}, {back.Left, back.Top}, {back.Left, back.Bottom}, {front.Left, front.Bottom}},
         wall == clNone ? MakeColor(240, 240, 240) : chartcolor::Shade(wall, 92), clGray);
    Poly(c, {{front.Left, front.Bottom}, {back.Left, back.Bottom}, {back.Right, back.Bottom}, {front.Right, front.Bottom}},
         MakeColor(224, 224, 224), clGray);
  }
  Box(c, TRect(back.Left, back.Top, back.Right + 1, back.Bottom + 1), wall, frame_.Visible ? frame_.Color : clNone);
  auto grid = [&](TChartAxis& axis, const std::vector<AxisLabel>& labels, bool horizontal, const Scale& s) {
    if (!axis.Grid().Visible) return;
    for (auto& l : labels) {
      int p = plot.Pos(s, l.pos, horizontal);
      if (horizontal) {
        // Lines on the very edges are skipped, since the axis line and the walls already run
        // there.
        if (p <= front.Left || p >= front.Right) continue;
        Line(c, p + d, back.Top, p + d, back.Bottom, axis.Grid().Color, 1, axis.Grid().Style);
        if (d) Line(c, p, front.Bottom, p + d, back.Bottom, axis.Grid().Color, 1, axis.Grid().Style);
      } else {
        if (p >= front.Bottom || p <= front.Top) continue;
        Line(c, back.Left, p - d, back.Right, p - d, axis.Grid().Color, 1, axis.Grid().Style);
        if (d) Line(c, front.Left, p, back.Left, p - d, axis.Grid().Color, 1, axis.Grid().Style);
      }
    }
  };
  if (vAxis.Visible()) grid(vAxis, vLabels, false, vScale);
  if (hAxis.Visible()) grid(hAxis, hLabels, true, hScale);

  // Drawn after the grid and before the axes, so series cover the grid lines while axis lines and
  // labels stay readable on top.
  chartdraw::DrawSeriesOnAxes(plot, axisSeries);

  // Axis lines, ticks, labels and titles in front of the series.
  auto keep = [&labelBoxes](const TChartAxis& axis, const Placed& p, bool shown) {
    // The entry points to the chart's own axis, so it must not be used after the chart is gone.
    labelBoxes.push_back({&axis, p.text, p.box, shown});
  };
  if (vAxis.Visible()) {
    if (vAxis.Axis().Visible) Line(c, front.Left, front.Top, front.Left, front.Bottom + 1, vAxis.Axis().Color);
    UseFont(c, vAxis.LabelsFont());
    std::vector<Placed> placed;
    for (auto& l : vLabels) {
      int y = plot.Pos(vScale, l.pos, false);
      if (y < front.Top - 1 || y > front.Bottom + 1) continue;
      AnsiString text = FitText(c, l.text, vLabelW);
      int w = TextSize(c, text).cx;
      // Centred on its tick, then kept inside the picture at top and bottom.
      int top = std::max(int(outer.Top), std::min(y - th / 2, int(outer.Bottom) - th));
      placed.push_back({y, text, TRect(front.Left - 6 - w, top, front.Left - 6, top + th)});
    }
    int sep = vAxis.LabelsSeparation();
    std::vector<bool> shown = chooseShown(placed, false, sep, th * sep / 100);
    for (size_t i = 0; i < placed.size(); ++i) {
      const Placed& p = placed[i];
      // The tick is drawn for left-out labels too, and their boxes are still recorded.
      if (vAxis.Ticks().Visible) Line(c, front.Left - 4, p.at, front.Left, p.at, vAxis.Ticks().Color);
      keep(vAxis, p, shown[i]);
      if (shown[i]) chartdraw::Text(c, p.box.Left, p.box.Top, p.text);
    }
    if (vTitleW) {
      UseFont(c, vAxis.Title().Font());
      AnsiString cap = FitText(c, vAxis.Title().Caption(), front.Height());
      int w = TextSize(c, cap).cx;
      TextUp(c, room.Left, (front.Top + front.Bottom - w) / 2, cap, outer);
    }
  }
  if (hAxis.Visible()) {
    if (hAxis.Axis().Visible) Line(c, front.Left, front.Bottom, front.Right + 1, front.Bottom, hAxis.Axis().Color);
    // Placed afresh, because the trial run may have used the level layout and a different front.
    std::vector<Placed> placed = placeHorizontal(front, hUp, hLabelH);
    std::vector<bool> shown = chooseShown(placed, true, hAxis.LabelsSeparation(), horizontalGap(hUp, hWidest));
    UseFont(c, hAxis.LabelsFont());
    for (size_t i = 0; i < placed.size(); ++i) {
      const Placed& p = placed[i];
      if (hAxis.Ticks().Visible) Line(c, p.at, front.Bottom, p.at, front.Bottom + 4, hAxis.Ticks().Color);
      keep(hAxis, p, shown[i]);
      if (!shown[i]) continue;
      if (hUp)
        TextUp(c, p.box.Left, p.box.Top, p.text, outer);
      else
        chartdraw::Text(c, p.box.Left, p.box.Top, p.text);
    }
    if (hTitleH) {
      UseFont(c, hAxis.Title().Font());
      AnsiString cap = FitText(c, hAxis.Title().Caption(), front.Width());
      // Uses the strip that hTitleH reserved at the bottom of the room, centred under the plot
      // rather than under the whole picture.
      chartdraw::Text(c, (front.Left + front.Right - int(TextSize(c, cap).cx)) / 2, room.Bottom - hTitleH + 2, cap);
    }
  }
}
