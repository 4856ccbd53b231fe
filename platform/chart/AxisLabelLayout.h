// Which of an axis's labels are drawn when they do not all have room: every
// k-th, for the smallest k that keeps the drawn ones apart. A label is never
// left out alone between drawn ones (it would read as a missing label, not
// as a step), so k is 1 or at least 3, and the first drawn label is chosen
// so that neither end of the axis starts or ends with a single left-out one.
#pragma once

#include <vector>

#include "platform/vcl/Graphics.h"

namespace chartdraw {

// boxes: each label's box in label order; alongX: the labels stand side by
// side along x (else one above another along y); gap: the least room left
// between two drawn boxes along the axis. True for each label to draw. Where
// no step keeps the ends free of a single left-out label (two labels with
// room for one), the smallest step that keeps the drawn ones apart is taken.
std::vector<bool> ChooseShownLabels(const std::vector<TRect>& boxes, bool alongX, int gap);

}  // namespace chartdraw
