/*
 * Gives a popup its window and turns window messages into calls on the object. Open creates the
 * window and stores the object's pointer in it, and WndProc reads that pointer back to reach
 * Paint, Close or Message. Since the window holds the mouse, presses outside it arrive here too
 * and close it. Close may free the object, so WndProc touches nothing of it afterwards.
 */
#include "platform/vcl/DropDownWindow.h"

#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/WindowSystem.h"

namespace {

const char* kDropDownClass = "OrvDropDown";

void EnsureDropDownClass(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = kDropDownClass;
  RegisterClassA(&wc);
  done = true;
}

}  // namespace

void TDropDownWindow::Open(TPoint screen, int width, int height) {
  EnsureDropDownClass(&TDropDownWindow::WndProc);
  hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDropDownClass, "", WS_POPUP | WS_BORDER, screen.x,
                          screen.y, width, height, 0, 0, 0, nullptr);
  // Until this is set, WndProc finds no object and leaves the messages sent during creation to
  // DefWindowProc.
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, LONG_PTR(this));
  SetWindowKind(hwnd_, WindowKind::DropDown);
  ShowWindow(hwnd_, SW_SHOWNA);
  InvalidateRect(hwnd_, nullptr, TRUE);
  // Paint runs inside this call, so a popup needs its drawing data ready before Open.
  UpdateWindow(hwnd_);
  // Holding the mouse keeps clicks here from activating the popup, and lets a
  // click anywhere else close it.
  SetCapture(hwnd_);
}

TDropDownWindow::~TDropDownWindow() {
  if (!hwnd_) return;
  // Cleared first, so the messages caused by releasing the mouse and destroying the window no
  // longer reach an object being destroyed.
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
  if (GetCapture() == hwnd_) ReleaseCapture();
  DestroyWindow(hwnd_);
}

TRect TDropDownWindow::ClientArea() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  return TRect(client.left, client.top, client.right, client.bottom);
}

LRESULT TDropDownWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd_, message, wParam, lParam);
}

LRESULT TDropDownWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TDropDownWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      self->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Claims the background is erased, so Paint has to cover the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (!self->ClientArea().Contains(TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) self->Close();
      else self->Message(message, wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the popup goes, as it would lose a click.
      if (HWND(lParam) != hwnd) self->Close();
      return 0;
    default: return self->Message(message, wParam, lParam);
  }
}
