#include "platform/win32/MessageLoop.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32/DesktopEvents.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowTable.h"

using namespace windowsys;

namespace {

struct Entry {
  MSG msg;
  bool input = false;
  BYTE vk = 0;  // the key or button whose state this input changes (0: none)
  bool down = false;
  bool toKeyboard = false;  // goes to the window that has the keyboard when taken
  uint32_t stroke = 0;      // the keystroke a key-down and the desktop's text for it share
  // The window that had the keyboard when the desktop took it from the
  // program: keyboard input typed before goes there while no window has it.
  HWND typedTo = 0;
};

struct Queue {
  std::mutex mutex;  // posting may come from other threads
  std::deque<Entry> posted;
  std::deque<Entry> input;
  bool quit = false;
  int quitCode = 0;
  DWORD lastTime = 0;
  POINT lastPos{};
  // The last keystroke whose key-down was taken, and the window it went to:
  // text of it that comes later follows it there.
  uint32_t takenStroke = 0;
  HWND strokeWindow = 0;
};

Queue& Q() {
  static Queue queue;
  return queue;
}

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (filter == HWND(-1)) {
    if (m.hwnd != 0) return false;
  } else if (filter != 0 && m.hwnd != filter && !IsChild(filter, m.hwnd)) {
    return false;
  }
  return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT pt{};
  GetCursorPos(&pt);
  return MSG{hwnd, message, wParam, lParam, GetTickCount(), pt};
}

// Only the first `count` entries may be taken.
bool TakeFrom(std::deque<Entry>& q, size_t count, HWND filter, UINT first, UINT last, bool remove, Entry* out) {
  for (auto it = q.begin(); it != q.begin() + std::ptrdiff_t(std::min(count, q.size())); ++it) {
    if (!Matches(it->msg, filter, first, last)) continue;
    *out = *it;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

// The text of a keystroke goes where its key-down went.
void PinToStroke(Entry& e, HWND hwnd) {
  e.toKeyboard = false;
  e.msg.hwnd = hwnd;
}

bool IsKeyDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }

// How many input entries may be taken now. While no window has the keyboard
// (the one that had it was just closed, and the window that gets it back is
// not known yet) keyboard input waits, and what came after it waits behind
// it: none of it is lost or overtaken.
size_t TakeableInput() {
  const std::deque<Entry>& input = Q().input;
  if (KeyboardTarget()) return input.size();
  for (size_t i = 0; i < input.size(); ++i)
    if (input[i].toKeyboard && !input[i].typedTo) return i;
  return input.size();
}

bool PeekQueued(MSG* msg, HWND filter, UINT first, UINT last, UINT remove) {
  const bool take = remove & PM_REMOVE;
  Entry e;
  {
    std::lock_guard lock(Q().mutex);
    if (TakeFrom(Q().posted, Q().posted.size(), filter, first, last, take, &e)) {
      *msg = e.msg;
      return true;
    }
    // Keyboard input goes where the keyboard is now: a key taken before
    // may have moved it.
    const HWND keyboard = KeyboardTarget();
    for (Entry& queued : Q().input)
      if (queued.toKeyboard) queued.msg.hwnd = keyboard ? keyboard : queued.typedTo;
    if (!TakeFrom(Q().input, TakeableInput(), filter, first, last, take, &e)) {
      if (!Q().quit) return false;
      *msg = MSG{0, WM_QUIT, WPARAM(Q().quitCode), 0, GetTickCount(), {}};
      GetCursorPos(&msg->pt);
      if (take) Q().quit = false;
      return true;
    }
    if (take && e.stroke && IsKeyDown(e.msg.message)) {
      Q().takenStroke = e.stroke;
      Q().strokeWindow = e.msg.hwnd;
      for (Entry& queued : Q().input)
        if (queued.stroke == e.stroke && queued.toKeyboard) PinToStroke(queued, e.msg.hwnd);
    }
  }
  *msg = e.msg;
  if (take) {
    if (e.vk) ApplyRetrievedKey(e.vk, e.down);
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) OnMouseMessageRetrieved(*msg);
  }
  return true;
}

}  // namespace

namespace windowsys {

namespace {

void QueueInput(Entry entry) {
  {
    std::lock_guard lock(Q().mutex);
    // Text that comes after its key-down was taken; none when the window
    // the key went to is gone, as that window's queued text would be.
    if (entry.stroke && entry.stroke == Q().takenStroke && !IsKeyDown(entry.msg.message)) {
      if (!Q().strokeWindow) return;
      PinToStroke(entry, Q().strokeWindow);
    }
    Q().input.push_back(entry);
  }
  GetWindowDriver().Wake();
}

}  // namespace

void PostInput(const MSG& msg, BYTE vk, bool down) { QueueInput(Entry{msg, true, vk, down}); }

void PostKeyboardInput(const MSG& msg, BYTE vk, bool down, uint32_t stroke) {
  QueueInput(Entry{msg, true, vk, down, true, stroke});
}

void ForgetWindowMessages(HWND hwnd) {
  std::lock_guard lock(Q().mutex);
  auto dead = [hwnd](const Entry& e) {
    // A drop nobody will read would never be freed.
    if (e.msg.hwnd == hwnd && e.msg.message == WM_DROPFILES) DragFinish(HDROP(e.msg.wParam));
    // Keyboard input finds its window when it is taken.
    return e.msg.hwnd == hwnd && !e.toKeyboard;
  };
  std::erase_if(Q().posted, dead);
  std::erase_if(Q().input, dead);
  for (Entry& e : Q().input)
    if (e.typedTo == hwnd) e.typedTo = 0;
  if (Q().strokeWindow == hwnd) Q().strokeWindow = 0;
}

void KeyboardInputTypedTo(HWND hwnd) {
  std::lock_guard lock(Q().mutex);
  for (Entry& e : Q().input)
    if (e.toKeyboard && !e.typedTo) e.typedTo = hwnd;
}

bool KeyboardInputTypedBeforeLeaving() {
  std::lock_guard lock(Q().mutex);
  return std::any_of(Q().input.begin(), Q().input.end(), [](const Entry& e) { return e.toKeyboard && e.typedTo; });
}

}  // namespace windowsys

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : std::vector<HWND>(Find(Desktop())->children)) Send(top, message, wParam, lParam);
    return 0;
  }
  if (IsDesktop(hwnd)) return 0;
  return Send(hwnd, message, wParam, lParam);
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT, uintptr_t* result) {
  if (hwnd != HWND_BROADCAST && !IsWindow(hwnd)) return 0;
  LRESULT r = SendMessageA(hwnd, message, wParam, lParam);
  if (result) *result = uintptr_t(r);
  return 1;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : std::vector<HWND>(Find(Desktop())->children)) PostMessageA(top, message, wParam, lParam);
    return TRUE;
  }
  if (hwnd != 0 && !IsWindow(hwnd)) return FALSE;
  {
    std::lock_guard lock(Q().mutex);
    Q().posted.push_back(Entry{Stamp(hwnd, message, wParam, lParam)});
  }
  GetWindowDriver().Wake();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  {
    std::lock_guard lock(Q().mutex);
    Q().quit = true;
    Q().quitCode = exitCode;
  }
  GetWindowDriver().Wake();
}

BOOL PeekMessageA(MSG* msg, HWND filter, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  GetWindowDriver().WaitForEvents(0);
  FeedHeldActivation();
  bool found = PeekQueued(msg, filter, first, last, remove);
  if (!found && filter != HWND(-1) && InRange(WM_PAINT, first, last)) {
    if (HWND h = NextWindowToPaint(filter)) {
      *msg = Stamp(h, WM_PAINT, 0, 0);
      found = true;
    }
  }
  if (!found && filter != HWND(-1) && InRange(WM_TIMER, first, last))
    found = TakeTimerMessage(filter, (remove & PM_REMOVE) != 0, msg);
  if (found && (remove & PM_REMOVE)) {
    Q().lastTime = msg->time;
    Q().lastPos = msg->pt;
  }
  return found ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND filter, UINT first, UINT last) {
  if (!msg || (filter != 0 && filter != HWND(-1) && !IsWindow(filter))) return -1;
  for (;;) {
    if (PeekMessageA(msg, filter, first, last, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    WaitMessage();
  }
}

BOOL WaitMessage() {
  uint64_t due = 0;
  int64_t timeout = -1;
  if (NextTimerDue(&due)) {
    uint64_t now = GetTickCount64();
    timeout = due > now ? int64_t(due - now) : 0;
  }
  GetWindowDriver().WaitForEvents(timeout);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  // The desktop sends this key's text itself.
  if (uint32_t(msg->lParam) & kKeyTextFromDesktop) return TRUE;
  BYTE state[256];
  GetKeyboardState(state);
  uint32_t ch = VirtualKeyToChar(UINT(msg->wParam), state);
  if (!ch) return TRUE;
  MSG c = *msg;
  c.message = m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wParam = ch;
  {
    std::lock_guard lock(Q().mutex);
    Q().posted.push_front(Entry{c});
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (!IsTimerProc(msg->hwnd, UINT_PTR(msg->wParam), proc)) return 0;
    proc(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), GetTickCount());
    return 0;
  }
  if (msg->hwnd == 0 || !IsWindow(msg->hwnd)) return 0;
  if (msg->message == WM_PAINT) {
    SendPaint(msg->hwnd);
    return 0;
  }
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetQueueStatus(UINT flags) {
  UINT present = 0;
  {
    std::lock_guard lock(Q().mutex);
    if (!Q().posted.empty()) present |= QS_POSTMESSAGE;
    const size_t takeable = TakeableInput();
    for (size_t i = 0; i < takeable; ++i) {
      const UINT m = Q().input[i].msg.message;
      if (m == WM_MOUSEMOVE) present |= QS_MOUSEMOVE;
      else if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) present |= QS_MOUSEBUTTON;
      else if (m >= WM_KEYFIRST && m <= WM_KEYLAST) present |= QS_KEY;
    }
  }
  if ((flags & QS_PAINT) && NextWindowToPaint(0)) present |= QS_PAINT;
  uint64_t due = 0;
  if ((flags & QS_TIMER) && NextTimerDue(&due) && due <= GetTickCount64()) present |= QS_TIMER;
  present &= flags;
  return DWORD(MAKELONG(present, present));
}

DWORD GetMessageTime() { return Q().lastTime; }

DWORD GetMessagePos() { return DWORD(MAKELONG(Q().lastPos.x, Q().lastPos.y)); }

UINT RegisterWindowMessageA(const char* name) {
  if (!name || !*name) return 0;
  static std::map<std::string, UINT> names;
  std::string key(name);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  if (names.size() >= 0x4000) return 0;
  UINT id = UINT(0xC000 + names.size());
  names.emplace(key, id);
  return id;
}

size_t ProcessPendingMessages() {
  size_t handled = 0;
  MSG msg;
  // Each timer fires at most once per call, however slow its handler.
  struct TimerLimit {
    uint64_t previous = LimitTimersTo(GetTickCount64());
    ~TimerLimit() { LimitTimersTo(previous); }
  } limit;
  // Bounded, so a handler that posts to itself for ever cannot hang the caller.
  while (handled < 1000000) {
    {
      std::lock_guard lock(Q().mutex);
      if (Q().quit && Q().posted.empty() && Q().input.empty()) break;
    }
    if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++handled;
  }
  return handled;
}

bool QuitRequested(int* exitCode) {
  std::lock_guard lock(Q().mutex);
  if (Q().quit && exitCode) *exitCode = Q().quitCode;
  return Q().quit;
}

void DiscardQueuedMessages() {
  std::lock_guard lock(Q().mutex);
  for (const auto* q : {&Q().posted, &Q().input})
    for (const Entry& e : *q)
      if (e.msg.message == WM_DROPFILES) DragFinish(HDROP(e.msg.wParam));
  Q().posted.clear();
  Q().input.clear();
  Q().quit = false;
  Q().quitCode = 0;
  Q().takenStroke = 0;
  Q().strokeWindow = 0;
}
