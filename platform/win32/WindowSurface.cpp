#include "platform/win32/WindowSurface.h"

#include "platform/win32/WindowDC.h"

namespace {

// The drawing library installs its hooks when its window-pixel unit starts;
// naming one of its functions here makes sure the linker keeps that unit in
// every program that paints, even one that never calls it directly.
[[maybe_unused]] void (*volatile const kDrawingLibraryHooks)() = &InstallWindowSurfaceHooks;

WindowSurfaceHooks& Hooks() {
  static WindowSurfaceHooks hooks;
  return hooks;
}
}  // namespace

void SetWindowSurfaceHooks(const WindowSurfaceHooks& hooks) { Hooks() = hooks; }

const WindowSurfaceHooks& GetWindowSurfaceHooks() { return Hooks(); }
