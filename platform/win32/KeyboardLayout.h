// Keyboard layouts by name ("00000419"). Only the names are kept: keys are
// read with one layout and text is Unicode throughout, so switching layouts
// (which callers do around clipboard writes) changes nothing else.
#pragma once

#include "platform/win32/Win32Types.h"

using HKL = HANDLE;

constexpr UINT KLF_ACTIVATE = 0x00000001;
constexpr int KL_NAMELENGTH = 9;

// The active layout's name, 8 hex digits and a terminator.
BOOL GetKeyboardLayoutNameA(char* name);
inline BOOL GetKeyboardLayoutName(char* name) { return GetKeyboardLayoutNameA(name); }
// 0 unless name is 8 hex digits; with KLF_ACTIVATE the layout becomes the active one.
HKL LoadKeyboardLayoutA(const char* name, UINT flags);
inline HKL LoadKeyboardLayout(const char* name, UINT flags) { return LoadKeyboardLayoutA(name, flags); }
// Returns the previous layout; 0 for a layout never loaded.
HKL ActivateKeyboardLayout(HKL layout, UINT flags);
HKL GetKeyboardLayout(DWORD threadId);
