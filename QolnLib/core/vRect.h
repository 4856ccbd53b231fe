// A rectangle in Windows order (left, top, right, bottom), so a pixel
// rectangle passes to the drawing calls coordinate by coordinate.
//
// The type holds no rule on whether right and bottom are inside: the grid's
// cell ranges count both ends in (and may be stored with their corners in
// either order), the drawing layer's pixel rectangles leave the right and
// bottom edges out. The operations below say which reading they use.
#pragma once

#include <algorithm>

#include "QolnLib/core/GeometryMath.h"

template <class T>
class vRect {
public:
  T left;
  T top;
  T right;
  T bottom;

  vRect() : left(0), top(0), right(0), bottom(0) {}
  vRect(T left_, T top_, T right_, T bottom_) : left(left_), top(top_), right(right_), bottom(bottom_) {}

  // Writes this rectangle with each coordinate pair in ascending order into
  // out, which may be this rectangle itself.
  void GetNormalized(vRect& out) const {
    const T l = left, t = top, r = right, b = bottom;
    if (l > r) {
      out.left = r;
      out.right = l;
    } else {
      out.left = l;
      out.right = r;
    }
    if (t > b) {
      out.top = b;
      out.bottom = t;
    } else {
      out.top = t;
      out.bottom = b;
    }
  }

  // Makes this rectangle the normalised form of src, which may be this one.
  void SetNormalized(const vRect& src) {
    const T l = src.left, t = src.top, r = src.right, b = src.bottom;
    left = std::min(l, r);
    top = std::min(t, b);
    right = std::max(l, r);
    bottom = std::max(t, b);
  }

  bool IsNormalized() const { return left <= right && top <= bottom; }

  // A cell range: both ends inside, corners in either order.
  bool ContainsCell(T x, T y) const {
    vRect n;
    GetNormalized(n);
    return n.left <= x && x <= n.right && n.top <= y && y <= n.bottom;
  }

  // A pixel rectangle: the right and bottom edges are outside, so an
  // unnormalised or empty rectangle contains nothing.
  bool ContainsPixel(T x, T y) const { return left <= x && x < right && top <= y && y < bottom; }

  void Offset(T dx, T dy) {
    left = vGeometryDetail::AddClamped(left, dx);
    right = vGeometryDetail::AddClamped(right, dx);
    top = vGeometryDetail::AddClamped(top, dy);
    bottom = vGeometryDetail::AddClamped(bottom, dy);
  }

  // This rectangle becomes the cells that the ranges a and b (corners in
  // either order) have in common, normalised. False, and all coordinates 0,
  // when they share no cell. a or b may be this rectangle.
  bool IntersectCells(const vRect& a, const vRect& b) {
    vRect na, nb;
    a.GetNormalized(na);
    b.GetNormalized(nb);
    const vRect r(std::max(na.left, nb.left), std::max(na.top, nb.top), std::min(na.right, nb.right),
                  std::min(na.bottom, nb.bottom));
    *this = r.IsNormalized() ? r : vRect();
    return r.IsNormalized();
  }

  // This rectangle becomes the pixels that a and b have in common. False, and
  // all coordinates 0, when that is empty (as an empty or unnormalised input
  // always gives). a or b may be this rectangle.
  bool IntersectPixels(const vRect& a, const vRect& b) {
    const vRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
    const bool any = r.left < r.right && r.top < r.bottom;
    *this = any ? r : vRect();
    return any;
  }

  friend bool operator==(const vRect& a, const vRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};
