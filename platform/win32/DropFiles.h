// Files dropped on a window. A window that accepts files gets WM_DROPFILES
// with an HDROP in wParam; it reads the names and the point, then frees the
// drop with DragFinish. Names are UTF-8 (the wide form gives UTF-16).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Win32Types.h"

// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. buffer null: the length of name
// index (terminator not counted). Otherwise copies at most size - 1 units and
// a terminator and returns the units copied; 0 for a bad drop or index.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size);
inline UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  return DragQueryFileA(drop, index, buffer, size);
}
// The drop point in the client coordinates of the window; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

// The dropped names in order (empty for a bad drop).
std::vector<std::string> DroppedFiles(HDROP drop);
// Drops not yet finished: the leak check of tests.
size_t LiveDropCount();
