/*
 * Picks the labels to draw by trial. For each step from 1 upwards it lists candidate indices,
 * checks their spans along the axis for overlap, then checks the runs of left-out labels. The
 * first pattern to pass both tests wins, and the first that merely keeps its labels apart is held
 * in reserve. The functions share no state.
 */
#include "platform/chart/AxisLabelLayout.h"

#include <algorithm>

namespace chartdraw {

namespace {

struct Span {
  int from;
  int to;  // exclusive
};

// Labels phase, phase + k, phase + 2k, ...
std::vector<int> EveryKth(int n, int k, int phase) {
  std::vector<int> picked;
  for (int i = phase; i < n; i += k) picked.push_back(i);
  return picked;
}

bool KeptApart(const std::vector<Span>& spans, const std::vector<int>& picked, int gap) {
  std::vector<Span> drawn;
  drawn.reserve(picked.size());
  for (int i : picked) drawn.push_back(spans[size_t(i)]);
  // Label order need not be pixel order: on a vertical axis, rising values have falling y. Once
  // sorted, comparing neighbours finds any overlap.
  std::sort(drawn.begin(), drawn.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  for (size_t j = 1; j < drawn.size(); ++j)
    if (drawn[j - 1].to + gap > drawn[j].from) return false;
  return true;
}

// Every run of left-out labels is empty or at least two long.
bool NoLoneGap(int n, int k, int phase) {
  auto fine = [](int run) { return run == 0 || run >= 2; };
  // Index of the last label drawn. With n = 8, k = 3 and phase 0 it is 6, which leaves 7 alone, so
  // the pattern fails; phase 2 draws 2 and 5 and leaves a pair at each end.
  const int last = phase + (n - 1 - phase) / k * k;
  const bool interior = last > phase;
  return fine(phase) && fine(n - 1 - last) && (!interior || fine(k - 1));
}

}  // namespace

std::vector<bool> ChooseShownLabels(const std::vector<TRect>& boxes, bool alongX, int gap) {
  const int n = int(boxes.size());
  std::vector<bool> shown(size_t(n), true);
  if (n < 2) return shown;
  std::vector<Span> spans;
  spans.reserve(boxes.size());
  for (const TRect& b : boxes) spans.push_back(alongX ? Span{b.Left, b.Right} : Span{b.Top, b.Bottom});

  std::vector<int> chosen, fallback;
  for (int k = 1; k <= n && chosen.empty(); ++k) {
    // Phase 2 mends a single left-out label at the far end that phase 0 leaves.
    for (int phase : {0, 2}) {
      if (phase >= std::min(k, n)) continue;
      std::vector<int> picked = EveryKth(n, k, phase);
      if (!KeptApart(spans, picked, gap)) continue;
      if (NoLoneGap(n, k, phase)) {
        chosen = std::move(picked);
        break;
      }
      if (fallback.empty()) fallback = std::move(picked);
    }
  }
  if (chosen.empty()) chosen = fallback.empty() ? std::vector<int>{0} : fallback;
  std::fill(shown.begin(), shown.end(), false);
  for (int i : chosen) shown[size_t(i)] = true;
  return shown;
}

}  // namespace chartdraw
