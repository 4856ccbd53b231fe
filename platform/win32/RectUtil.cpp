// The rectangle helpers of user32; right and bottom lie outside, and a
// rectangle without width or height is empty.
#include <algorithm>

#include "platform/win32/Drawing.h"

namespace {
// Crossed edges count as empty just like equal ones, so callers can compute a rectangle first and
// test it afterwards.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }

// A null pointer is reported as an empty rectangle.
BOOL IsRectEmpty(const RECT* r) { return !r || Empty(*r) ? TRUE : FALSE; }

// Negative amounts shrink and may cross the edges: left 0, right 4 with dx -3 becomes left 3,
// right 1, which IsRectEmpty reports as empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  *r = RECT{r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
  return TRUE;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
  return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Inputs that don't meet give crossed edges: spans 0 to 10 and 20 to 30 yield left 20, right 10.
  // Building in r lets out be the same rectangle as a or b.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (Empty(r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  if (Empty(*a) && Empty(*b)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  // An empty input must not take part in the min and max below, or its coordinates would stretch
  // the result: all zeros joined with left 50 would start at 0.
  if (Empty(*a)) {
    *out = *b;
    return TRUE;
  }
  if (Empty(*b)) {
    *out = *a;
    return TRUE;
  }
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL SubtractRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r = *a;
  RECT cut;
  if (IntersectRect(&cut, a, b)) {
    // Only a cut through the whole width or height leaves a rectangle.
    if (cut.left == r.left && cut.right == r.right) {
      // Taking {0,0,10,4} from {0,0,10,10} leaves {0,4,10,10}. A band through the middle touches
      // neither edge and leaves r whole; a full cover moves top down to bottom, so r ends up
      // empty.
      if (cut.top == r.top) r.top = cut.bottom;
      else if (cut.bottom == r.bottom) r.bottom = cut.top;
    } else if (cut.top == r.top && cut.bottom == r.bottom) {
      if (cut.left == r.left) r.left = cut.right;
      else if (cut.right == r.right) r.right = cut.left;
    }
  }
  if (Empty(r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}

// Coordinates are compared, not pixels, so two empty rectangles with different edges are unequal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                            : FALSE;
}

BOOL CopyRect(RECT* out, const RECT* src) {
  if (!out || !src) return FALSE;
  *out = *src;
  return TRUE;
}
