// Widths and heights fitted to what the cells show.
#include <algorithm>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellEngineArrays.h"

using namespace vGridDetail;

void vCellEngine::MeasureCellValue(int col, int row, bool apply, bool /*minimizeW*/, bool minimizeH,
                                   const vRect<int>& limits, int objIndex) {
  CheckFirstCell(true);
  Cell2Rect(col, row, WorkRect);
  vRect<int> rect = WorkRect;
  DrawCellOwn(col, row, rect, objIndex, nullptr, true);
  if (!apply) return;
  const int w = Detect.MeasuredWidth;
  const int h = Detect.MeasuredHeight;
  Detect.MaxMeasuredWidth = std::max(Detect.MaxMeasuredWidth, w);
  if (int16_t* width = Shown(ColWidths, col); width && *width < w)
    *width = ClampSize(w < limits.left ? limits.left : limits.right < w ? limits.right : w);
  if (int16_t* height = Shown(RowHeights, row)) {
    if (*height < h)
      *height = ClampSize(h < limits.top ? limits.top : limits.bottom < h ? limits.bottom : h);
    else if (minimizeH)
      *height = ClampSize(std::max(limits.top, h));
  }
}

// A fresh paint bracket may hold a fresh device context: whatever presets
// were selected before are not selected there.
static void ForgetActivePresets(vEngineDisplayDriver* driver) {
  if (driver) driver->ActivePen = driver->ActiveBrush = driver->ActiveFont = -1;
}

void vCellEngine::DoAutocorrectCellsSize() {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  ForgetActivePresets(DisplayDriver);
  // Each object that asks to be fitted is measured at its top-left cell.
  for (int i = 0; i < Objects.count; ++i) {
    const vCellObject* o = Objects.itemPtrs.data[i];
    if (!o || !(o->autoGrowSize || o->minimizeW || o->minimizeH)) continue;
    MeasureCellValue(o->rect.left, o->rect.top, o->autoGrowSize, o->minimizeW, o->minimizeH, FitLimits(), i);
  }
  if (AutoResizeLastColumn) ResizeLastColumn();
}

void vCellEngine::AutocorrectCellsSizeInRange(const vRect<int>& range, bool fitColumns, bool shrinkRows) {
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  ForgetActivePresets(DisplayDriver);
  vRect<int> r;
  range.GetNormalized(r);
  for (int c = r.left; c <= r.right; ++c) {
    // Each column starts from nothing, so it ends as wide as its widest cell.
    Detect.MaxMeasuredWidth = 0;
    for (int row = r.top; row <= r.bottom; ++row)
      MeasureCellValue(c, row, true, fitColumns, shrinkRows, FitLimits(), -2);
    if (fitColumns)
      if (int16_t* width = Shown(ColWidths, c)) *width = ClampSize(Detect.MaxMeasuredWidth);
  }
}
