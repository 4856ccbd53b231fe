// The back end under the window system, in the manner of a toolkit's window
// and screen drivers: the window system above is the same for every back end;
// a driver only mirrors top-level windows, shows their pixels, feeds native
// input through InputQueue.h and waits for events. The headless driver
// (the default) has a virtual screen and no native input.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include <string>

#include "platform/win32/Win32Types.h"
#include "platform/win32/Window.h"

class WindowDriver {
public:
  virtual ~WindowDriver() = default;

  virtual SIZE ScreenSize() const = 0;

  // The desktop draws the border and caption of top-level windows with a
  // caption; the window system then leaves its own out (see Window.h, WindowKind).
  virtual bool DrawsFrames() const { return false; }

  // Top-level windows, as the window system changes them. A window's kind
  // (GetWindowKind) is settled before it is first shown.
  virtual void WindowCreated(HWND) {}
  virtual void WindowDestroyed(HWND) {}
  virtual void WindowShown(HWND, bool /*visible*/) {}
  virtual void WindowMoved(HWND, const RECT& /*screenRect*/) {}
  virtual void WindowTitleChanged(HWND, std::string_view /*utf8*/) {}
  // The window moved in the stacking order of the top-level windows.
  virtual void WindowRestacked(HWND) {}
  // The program made another top-level window active (0: none).
  virtual void ActiveWindowChanged(HWND /*active*/) {}
  // The mouse capture moved (0: released): while a window holds it, the
  // pointer's events reach the program wherever the pointer goes.
  virtual void CaptureChanged(HWND /*holder*/) {}
  // Pixels of a top-level window changed inside area (window coordinates).
  virtual void Present(HWND, const RECT& /*area*/) {}

  virtual void CursorShapeChanged(HCURSOR) {}
  // The program moved the pointer (SetCursorPos).
  virtual void CursorWarped(POINT) {}
  virtual void Beep(UINT /*type*/) {}

  // The clipboard's text meets the desktop's: the program put this text on it,
  // or is about to read it and takes the desktop's text when there is some.
  virtual void ClipboardTextSet(std::string_view /*utf8*/) {}
  virtual bool DesktopClipboardText(std::string* /*utf8*/) { return false; }

  // Input can still arrive while the program waits (a real display). Loops that
  // track a held button wait for it only then; headless they use what is queued.
  virtual bool HasNativeInput() const { return false; }

  // The message loop has nothing to deliver: feed pending native input, and
  // wait at most timeoutMs (negative: no limit) for input or Wake().
  virtual void WaitForEvents(int64_t timeoutMs) = 0;
  // Ends a wait; any thread may call it.
  virtual void Wake() = 0;
};

// The driver in use; the headless one until another is installed.
WindowDriver& GetWindowDriver();
// Installs a driver (null: back to a new headless one).
void SetWindowDriver(std::unique_ptr<WindowDriver> driver);

// A driver with a virtual screen of the given size and no native input.
std::unique_ptr<WindowDriver> MakeHeadlessDriver(int screenWidth = 1280, int screenHeight = 1024);
