// Where the marks of a pie go. Slices side by side put their marks' tips
// close together; the boxes are stacked on each side of the pie so that none
// covers another or the pie itself.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/chart/ChartDrawPlot.h"

namespace chartdraw {

namespace {

constexpr int kGap = 2;      // between two boxes
constexpr int kClear = 3;    // between a box and the pie

// A mark box's height as DrawMark draws it for a text of height cy.
int BoxHeight(const PieMark& m) { return m.text.cy / 2 * 2 + 3; }

// How far the pie reaches to either side of its centre at the height nearest
// to its middle within [top, bottom): its ellipse, and below the ellipse's
// middle the side walls of its depth.
int HalfWidthWithin(int top, int bottom, TPoint center, int rx, int ry, int depth) {
  int y = std::clamp(center.y, top, bottom - 1);
  int dy = y < center.y ? center.y - y : std::max(0, y - center.y - depth);
  if (dy >= ry) return 0;
  const double r = double(dy) / ry;
  return int(std::ceil(rx * std::sqrt(1 - r * r)));
}

}  // namespace

std::vector<TRect> LayOutPieMarks(const std::vector<PieMark>& marks, TPoint center, int rx, int ry, int depth,
                                  const TRect& outer) {
  std::vector<TRect> boxes(marks.size());
  for (const bool right : {false, true}) {
    std::vector<size_t> side;
    for (size_t i = 0; i < marks.size(); ++i)
      if (marks[i].right == right && marks[i].text.cx > 0) side.push_back(i);
    // When the side cannot hold every box, the marks of the smallest slices go.
    std::stable_sort(side.begin(), side.end(), [&](size_t a, size_t b) { return marks[a].share > marks[b].share; });
    int needed = 0;
    for (size_t i : side) needed += BoxHeight(marks[i]) + kGap;
    while (!side.empty() && needed - kGap > outer.Height()) {
      needed -= BoxHeight(marks[side.back()]) + kGap;
      side.pop_back();
    }
    // Top to bottom as their tips lie; each box as near its tip as the one
    // above allows, then the lowest ones pushed back up into the picture.
    std::stable_sort(side.begin(), side.end(), [&](size_t a, size_t b) { return marks[a].tip.y < marks[b].tip.y; });
    std::vector<int> top(side.size());
    int below = outer.Top - kGap;
    for (size_t k = 0; k < side.size(); ++k) {
      const PieMark& m = marks[side[k]];
      top[k] = std::max(m.tip.y - m.text.cy / 2 - 1, below + kGap);
      below = top[k] + BoxHeight(m);
    }
    int limit = outer.Bottom;
    for (size_t k = side.size(); k-- > 0;) {
      const int h = BoxHeight(marks[side[k]]);
      top[k] = std::min(top[k], limit - h);
      limit = top[k] - kGap;
    }
    for (size_t k = 0; k < side.size(); ++k) {
      const PieMark& m = marks[side[k]];
      const int h = BoxHeight(m), w = m.text.cx + 5;
      const int reach = HalfWidthWithin(top[k], top[k] + h, center, rx, ry, depth) + kClear;
      TRect box;
      if (right) {
        const int left = std::min(std::max<int>(m.tip.x, center.x + reach), outer.Right - w);
        box = TRect(left, top[k], left + w, top[k] + h);
      } else {
        const int end = std::max(std::min<int>(m.tip.x, center.x - reach), outer.Left + w);
        box = TRect(end - w, top[k], end, top[k] + h);
      }
      boxes[side[k]] = box;
    }
  }
  return boxes;
}

}  // namespace chartdraw
