// A point: column and row in the grid and the text engine, pixel x and y in
// the drawing layer. Used as a plain value and as an array element.
#pragma once

#include "QolnLib/core/GeometryMath.h"

template <class T>
class vPoint {
public:
  T x;
  T y;

  vPoint() : x(0), y(0) {}
  vPoint(T x_, T y_) : x(x_), y(y_) {}

  void Offset(T dx, T dy) {
    x = vGeometryDetail::AddClamped(x, dx);
    y = vGeometryDetail::AddClamped(y, dy);
  }

  friend bool operator==(const vPoint& a, const vPoint& b) { return a.x == b.x && a.y == b.y; }
};
