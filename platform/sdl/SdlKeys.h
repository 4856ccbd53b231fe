// Keys of the desktop as the window system names them: Windows virtual-key
// codes (letters and digits by the layout's Latin letter, or by their place on
// a US keyboard where the layout has none), left and right modifiers apart.
#pragma once

#include <cstdint>

#include "platform/win32/Win32Types.h"

// 0 for keys the window system has no code for.
BYTE VirtualKeyFromSdl(int scancode, int32_t keycode, uint16_t modifiers);
// Whether the desktop sends the text of this key itself (SDL_TEXTINPUT) while
// the given modifiers are held: then no character is made of the key press.
bool DesktopTypesKey(BYTE vk, bool control, bool leftAlt);
