#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/chart/AxisLabelLayout.h"

namespace {

// n labels of one width side by side, pitch apart: "#" drawn, "." left out.
std::string Drawn(int n, int width, int pitch, int gap) {
  std::vector<TRect> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back(TRect(i * pitch, 0, i * pitch + width, 12));
  std::string marks;
  for (bool shown : chartdraw::ChooseShownLabels(boxes, true, gap)) marks += shown ? '#' : '.';
  return marks;
}

TEST(AxisLabelLayout, EveryLabelOrEveryThirdOrMoreNeverALoneGap) {
  struct Case {
    int n, width, pitch, gap;
    const char* drawn;
  };
  for (Case c : {
           Case{1, 500, 10, 0, "#"},             // one label has no neighbour to crowd
           Case{10, 20, 20, 0, "##########"},    // touching boxes do not overlap
           Case{10, 20, 20, 2, "#..#..#..#"},    // a gap asked for: every second would leave lone gaps
           Case{11, 30, 20, 0, "..#..#..#.."},   // every third from the first would end on a lone gap
           Case{12, 30, 20, 0, "#..#..#..#.."},  // ends on two left out
           Case{9, 70, 20, 0, "#...#...#"},      // needs more than every third
           Case{2, 30, 20, 0, "#."},             // no step helps: the first alone
       }) {
    EXPECT_EQ(Drawn(c.n, c.width, c.pitch, c.gap), c.drawn) << c.n << " labels " << c.width << " wide, " << c.pitch
                                                            << " apart, gap " << c.gap;
  }
}

TEST(AxisLabelLayout, LabelsOneAboveAnotherFromTheBottomUp) {
  // Up an axis the boxes' extent along y counts, in whichever order the
  // labels come (an axis's first value at the bottom).
  std::vector<TRect> up;
  for (int i = 0; i < 7; ++i) up.push_back(TRect(0, 300 - i * 10, 40, 300 - i * 10 + 14));
  EXPECT_EQ(chartdraw::ChooseShownLabels(up, false, 0),
            (std::vector<bool>{true, false, false, true, false, false, true}));
  for (TRect& box : up) box.Bottom = box.Top + 10;
  EXPECT_EQ(chartdraw::ChooseShownLabels(up, false, 0), std::vector<bool>(7, true));
}

}  // namespace
