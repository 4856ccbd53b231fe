// The classic look of a window's frame: borders, the caption with its
// title, the client edge and the window's own scroll bars, drawn through the
// drawing library on the whole-window context. Nothing is drawn when the
// drawing library offers no such context.
#pragma once

#include "platform/win32/Win32Types.h"

void PaintFrame(HWND hwnd);
