#include "platform/sdl/SdlDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/rtl/Utf8.h"
#include "platform/sdl/SdlCursors.h"
#include "platform/sdl/SdlKeyboardMoves.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/X11Desktop.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/DesktopEvents.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowDC.h"

namespace {

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT WindowRectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

bool KeyHeld(int vk) { return GetAsyncKeyState(vk) < 0; }

}  // namespace

std::unique_ptr<SdlWindowDriver> SdlWindowDriver::Create(std::string* error) {
  // The program closes its own windows: the last one closed is no quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Double clicks are the window system's to find; the desktop keeps its
  // screen saver; a click that activates a window is a click too.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window surface is the desktop's own image of the window: no texture,
  // no GPU (a software GL would redraw the whole window at every caret blink).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Ctrl+C in the terminal and the session's SIGTERM end the program as they
  // end any other; SDL would turn them into a quit event nobody asked for.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL's X driver keeps the handler it finds at its start and sets it back
  // before it closes its connections, whose errors still waiting (a wake-up
  // sent to a window just destroyed) then meet it: Xlib's own would end the
  // program at its exit.
  if (const char* x = std::getenv("DISPLAY"); x && *x) InstallX11ErrorHandler();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  const char* videoDriver = SDL_GetCurrentVideoDriver();
  if (videoDriver && std::strcmp(videoDriver, "x11") == 0) InstallX11ErrorHandler();
  std::unique_ptr<SdlWindowDriver> driver(new SdlWindowDriver);
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
    driver->screen_ = SIZE{bounds.x + bounds.w, bounds.y + bounds.h};
  driver->wakeEvent_ = SDL_RegisterEvents(1);
  // X's own key events, beside SDL's: they tell a keystroke from a press SDL
  // or the desktop's key repeat made up.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_StartTextInput();
  return driver;
}

std::unique_ptr<SdlWindowDriver> SdlWindowDriver::CreateOnDesktop(std::string* error) {
  struct Desktop {
    const char* driver;
    const char* variable;
  };
  std::vector<Desktop> order;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && std::strcmp(asked, "wayland") == 0) order.push_back({"wayland", "WAYLAND_DISPLAY"});
  order.push_back({"x11", "DISPLAY"});
  order.push_back({"wayland", "WAYLAND_DISPLAY"});
  std::string reasons;
  std::vector<std::string> tried;
  for (const Desktop& desktop : order) {
    const char* display = std::getenv(desktop.variable);
    if (!display || !*display || std::find(tried.begin(), tried.end(), desktop.driver) != tried.end()) continue;
    tried.push_back(desktop.driver);
    // Above SDL_VIDEODRIVER too: a driver it names that shows nothing is no choice.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, desktop.driver, SDL_HINT_OVERRIDE);
    std::string why;
    std::unique_ptr<SdlWindowDriver> driver = Create(&why);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    const char* running = driver ? SDL_GetCurrentVideoDriver() : nullptr;
    if (running && std::strcmp(running, desktop.driver) == 0) return driver;
    if (driver) {
      why = std::string("SDL started its ") + (running ? running : "unknown") + " driver instead";
      driver.reset();
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += std::string(desktop.variable) + " \"" + display + "\" cannot be reached, SDL says: " + why;
  }
  if (error) *error = reasons.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : reasons;
  return nullptr;
}

SdlWindowDriver::~SdlWindowDriver() {
  for (auto& [hwnd, shown] : windows_)
    if (shown.window) SDL_DestroyWindow(shown.window);
  for (Shown& spare : sparePopups_) SDL_DestroyWindow(spare.window);
  for (auto& [name, cursor] : cursors_) SDL_FreeCursor(cursor);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SdlWindowDriver::Shown* SdlWindowDriver::Find(HWND hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

HWND SdlWindowDriver::FromId(uint32_t id) const {
  for (const auto& [hwnd, shown] : windows_)
    if (shown.window && SDL_GetWindowID(shown.window) == id) return hwnd;
  return 0;
}

uint32_t SdlWindowDriver::WindowIdOf(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() || !it->second.window ? 0 : SDL_GetWindowID(it->second.window);
}

void SdlWindowDriver::Make(HWND hwnd, Shown& shown) {
  const WindowKind kind = GetWindowKind(hwnd);
  const RECT r = WindowRectOf(hwnd);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (IsPopupKind(kind)) {
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP |
             (kind == WindowKind::Hint ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_POPUP_MENU);
  } else {
    const LONG style = GetWindowLong(hwnd, GWL_STYLE);
    if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  }
  shown.flags = flags;
  if (IsPopupKind(kind)) {
    auto spare = std::find_if(sparePopups_.begin(), sparePopups_.end(),
                              [flags](const Shown& s) { return s.flags == flags; });
    if (spare != sparePopups_.end()) {
      // Placed and sized as the window system has it when it is shown.
      shown.window = spare->window;
      sparePopups_.erase(spare);
      return;
    }
  }
  // Message boxes and dialogs are dialogs to the window manager too: no
  // minimise or maximise buttons, kept with the window they belong to.
  const bool dialog = kind == WindowKind::Dialog;
  if (dialog) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
  shown.window = SDL_CreateWindow(GetWindowTitle(hwnd).c_str(), int(r.left), int(r.top),
                                  std::max<int>(1, r.right - r.left), std::max<int>(1, r.bottom - r.top), flags);
  if (dialog) {
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    AskForDialogFrame(shown.window, flags & SDL_WINDOW_RESIZABLE);
  }
}

void SdlWindowDriver::PlaceAsTheWindowSystemHasIt(HWND hwnd, Shown& shown) {
  const RECT r = WindowRectOf(hwnd);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(shown.window, &x, &y);
  SDL_GetWindowSize(shown.window, &w, &h);
  const int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
  if (w != width || h != height) SDL_SetWindowSize(shown.window, width, height);
  if (x != r.left || y != r.top) SDL_SetWindowPosition(shown.window, int(r.left), int(r.top));
  shown.dirty = RECT{0, 0, width, height};
  if (!(shown.flags & SDL_WINDOW_BORDERLESS)) {
    shown.placing = true;
    shown.movedByDesktop = false;
    shown.corrected = false;
    shown.asked = POINT{r.left, r.top};
  }
}

void SdlWindowDriver::SettlePlacements() {
  // By handle: what the window system does with a new place may add or
  // remove windows.
  std::vector<HWND> placing;
  for (const auto& [hwnd, shown] : windows_)
    if (shown.placing && shown.movedByDesktop) placing.push_back(hwnd);
  for (HWND hwnd : placing)
    if (Shown* shown = Find(hwnd)) SettlePlacement(hwnd, *shown);
}

void SdlWindowDriver::SettlePlacement(HWND hwnd, Shown& shown) {
  if (!shown.placing || !shown.movedByDesktop || !shown.window) return;
  int x = 0, y = 0;
  SDL_GetWindowPosition(shown.window, &x, &y);
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool framed = SDL_GetWindowBordersSize(shown.window, &top, &left, &bottom, &right) == 0 && (top > 0 || left > 0);
  if (x != shown.asked.x || y != shown.asked.y) {
    // Window managers read a new window's position as its frame's: the client
    // area lands the frame's size away from where it was asked for, and the
    // saved place would creep at every start. Placed again, now that SDL
    // knows the frame, it lands where it was asked.
    if (framed && !shown.corrected && x == shown.asked.x + left && y == shown.asked.y + top) {
      shown.corrected = true;
      shown.movedByDesktop = false;
      SDL_SetWindowPosition(shown.window, int(shown.asked.x), int(shown.asked.y));
      return;
    }
  }
  shown.placing = false;
  const RECT r = WindowRectOf(hwnd);
  if (x != r.left || y != r.top) FeedWindowPlaced(hwnd, RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)});
}

bool SdlWindowDriver::HoldsKeyboard(const Shown& shown) const {
  if (!shown.window) return false;
  // X is asked too: SDL learns that the keyboard came only when it reads
  // the event, and a window closed before that still has it.
  return (hasKeyboard_ && SDL_GetKeyboardFocus() == shown.window) || X11KeyboardIn(shown.window);
}

void SdlWindowDriver::HandKeyboardOn(HWND leaving) {
  // Without a window manager SDL gives every window it shows, popups too,
  // the keyboard, and X takes it from a closed one to no window at all: a
  // closed menu, list or dialog would leave the program deaf to the keyboard.
  // It goes on before the window goes, since X drops the keys typed while no
  // window has it: to the active window (under a menu or list), else to the
  // one that becomes active when a dialog closes.
  HWND heir = GetActiveWindow();
  if (!heir || heir == leaving) heir = EnabledTopWindow(leaving);
  Shown* to = heir == leaving ? nullptr : Find(heir);
  if (to && to->window && to->visible) SDL_SetWindowInputFocus(to->window);
}

void SdlWindowDriver::WindowDestroyed(HWND hwnd) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  if (HoldsKeyboard(it->second)) HandKeyboardOn(hwnd);
  if (Shown& shown = it->second; shown.window && (shown.flags & (SDL_WINDOW_POPUP_MENU | SDL_WINDOW_TOOLTIP))) {
    if (shown.visible) SDL_HideWindow(shown.window);
    sparePopups_.push_back(Shown{shown.window, shown.flags, RECT{}, false});
  } else if (shown.window) {
    // Keys typed ahead of the closing were sent to this window; SDL drops
    // what comes for a window it no longer knows. Once X has handled the
    // hand-over, every such key has arrived: read them all while it lives.
    X11RoundTrip(shown.window);
    SDL_PumpEvents();
    SDL_DestroyWindow(shown.window);
  }
  windows_.erase(it);
}

void SdlWindowDriver::WindowShown(HWND hwnd, bool visible) {
  Shown& shown = windows_[hwnd];
  shown.visible = visible;
  if (!visible) {
    if (HoldsKeyboard(shown)) HandKeyboardOn(hwnd);
    if (shown.window) SDL_HideWindow(shown.window);
    return;
  }
  // A window of no size (the application's own hidden one) has nothing to show.
  const RECT r = WindowRectOf(hwnd);
  if (Empty(r)) return;
  if (!shown.window) Make(hwnd, shown);
  if (!shown.window) return;
  PlaceAsTheWindowSystemHasIt(hwnd, shown);
  SDL_SetWindowTitle(shown.window, GetWindowTitle(hwnd).c_str());
  const WindowKind kind = GetWindowKind(hwnd);
  if (!IsPopupKind(kind)) {
    MINMAXINFO limits{};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (limits.ptMinTrackSize.x > 0 || limits.ptMinTrackSize.y > 0)
      SDL_SetWindowMinimumSize(shown.window, std::max<int>(1, limits.ptMinTrackSize.x),
                               std::max<int>(1, limits.ptMinTrackSize.y));
    if (limits.ptMaxTrackSize.x > 0 && limits.ptMaxTrackSize.y > 0)
      SDL_SetWindowMaximumSize(shown.window, limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y);
  }
  // A dialog stays above the window it was opened from (still the active one now).
  if (kind == WindowKind::Dialog)
    if (Shown* parent = Find(GetActiveWindow()); parent && parent->window && parent != &shown)
      SDL_SetWindowModalFor(shown.window, parent->window);
  SDL_ShowWindow(shown.window);
}

void SdlWindowDriver::WindowMoved(HWND hwnd, const RECT&) {
  Shown* shown = Find(hwnd);
  if (shown && shown->window) PlaceAsTheWindowSystemHasIt(hwnd, *shown);
}

void SdlWindowDriver::WindowTitleChanged(HWND hwnd, std::string_view utf8) {
  if (Shown* shown = Find(hwnd); shown && shown->window) SDL_SetWindowTitle(shown->window, std::string(utf8).c_str());
}

void SdlWindowDriver::WindowRestacked(HWND hwnd) {
  // Forms brought to the top come up on the desktop too; popups are on top anyway.
  Shown* shown = Find(hwnd);
  if (shown && shown->window && shown->visible && !IsPopupKind(GetWindowKind(hwnd)) &&
      GetWindow(hwnd, GW_HWNDFIRST) == hwnd)
    SDL_RaiseWindow(shown->window);
}

void SdlWindowDriver::ActiveWindowChanged(HWND active) {
  Shown* shown = Find(active);
  if (!shown || !shown->window || !shown->visible || SDL_GetKeyboardFocus() == shown->window) return;
  SDL_RaiseWindow(shown->window);
  // While the program has the keyboard, it moves the keyboard between its own
  // windows itself: without a window manager nobody else would, and a closed
  // dialog would leave the keyboard with no window at all.
  if (hasKeyboard_) SDL_SetWindowInputFocus(shown->window);
}

void SdlWindowDriver::CaptureChanged(HWND holder) { SDL_CaptureMouse(holder ? SDL_TRUE : SDL_FALSE); }

void SdlWindowDriver::Present(HWND hwnd, const RECT& area) {
  Shown* shown = Find(hwnd);
  if (!shown) return;
  shown->dirty = Union(shown->dirty, area);
}

void SdlWindowDriver::CursorShapeChanged(HCURSOR cursor) {
  if (!cursor) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  const std::string name = CursorName(cursor);
  SDL_Cursor*& made = cursors_[name];
  if (!made) made = MakeSdlCursor(name);
  if (made) SDL_SetCursor(made);
}

void SdlWindowDriver::CursorWarped(POINT screen) { SDL_WarpMouseGlobal(int(screen.x), int(screen.y)); }

void SdlWindowDriver::ClipboardTextSet(std::string_view utf8) { SDL_SetClipboardText(std::string(utf8).c_str()); }

bool SdlWindowDriver::DesktopClipboardText(std::string* utf8) {
  if (!SDL_HasClipboardText()) return false;
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  *utf8 = MakeValidUtf8(text);
  SDL_free(text);
  return true;
}

void SdlWindowDriver::CopyToWindow(HWND hwnd, Shown& shown) {
  const RECT dirty = shown.dirty;
  shown.dirty = RECT{};
  if (!shown.window || !shown.visible || Empty(dirty)) return;
  Surface* pixels = GetWindowSurface(hwnd);
  SDL_Surface* target = SDL_GetWindowSurface(shown.window);
  if (!pixels || !target) return;
  RECT area{std::max<LONG>(dirty.left, 0), std::max<LONG>(dirty.top, 0),
            std::min<LONG>({dirty.right, pixels->Width(), target->w}),
            std::min<LONG>({dirty.bottom, pixels->Height(), target->h})};
  if (Empty(area)) return;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto* out = static_cast<uint8_t*>(target->pixels) + size_t(area.top) * target->pitch + size_t(area.left) * 4;
  const Uint32 format = target->format->format;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    // The window surface keeps pixels as ours do: whole rows copy as they are.
    for (int y = 0; y < height; ++y)
      std::memcpy(out + size_t(y) * target->pitch, pixels->Row(area.top + y) + area.left, size_t(width) * 4);
  } else {
    for (int y = 0; y < height; ++y)
      SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_ARGB8888, pixels->Row(area.top + y) + area.left, width * 4, format,
                        static_cast<uint8_t*>(target->pixels) + size_t(area.top + y) * target->pitch +
                            size_t(area.left) * target->format->BytesPerPixel,
                        target->pitch);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  const SDL_Rect rect{int(area.left), int(area.top), width, height};
  SDL_UpdateWindowSurfaceRects(shown.window, &rect, 1);
  if (!dumpFolder_.empty()) Dump(hwnd, shown);
}

void SdlWindowDriver::Dump(HWND hwnd, Shown& shown) {
  const unsigned long xwindow = X11WindowOf(shown.window);
  const std::string name = std::to_string(xwindow ? xwindow : hwnd);
  // Written aside and renamed, so a reader never sees half a picture.
  const std::string path = dumpFolder_ + "/" + name + ".png";
  if (Surface* pixels = GetWindowSurface(hwnd); pixels && SaveSurfaceToPng(*pixels, path + ".part")) {
    std::error_code ignored;
    std::filesystem::rename(path + ".part", path, ignored);
  }
}

void SdlWindowDriver::Flush() {
  for (auto& [hwnd, shown] : windows_) CopyToWindow(hwnd, shown);
}

POINT SdlWindowDriver::ScreenPoint(uint32_t windowId, int x, int y) const {
  const RECT r = WindowRectOf(FromId(windowId));
  return POINT{r.left + x, r.top + y};
}

void SdlWindowDriver::HandleWindowEvent(const SDL_Event& e) {
  const HWND hwnd = FromId(e.window.windowID);
  // A window closed by the chord that answered it (Alt+N on a message box)
  // has gone before its focus loss is read; the keyboard left it all the
  // same, and Alt, still held, is only pressed again on the window below.
  if (!hwnd && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keyboardMoves_.KeyboardLeft();
  if (!hwnd) return;
  const RECT r = WindowRectOf(hwnd);
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      FeedCloseRequest(hwnd);
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (Shown* shown = Find(hwnd); shown && shown->placing) {
        // Settled once every event read has been handled.
        shown->movedByDesktop = true;
        break;
      }
      if (e.window.data1 != r.left || e.window.data2 != r.top)
        FeedWindowPlaced(hwnd, RECT{e.window.data1, e.window.data2, e.window.data1 + (r.right - r.left),
                                    e.window.data2 + (r.bottom - r.top)});
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (e.window.data1 != r.right - r.left || e.window.data2 != r.bottom - r.top)
        FeedWindowPlaced(hwnd, RECT{r.left, r.top, r.left + e.window.data1, r.top + e.window.data2});
      // The window surface was made anew: all of it is shown again.
      if (Shown* shown = Find(hwnd)) shown->dirty = RECT{0, 0, e.window.data1, e.window.data2};
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      FeedExpose(hwnd, RECT{0, 0, r.right - r.left, r.bottom - r.top});
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      hasKeyboard_ = true;
      FeedActivation(hwnd);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Into another window of ours, or away from the program: seen once the events are read.
      focusLost_ = true;
      keyboardMoves_.KeyboardLeft();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      if (!GetCapture()) FeedMouseLeave();
      break;
    default:
      break;
  }
}

void SdlWindowDriver::DropFiles(uint32_t windowId) {
  std::vector<std::string> files;
  files.swap(dropped_);
  const HWND hwnd = FromId(windowId);
  if (files.empty() || !hwnd) return;
  // Where the pointer is, when that is over the window the files came to; else its middle.
  const RECT r = WindowRectOf(hwnd);
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  POINT at{x, y};
  if (at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom) {
    GetCursorPos(&at);
    if (at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom)
      at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  FeedDropFiles(at, files, hwnd);
}

void SdlWindowDriver::FeedKeptReleases(const std::vector<SdlKeyboardMoves::Release>& releases) {
  for (const SdlKeyboardMoves::Release& r : releases) FeedKey(r.vk, false, r.desktopSendsText);
}

void SdlWindowDriver::HandleEvent(const SDL_Event& e) {
  // The text of a press dropped as made up goes with it: it is no keystroke
  // of its own, and the one before it has its own text.
  if (e.type == SDL_TEXTINPUT && droppedPressText_) return;
  droppedPressText_ = false;
  switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_DROPCOMPLETE:
      // Other input comes after the releases before it.
      FeedKeptReleases(keyboardMoves_.Take());
      break;
    default:
      break;
  }
  switch (e.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e);
      break;
    case SDL_MOUSEMOTION:
      if (const HWND delivered = FromId(e.motion.windowID))
        FeedMouseMove(ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y), delivered);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The window the desktop delivered the press to is the one the user
      // sees there, whatever the program's own stacking order says.
      const HWND delivered = FromId(e.button.windowID);
      if (!delivered) break;
      MouseButton button;
      if (e.button.button == SDL_BUTTON_LEFT) button = MouseButton::Left;
      else if (e.button.button == SDL_BUTTON_RIGHT) button = MouseButton::Right;
      else if (e.button.button == SDL_BUTTON_MIDDLE) button = MouseButton::Middle;
      else break;
      const POINT at = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
      POINT now{};
      GetCursorPos(&now);
      if (now.x != at.x || now.y != at.y) FeedMouseMove(at, delivered);
      // SDL's click count is left alone: the window system finds double clicks
      // itself, the same way for real and simulated input.
      FeedMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN, delivered);
      break;
    }
    case SDL_MOUSEWHEEL: {
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches) FeedMouseWheel(notches * 120, FromId(e.wheel.windowID));
      break;
    }
    case SDL_SYSWMEVENT: {
      unsigned code = 0;
      bool down = false;
      if (X11KeyEventOf(e.syswm.msg, &code, &down)) keyboardMoves_.DesktopReported(code, down);
      else keyboardMoves_.DesktopReportedOther();
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const BYTE vk = VirtualKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod);
      if (!vk) break;
      // Read once the releases before the key are fed: Alt let go before it
      // makes no command of it.
      auto desktopSendsText = [vk] {
        const bool control = KeyHeld(VK_CONTROL) || vk == VK_LCONTROL || vk == VK_RCONTROL;
        return DesktopTypesKey(vk, control, KeyHeld(VK_LMENU));
      };
      if (e.type == SDL_KEYUP) {
        FeedKeptReleases(keyboardMoves_.Released({vk, desktopSendsText()}));
        break;
      }
      const SdlKeyboardMoves::Press press = keyboardMoves_.Pressed(vk, e.key.repeat != 0);
      if (press == SdlKeyboardMoves::Press::Drop) {
        droppedPressText_ = true;
        break;
      }
      FeedKeptReleases(keyboardMoves_.Take());
      const bool sendsText = desktopSendsText();
      if (press == SdlKeyboardMoves::Press::FeedAfterARelease) FeedKey(vk, false, sendsText);
      FeedKey(vk, true, sendsText);
      break;
    }
    case SDL_TEXTINPUT: {
      // Keys held with Ctrl or the left Alt are commands, not text.
      if (KeyHeld(VK_CONTROL) || KeyHeld(VK_LMENU)) break;
      const std::string_view text(e.text.text);
      for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8At(text, i);
        FeedChar(uint32_t(c.cp));
        i += std::max<size_t>(1, c.len);
      }
      break;
    }
    case SDL_DROPBEGIN:
      dropped_.clear();
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        dropped_.push_back(MakeValidUtf8(e.drop.file));
        SDL_free(e.drop.file);
      }
      break;
    case SDL_DROPCOMPLETE:
      DropFiles(e.drop.windowID);
      break;
    case SDL_DROPTEXT:
      if (e.drop.file) SDL_free(e.drop.file);
      break;
    default:
      break;
  }
}

void SdlWindowDriver::WaitForEvents(int64_t timeoutMs) {
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e)) {
    HandleEvent(e);
    any = true;
  }
  FeedKeptReleases(keyboardMoves_.Take());
  SettlePlacements();
  // What the loop painted shows once nothing is left to paint.
  if (!HIWORD(GetQueueStatus(QS_PAINT))) Flush();
  if (!any && timeoutMs != 0 && !HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_INPUT))) {
    const int wait = timeoutMs < 0 ? -1 : int(std::min<int64_t>(timeoutMs, 0x7FFFFFFF));
    if (wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait)) {
      HandleEvent(e);
      while (SDL_PollEvent(&e)) HandleEvent(e);
      FeedKeptReleases(keyboardMoves_.Take());
      SettlePlacements();
    }
  }
  if (focusLost_) {
    focusLost_ = false;
    if (!SDL_GetKeyboardFocus()) {
      hasKeyboard_ = false;
      keyboardMoves_.KeyboardLeftProgram();
      FeedActivation(0);
    }
  }
}

void SdlWindowDriver::Wake() {
  SDL_Event e{};
  e.type = wakeEvent_;
  SDL_PushEvent(&e);
}
