// The sheet's versions of the interactive engine's view operations.
#include "QolnLib/grid/vCellEngine.h"

bool vCellEngine::IsInvalidRegions() { return InvalidRects.count > 0; }

bool vCellEngine::ProcessCommandKey(uint16_t /*key*/) { return false; }

void vCellEngine::SetVisualSize(int32_t width, int32_t height) {
  VisualWidth = width;
  VisualHeight = height;
  if (AutoResizeLastColumn) ResizeLastColumn();
}

void vCellEngine::SetFocus(bool focused) {
  if (Focused && focused) return;
  vPainter<vEngineDisplayDriver> painter(DisplayDriver, AskWindowHandle());
  Focused = focused;
  // The text edit engine keeps the window's caret itself; the editor hears
  // of the focus as the sheet does.
  if (InplaceEdit) InplaceEdit->SetFocus(focused);
}
