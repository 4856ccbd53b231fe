// Coordinate arithmetic shared by vPoint and vRect: shifting a coordinate
// stops at the type's limits instead of wrapping round to the far side.
#pragma once

#include <limits>
#include <type_traits>

namespace vGeometryDetail {

template <class T>
T AddClamped(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    T r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
  } else {
    return a + b;
  }
}

}  // namespace vGeometryDetail
