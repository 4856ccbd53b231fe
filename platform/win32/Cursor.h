// Cursor shapes: a table of the standard shapes and of named ones the
// program registers (its cursor resources). The shape in use goes to the
// window driver.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Win32Types.h"

inline bool IS_INTRESOURCE(const char* p) { return (uintptr_t(p) >> 16) == 0; }
inline const char* MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<const char*>(uintptr_t(id)); }
#define MAKEINTRESOURCE(id) MAKEINTRESOURCEA(WORD(id))

// The standard shapes, as resource numbers (IS_INTRESOURCE).
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline const char* const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline const char* const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline const char* const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline const char* const IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline const char* const IDC_SIZE = MAKEINTRESOURCEA(32640);
inline const char* const IDC_ICON = MAKEINTRESOURCEA(32641);
inline const char* const IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline const char* const IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline const char* const IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline const char* const IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline const char* const IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline const char* const IDC_NO = MAKEINTRESOURCEA(32648);
inline const char* const IDC_HAND = MAKEINTRESOURCEA(32649);
inline const char* const IDC_APPSTARTING = MAKEINTRESOURCEA(32650);
inline const char* const IDC_HELP = MAKEINTRESOURCEA(32651);

// A standard shape (any instance), a registered named one (compared
// case-blind) or one the program carries (CursorResources.h); 0 when there
// is no such cursor.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
inline HCURSOR LoadCursor(HINSTANCE instance, const char* name) { return LoadCursorA(instance, name); }
// Adds a named cursor (a program resource) with its hot spot; registering a
// name again returns the existing cursor.
HCURSOR RegisterNamedCursor(std::string_view name, POINT hotSpot);
// The shape's name ("IDC_ARROW", or the registered name); empty for 0 and unknown handles.
std::string CursorName(HCURSOR cursor);
BOOL GetCursorHotSpot(HCURSOR cursor, POINT* hotSpot);
// Shared cursors stay; this only checks the handle.
BOOL DestroyCursor(HCURSOR cursor);

// Returns the previous shape.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
