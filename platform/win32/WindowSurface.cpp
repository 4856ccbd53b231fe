/*
 * Keeps the one program-wide set of hooks; until something installs a set, each is null.
 */
#include "platform/win32/WindowSurface.h"

namespace {

WindowSurfaceHooks& Hooks() {
  static WindowSurfaceHooks hooks;
  return hooks;
}
}  // namespace

void SetWindowSurfaceHooks(const WindowSurfaceHooks& hooks) { Hooks() = hooks; }

const WindowSurfaceHooks& GetWindowSurfaceHooks() { return Hooks(); }
