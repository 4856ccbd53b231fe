/*
 * Builds gestures from single Feed calls: Click and Drag start with MoveTo and then use Press and
 * Release. Nothing is remembered between calls here, so a bare Press, Release or Wheel acts
 * wherever the last move left the pointer. No call waits for its messages to be handled.
 */
#include "platform/win32/InputSimulator.h"

#include "platform/rtl/Utf8.h"
#include "platform/win32/Input.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

void InputSimulator::MoveTo(POINT screen) { FeedMouseMove(screen); }

void InputSimulator::MoveTo(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  FeedMouseMove(p);
}

void InputSimulator::Press(MouseButton button) { FeedMouseButton(button, true); }

void InputSimulator::Release(MouseButton button) { FeedMouseButton(button, false); }

// Sends the left-hand keys; kModShift | kModAlt (5) gives VK_LSHIFT, then VK_LMENU.
void InputSimulator::Modifiers(unsigned modifiers, bool down) {
  if (modifiers & kModShift) FeedKey(VK_LSHIFT, down);
  if (modifiers & kModCtrl) FeedKey(VK_LCONTROL, down);
  if (modifiers & kModAlt) FeedKey(VK_LMENU, down);
}

void InputSimulator::Click(HWND hwnd, int x, int y, MouseButton button, unsigned modifiers) {
  MoveTo(hwnd, x, y);
  Modifiers(modifiers, true);
  Press(button);
  Release(button);
  Modifiers(modifiers, false);
}

// The second press follows with no move or wait between, which keeps it within the double-click
// limits.
void InputSimulator::DoubleClick(HWND hwnd, int x, int y, MouseButton button) {
  Click(hwnd, x, y, button);
  Press(button);
  Release(button);
}

void InputSimulator::Drag(HWND hwnd, POINT from, POINT to, int steps, MouseButton button) {
  MoveTo(hwnd, from.x, from.y);
  Press(button);
  // With no step at all the button would come up at the start point.
  if (steps < 1) steps = 1;
  // Positions are taken now: the window may move while the drag is handled.
  POINT a = from, b = to;
  ClientToScreen(hwnd, &a);
  ClientToScreen(hwnd, &b);
  // The last step lands exactly on b: x from 10 to 20 in 4 steps gives 12, 15, 17, 20.
  for (int i = 1; i <= steps; ++i)
    MoveTo(POINT{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
  Release(button);
}

void InputSimulator::Wheel(int notches) { FeedMouseWheel(notches * WHEEL_DELTA); }

void InputSimulator::KeyDown(BYTE vk) { FeedKey(vk, true); }

void InputSimulator::KeyUp(BYTE vk) { FeedKey(vk, false); }

void InputSimulator::KeyPress(BYTE vk, unsigned modifiers) {
  Modifiers(modifiers, true);
  FeedKey(vk, true);
  FeedKey(vk, false);
  Modifiers(modifiers, false);
}

void InputSimulator::Type(std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    Utf8Char c = DecodeUtf8At(utf8, pos);
    FeedChar(c.cp);
    // A zero length still advances one byte, or the loop would never end.
    pos += c.len ? c.len : 1;
  }
}

bool InputSimulator::DropFiles(HWND hwnd, int x, int y, const std::vector<std::string>& files) {
  POINT p{x, y};
  if (!ClientToScreen(hwnd, &p)) return false;
  return FeedDropFiles(p, files);
}
