// The in-place configurator prepares its editors for many cells at once: each
// cell is offered to it as in painting, with the caching flag set, so that it
// can fill a cache of its own instead of drawing.
#include <algorithm>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vInplaceConfigurator.h"

namespace {

// Caching and its value hold for the length of one offer.
class CachingOffer {
public:
  CachingOffer(CELLDETECT& detect, bool value) : detect_(detect) {
    detect_.Caching = true;
    detect_.CacheValue = value ? 1 : 0;
  }
  ~CachingOffer() {
    detect_.Caching = false;
    detect_.CacheValue = 0;
  }
  CachingOffer(const CachingOffer&) = delete;
  CachingOffer& operator=(const CachingOffer&) = delete;

private:
  CELLDETECT& detect_;
};

}  // namespace

void vCellEngine::CreateRectOfCache(const vRect<int>& cells, bool value) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  for (int c = cells.left; c <= cells.right; ++c) {
    vRect<int> rect;
    Cell2Rect3(c, cells.top, rect);
    for (int r = cells.top; r <= cells.bottom; ++r) {
      const CachingOffer offer(Detect, value);
      ShowThruEditConfigurator(c, r, rect, nullptr, &Detect);
    }
  }
}

void vCellEngine::CreatePointsOfCache(vArray<POINT>& cells, bool value) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  for (int32_t i = 0; i < cells.count; ++i) {
    const POINT p = cells.data[i];
    vRect<int> rect;
    Cell2Rect3(p.x, p.y, rect);
    const CachingOffer offer(Detect, value);
    ShowThruEditConfigurator(p.x, p.y, rect, nullptr, &Detect);
  }
}

void vCellEngine::UpdateRectsOfCache(ObjArray<vRect<int>> ranges, bool /*ignored*/) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  ShrinkSelectionSizes(ranges, ColCount, RowCount);
  for (int32_t i = 0; i < ranges.count; ++i) {
    vRect<int> n;
    ranges.data[i].GetNormalized(n);
    CreateRectOfCache(n, false);
  }
}

int vCellEngine::CreateRectOfEdits(const vRect<int>& cells, bool setWidths) {
  CheckFirstCell(true);
  vInplaceConfigurator* configurator = InplaceConfigurator;
  const bool noScrollBefore = configurator && configurator->NoScrollOnOpen;
  if (configurator) configurator->NoScrollOnOpen = true;
  int tallest = 4;
  for (int r = cells.top; r <= cells.bottom; ++r)
    for (int c = cells.left; c <= cells.right; ++c) {
      vRect<int> rect;
      Cell2Rect(c, r, rect);
      CreateInplaceEdit(rect, vPoint<int>(c, r), false, false, true, true);
      tallest = std::max(tallest, int(Detect.EditWantedHeight));
      if (setWidths) ChangeColsWidth(Detect.EditWantedWidth, c, c);
    }
  // The configurator may have been replaced meanwhile: only the one set here is reset.
  if (configurator && InplaceConfigurator == configurator) configurator->NoScrollOnOpen = noScrollBefore;
  return tallest;
}
