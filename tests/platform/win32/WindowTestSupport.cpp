/*
 * Records the messages that the test windows receive and returns the window system to an empty
 * state around each test. RecordingProc appends to the single MessageLog before it looks for a
 * handler, so a hooked message is logged as well. The fixture registers two classes on that
 * procedure and keeps the windows made by TopLevel and Child in made_, which TearDown empties of
 * live windows.
 */
#include "tests/platform/win32/WindowTestSupport.h"

#include <algorithm>

MessageLog& MessageLog::Instance() {
  static MessageLog log;
  return log;
}

std::vector<Logged> MessageLog::Of(HWND hwnd, std::initializer_list<UINT> messages) const {
  std::vector<Logged> out;
  for (const Logged& e : entries)
    if ((hwnd == 0 || e.hwnd == hwnd) && std::find(messages.begin(), messages.end(), e.message) != messages.end())
      out.push_back(e);
  return out;
}

std::vector<UINT> MessageLog::Numbers(HWND hwnd, std::initializer_list<UINT> messages) const {
  std::vector<UINT> out;
  for (const Logged& e : Of(hwnd, messages)) out.push_back(e.message);
  return out;
}

size_t MessageLog::Count(HWND hwnd, UINT message) const { return Of(hwnd, {message}).size(); }

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageLog& log = MessageLog::Instance();
  log.entries.push_back(Logged{hwnd, message, wParam, lParam});
  auto it = log.handlers.find(message);
  if (it != log.handlers.end()) return it->second(hwnd, wParam, lParam);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void WindowSystemTest::SetUp() {
  // A class name can be registered only once, so the static's initializer does this on the first
  // SetUp of the process.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = kTestClass;
    RegisterClassA(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kDblClickClass;
    RegisterClassA(&wc);
    return true;
  }();
  (void)registered;
  DiscardQueuedMessages();
  KillAllTimers();
  ResetInputState();
  ResetClipboard();
  log.Clear();
  log.handlers.clear();
}

void WindowSystemTest::TearDown() {
  // Handlers may capture locals of the test body, which are gone by now, and DestroyWindow below
  // still sends messages.
  log.handlers.clear();
  // Newest first; IsWindow passes over handles that the test, or the destruction of a parent,
  // already ended.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it)
    if (IsWindow(*it)) DestroyWindow(*it);
  DiscardQueuedMessages();
  KillAllTimers();
  ResetInputState();
  EXPECT_EQ(LiveWindowCount(), 0u);
}

HWND WindowSystemTest::TopLevel(int x, int y, int w, int h, DWORD style, const char* cls) {
  HWND hwnd = CreateWindowExA(0, cls, "top", WS_POPUP | WS_VISIBLE | style, x, y, w, h, 0, 0, 0, nullptr);
  EXPECT_NE(hwnd, 0u);
  made_.push_back(hwnd);
  return hwnd;
}

HWND WindowSystemTest::Child(HWND parent, int x, int y, int w, int h, DWORD style, const char* cls) {
  HWND hwnd = CreateWindowExA(0, cls, "child", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, 0, 0, nullptr);
  EXPECT_NE(hwnd, 0u);
  made_.push_back(hwnd);
  return hwnd;
}

void WindowSystemTest::Settle() {
  ProcessPendingMessages();
  log.Clear();
}
