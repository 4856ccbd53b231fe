// Where input enters the window system: a presentation back end calls these
// with native events, the input simulator with made-up ones. Each call
// updates the pointer and key state at once and queues the Win32 message
// for the window that receives it: mouse messages go to the capture holder,
// else to the deepest visible, enabled window under the pointer (inside the
// top-level window the desktop delivered the event to, when the back end
// names one: the desktop's stacking order is the one the user sees); key and
// character messages go to the focus window; the wheel to the focus window,
// else to the window under the pointer. A window the pointer leaves gets
// WM_MOUSELEAVE carrying the pointer's position in its client coordinates
// and the MK_ flags, so leave handlers can read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Win32Types.h"

enum class MouseButton { Left, Right, Middle };

// delivered: the top-level window the desktop gave the event to (0: the
// program's own stacking order decides, as for simulated input).
void FeedMouseMove(POINT screen, HWND delivered = 0);
// The pointer left every window of the program (into another program's).
void FeedMouseLeave();
// At the current pointer position. A second press of the same button on the
// same window of a CS_DBLCLKS class, within the double-click time and four
// pixels, becomes WM_xBUTTONDBLCLK.
void FeedMouseButton(MouseButton button, bool down, HWND delivered = 0);
// delta in WHEEL_DELTA steps (120 per notch); positive is away from the user.
void FeedMouseWheel(int delta, HWND delivered = 0);
// vk may name a left or right modifier (VK_LSHIFT...); the message carries
// the generic key (VK_SHIFT). With Alt held (and not Ctrl) the messages are
// WM_SYSKEYDOWN/WM_SYSKEYUP. A desktop that sends the key's text itself
// (through FeedChar) says so, and TranslateMessage then makes no character of
// the key, so none arrives twice or in another layout's letter.
void FeedKey(BYTE vk, bool down, bool desktopSendsText = false);
// The mark such a key message carries in a bit of lParam that Win32 leaves unused.
constexpr uint32_t kKeyTextFromDesktop = 1u << 25;
// The mark the release of Alt carries (another unused bit) when no other key
// or button was pressed while it was down: such a press enters the menu bar.
constexpr uint32_t kKeyMenuTapped = 1u << 26;
// A character typed through an input method (a Unicode code point). Text
// the desktop sends for the key pressed just before (FeedKey with
// desktopSendsText) goes to the window that key went to.
void FeedChar(uint32_t codepoint);
// Files dropped at a screen point on the nearest window (or ancestor) that
// accepts files; false when none does or the list is empty.
bool FeedDropFiles(POINT screen, const std::vector<std::string>& files, HWND delivered = 0);
