// The clipboard of this process. CF_TEXT holds NUL-terminated text in the
// program's code page, UTF-8; CF_UNICODETEXT holds UTF-16. Either text form
// is made from the other on request, as the system does. Another program holding the clipboard can be
// simulated, so callers' failure paths can be tested. Text met on the desktop
// has its lines end in LF there and in CR LF here, whichever way it goes.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Win32Types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

// FALSE while another window (or the simulated other program) has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Needs the clipboard open; the opener becomes its owner.
BOOL EmptyClipboard();
// Needs the clipboard open. On success the clipboard owns the block (it
// frees it when replaced or emptied) and the handle is returned; on failure 0,
// and the block stays the caller's.
HANDLE SetClipboardData(UINT format, HANDLE block);
// Needs the clipboard open; the block stays the clipboard's.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT RegisterClipboardFormatA(const char* name);
inline UINT RegisterClipboardFormat(const char* name) { return RegisterClipboardFormatA(name); }
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// The whole open/empty/set/close sequence for CF_TEXT; false when the clipboard is busy.
bool SetClipboardText(std::string_view utf8);
// The CF_TEXT text up to its first NUL; false when the clipboard is busy or holds no text.
bool GetClipboardText(std::string* utf8);

// Simulates another program holding the clipboard open.
void SetClipboardBusy(bool busy);
// Empties and closes the clipboard, clears the busy flag (tests start clean).
void ResetClipboard();
