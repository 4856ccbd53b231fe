// Screen cursors as SDL cursors: the standard shapes as the desktop's own,
// the program's drag shapes drawn from small pictures made here.
#pragma once

#include <string>

struct SDL_Cursor;

// A new cursor for a shape name of the window system (Cursor.h's CursorName);
// unknown names take the arrow. The caller frees it with SDL_FreeCursor.
SDL_Cursor* MakeSdlCursor(const std::string& name);
