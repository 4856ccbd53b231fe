// Made-up mouse and keyboard input for tests. It enters through the same
// calls a presentation back end uses (InputQueue.h), so messages are queued
// exactly as for real input; pump them with ProcessPendingMessages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/InputQueue.h"
#include "platform/win32/Win32Types.h"

// Modifier keys held around a key press or click.
enum KeyModifier : unsigned {
  kModNone = 0,
  kModShift = 1,
  kModCtrl = 2,
  kModAlt = 4,
};

class InputSimulator {
public:
  // The pointer to a screen point, or to a point in a window's client area.
  void MoveTo(POINT screen);
  void MoveTo(HWND hwnd, int x, int y);
  void Press(MouseButton button = MouseButton::Left);
  void Release(MouseButton button = MouseButton::Left);
  // Move, press, release, with modifiers held around the press.
  void Click(HWND hwnd, int x, int y, MouseButton button = MouseButton::Left, unsigned modifiers = kModNone);
  // Two clicks at the same place and time: a double click for CS_DBLCLKS windows.
  void DoubleClick(HWND hwnd, int x, int y, MouseButton button = MouseButton::Left);
  // Press at one point, move in steps to another, release there.
  void Drag(HWND hwnd, POINT from, POINT to, int steps = 4, MouseButton button = MouseButton::Left);
  // Notches of the wheel (positive: away from the user).
  void Wheel(int notches);

  void KeyDown(BYTE vk);
  void KeyUp(BYTE vk);
  // Modifiers down, the key down and up, modifiers up.
  void KeyPress(BYTE vk, unsigned modifiers = kModNone);
  // UTF-8 text typed as characters (WM_CHAR per code point).
  void Type(std::string_view utf8);

  // Files dropped at a point of a window's client area; false when no window takes them.
  bool DropFiles(HWND hwnd, int x, int y, const std::vector<std::string>& files);

private:
  void Modifiers(unsigned modifiers, bool down);
};
