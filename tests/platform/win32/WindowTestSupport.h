// A recording window class and a fixture that leaves the window system
// clean, shared by the window-system tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/win32/Caret.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Input.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message reaching a window of the test classes is logged; a test may
// hook one message number to answer it itself.
class MessageLog {
public:
  static MessageLog& Instance();
  std::vector<Logged> entries;
  std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> handlers;

  void Clear() { entries.clear(); }
  // The logged messages of one window, or of any window with hwnd 0, whose number is in the list.
  std::vector<Logged> Of(HWND hwnd, std::initializer_list<UINT> messages) const;
  std::vector<UINT> Numbers(HWND hwnd, std::initializer_list<UINT> messages) const;
  size_t Count(HWND hwnd, UINT message) const;
};

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr const char* kTestClass = "OrvTestWindow";
inline constexpr const char* kDblClickClass = "OrvTestDblClk";

class WindowSystemTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A visible top-level popup at a screen rectangle.
  HWND TopLevel(int x, int y, int w, int h, DWORD style = 0, const char* cls = kTestClass);
  // A visible child at a rectangle of the parent's client area.
  HWND Child(HWND parent, int x, int y, int w, int h, DWORD style = 0, const char* cls = kTestClass);
  // Pumps everything pending, then forgets the log.
  void Settle();

  MessageLog& log = MessageLog::Instance();
  std::vector<HWND> made_;
};
