// What the drop-down popups of controls share (a combo box's list, a date
// picker's month calendar): a popup window under its control that never takes
// activation, so the control keeps the focus and its keys; it holds the mouse,
// so a click anywhere else, or another window taking the mouse, closes it.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win32/Window.h"

class TDropDownWindow {
public:
  virtual ~TDropDownWindow();
  TDropDownWindow(const TDropDownWindow&) = delete;
  TDropDownWindow& operator=(const TDropDownWindow&) = delete;

  HWND Handle() const { return hwnd_; }

protected:
  TDropDownWindow() = default;
  // Makes the window at a screen point, shows it painted and takes the mouse.
  void Open(TPoint screen, int width, int height);
  TRect ClientArea() const;
  virtual void Paint(HDC dc) = 0;
  // The owner closes (and frees) the window: nothing of it may be touched afterwards.
  virtual void Close() = 0;
  // Messages the base leaves to the popup (a button press inside it among them).
  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);

private:
  static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = 0;
};
