// Pie and chord masks against a plain reference that measures every pixel's
// angle with atan2, for radials on the axes, just short of a full turn, tiny
// and wide sweeps, boxes with even and odd sides, and clipped boxes. Where a
// pixel centre lies exactly on a radial the reference's rounding may fall
// either way, so only those pixels may differ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/win32/Raster.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct Geometry {
  RECT box;
  double cx, cy, rx, ry;
  explicit Geometry(const RECT& b)
      : box(b), cx((b.left + b.right) / 2.0), cy((b.top + b.bottom) / 2.0), rx((b.right - b.left) / 2.0),
        ry((b.bottom - b.top) / 2.0) {}
  bool InEllipse(int x, int y) const {
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  }
  double Angle(double px, double py) const {
    // Screen y grows downward, so it is subtracted the other way round to make angles run
    // counter-clockwise; the result is brought into 0 to 2 pi.
    const double a = std::atan2(cy - py, px - cx);
    return a < 0 ? a + 2 * kPi : a;
  }
  // A point far out on the radial at `degrees`, counter-clockwise from +x.
  POINT Radial(double degrees) const {
    const double a = degrees * kPi / 180;
    // The distance keeps rounding to whole pixels from turning the radial much: for the 161 by 131
    // box it is 4 * 146 + 50 = 634, so the rounding shifts the angle by less than 0.07 degrees.
    const double far = 4 * (rx + ry) + 50;
    return POINT{int(std::lround(cx + std::cos(a) * far)), int(std::lround(cy - std::sin(a) * far))};
  }
};

bool ReferencePie(const Geometry& g, POINT start, POINT end, int x, int y) {
  if (!g.InEllipse(x, y)) return false;
  const double as = g.Angle(start.x, start.y);
  // Adding two full turns keeps fmod's argument positive. From 270 to 0 degrees: 0 - 270 + 720 =
  // 450, which leaves a sweep of 90.
  const double sweep = std::fmod(g.Angle(end.x, end.y) - as + 4 * kPi, 2 * kPi);
  // Equal directions mean a full turn, not an empty slice.
  if (sweep == 0) return true;
  // The pixel's angle is measured from the start radial in the same way, and both radials count as
  // inside.
  return std::fmod(g.Angle(x + 0.5, y + 0.5) - as + 4 * kPi, 2 * kPi) <= sweep;
}

bool ReferenceChord(const Geometry& g, POINT start, POINT end, int x, int y) {
  if (!g.InEllipse(x, y)) return false;
  auto onEllipse = [&](double a, double* ux, double* uy) {
    const double c = std::cos(a), s = std::sin(a);
    // The distance from the centre to the ellipse in direction a, because the point (t * c, t * s)
    // then satisfies the ellipse equation.
    const double t = 1.0 / std::sqrt(c * c / (g.rx * g.rx) + s * s / (g.ry * g.ry));
    *ux = t * c;
    *uy = t * s;
  };
  double sx, sy, ex, ey;
  onEllipse(g.Angle(start.x, start.y), &sx, &sy);
  onEllipse(g.Angle(end.x, end.y), &ex, &ey);
  const double px = x + 0.5 - g.cx, py = g.cy - (y + 0.5);
  // The cross product tells the side of the line from start to end. With y upward, the
  // counter-clockwise arc lies where it is negative: on a unit circle from (1,0) to (0,1), the
  // point (0.7,0.7) gives -0.4. Equal end points give 0 everywhere, so the whole ellipse is kept.
  return (ex - sx) * (py - sy) - (ey - sy) * (px - sx) <= 0;
}

// Whether the pixel centre lies exactly on the radial through p (doubled
// coordinates keep it in integers).
bool OnRadial(const RECT& b, POINT p, int x, int y) {
  // Twice the centre. In the box from y 10 to 141 this is 151, so row 75 gives qy = 0 and lies on
  // a horizontal radial; with bottom 140 it is 150, qy is odd, and no row can.
  const int64_t ox = int64_t(b.left) + b.right, oy = int64_t(b.top) + b.bottom;
  const int64_t rx = 2 * int64_t(p.x) - ox, ry = oy - 2 * int64_t(p.y);
  const int64_t qx = 2 * int64_t(x) + 1 - ox, qy = oy - (2 * int64_t(y) + 1);
  // A zero cross product puts the pixel on the line through the centre, and the dot product
  // rejects the half pointing away from p.
  return rx * qy - ry * qx == 0 && rx * qx + ry * qy >= 0;
}

struct Case {
  // from plus sweep may pass 360, as in 359 and 359; the sine and cosine in Radial take care of
  // the wrap.
  double from;   // degrees
  double sweep;  // degrees; 360 names the same radial twice
};

constexpr Case kCases[] = {
    {0, 90},    {90, 90},   {180, 90},  {270, 90},   {0, 180},   {90, 180},  {270, 180},  {359, 1},
    {0, 359},   {359, 359}, {90, 270},  {45, 200},   {10, 0.3},  {200, 0.1}, {0, 360},    {123, 360},
    {300, 120}, {30, 30},   {181, 178}, {179, 182},  {0, 1},     {90, 0.5},  {270, 359.5}};

// Sides of 161 by 131, 160 by 130, 105 by 55 with a negative left edge, and a tiny 7 by 4.
constexpr RECT kBoxes[] = {{20, 10, 181, 141}, {20, 10, 180, 140}, {-30, 5, 75, 60}, {40, 40, 47, 44}};

std::string Describe(const RECT& b, const Case& c) {
  return "box " + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
         std::to_string(b.bottom) + " from " + std::to_string(c.from) + " sweep " + std::to_string(c.sweep);
}

TEST(SectorMask, PieMatchesTheAngleReference) {
  for (const RECT& box : kBoxes) {
    const Geometry g(box);
    for (const Case& c : kCases) {
      // A full turn reuses the same point, because computing it again from a larger angle could
      // round to a neighbour and change the case.
      const POINT start = g.Radial(c.from), end = c.sweep == 360 ? start : g.Radial(c.from + c.sweep);
      const ShapeMask mask = ShapeMask::Sector(box, start, end, false);
      int set = 0;
      // The margin of two pixels catches a mask that spills outside its box.
      for (int y = box.top - 2; y < box.bottom + 2; ++y)
        for (int x = box.left - 2; x < box.right + 2; ++x) {
          const bool want = ReferencePie(g, start, end, x, y);
          set += want;
          if (mask.Get(x, y) == want) continue;
          EXPECT_TRUE(OnRadial(box, start, x, y) || OnRadial(box, end, x, y))
              << Describe(box, c) << ": pixel " << x << "," << y << " should be " << want;
        }
      // Guards against comparing nothing with nothing. Narrower sweeps are left out because they
      // may contain no pixel centre in a small box.
      if (c.sweep >= 45) {
        EXPECT_GT(set, 0) << Describe(box, c);
      }
    }
  }
}

TEST(SectorMask, AFullTurnIsTheEllipse) {
  for (const RECT& box : kBoxes) {
    const Geometry g(box);
    const POINT p = g.Radial(77);
    const ShapeMask pie = ShapeMask::Sector(box, p, p, false);
    const ShapeMask ellipse = ShapeMask::Ellipse(box);
    // Any single direction would do for the full turn; the two masks must agree on every pixel,
    // with no allowance for the radial.
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) ASSERT_EQ(pie.Get(x, y), ellipse.Get(x, y)) << x << "," << y;
  }
}

TEST(SectorMask, ChordMatchesTheLineReference) {
  for (const RECT& box : kBoxes) {
    const Geometry g(box);
    for (const Case& c : kCases) {
      const POINT start = g.Radial(c.from), end = c.sweep == 360 ? start : g.Radial(c.from + c.sweep);
      const ShapeMask mask = ShapeMask::Sector(box, start, end, true);
      // Unlike the pie, the chord gets no exception for pixels on a radial, and the first
      // difference ends the test.
      for (int y = box.top - 2; y < box.bottom + 2; ++y)
        for (int x = box.left - 2; x < box.right + 2; ++x)
          ASSERT_EQ(mask.Get(x, y), ReferenceChord(g, start, end, x, y)) << Describe(box, c) << " at " << x << "," << y;
    }
  }
}

// A drawable area that cuts the ellipse: the mask holds the reference's pixels
// inside that area and nothing outside it.
TEST(SectorMask, ALimitCutsThePie) {
  const RECT box{20, 10, 181, 141};
  // Cuts the ellipse on the left, right and bottom, while its top edge lies above the box and cuts
  // nothing there.
  const RECT limit{60, 0, 130, 100};
  const Geometry g(box);
  for (const Case& c : kCases) {
    const POINT start = g.Radial(c.from), end = c.sweep == 360 ? start : g.Radial(c.from + c.sweep);
    const ShapeMask mask = ShapeMask::Sector(box, start, end, false, &limit);
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        const bool inLimit = x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
        const bool want = inLimit && ReferencePie(g, start, end, x, y);
        if (mask.Get(x, y) == want) continue;
        // The allowance for radials holds only within the limit; a pixel set outside it is always
        // a failure.
        EXPECT_TRUE(inLimit && (OnRadial(box, start, x, y) || OnRadial(box, end, x, y)))
            << Describe(box, c) << ": pixel " << x << "," << y;
      }
  }
}

TEST(SectorMask, ArcTestAgreesWithThePie) {
  const RECT box{20, 10, 180, 140};
  const Geometry g(box);
  for (const Case& c : kCases) {
    const POINT start = g.Radial(c.from), end = c.sweep == 360 ? start : g.Radial(c.from + c.sweep);
    const ShapeMask pie = ShapeMask::Sector(box, start, end, false);
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (g.InEllipse(x, y)) {
          ASSERT_EQ(ShapeMask::InArc(box, start, end, x, y), pie.Get(x, y)) << Describe(box, c);
        }
  }
}

}  // namespace
