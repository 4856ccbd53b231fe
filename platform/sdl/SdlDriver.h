// The display back end on SDL2. Each visible top-level window of the window
// system gets an SDL window: forms and dialogs with the desktop's frame and
// caption (their surface is the client area), menus, lists and hints as
// borderless popups at their screen place. After the loop has painted, the
// changed parts of each window's surface are copied 1:1 into its SDL window
// surface, so a window shows exactly the pixels the tests render. SDL's
// events enter the window system through the same calls as simulated input.
// Nothing outside this folder includes SDL.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/SdlKeyboardMoves.h"
#include "platform/win32/WindowDriver.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

class SdlWindowDriver : public WindowDriver {
public:
  // Starts SDL's video (the driver SDL_VIDEODRIVER names, else the one SDL
  // finds); null with SDL's reason in *error when there is no display.
  static std::unique_ptr<SdlWindowDriver> Create(std::string* error);
  // Starts SDL's video on the desktop the environment names: its X11 driver
  // (DISPLAY), else its Wayland one (WAYLAND_DISPLAY); SDL_VIDEODRIVER may
  // put the other first. SDL's other drivers show no window a person could
  // see, so they are never taken. Null with the reasons in *error when no
  // display can be reached.
  static std::unique_ptr<SdlWindowDriver> CreateOnDesktop(std::string* error);
  ~SdlWindowDriver() override;
  SdlWindowDriver(const SdlWindowDriver&) = delete;
  SdlWindowDriver& operator=(const SdlWindowDriver&) = delete;

  SIZE ScreenSize() const override { return screen_; }
  bool DrawsFrames() const override { return true; }
  bool HasNativeInput() const override { return true; }

  void WindowDestroyed(HWND hwnd) override;
  void WindowShown(HWND hwnd, bool visible) override;
  void WindowMoved(HWND hwnd, const RECT& screenRect) override;
  void WindowTitleChanged(HWND hwnd, std::string_view utf8) override;
  void WindowRestacked(HWND hwnd) override;
  void ActiveWindowChanged(HWND active) override;
  void CaptureChanged(HWND holder) override;
  void Present(HWND hwnd, const RECT& area) override;
  void CursorShapeChanged(HCURSOR cursor) override;
  void CursorWarped(POINT screen) override;
  void ClipboardTextSet(std::string_view utf8) override;
  bool DesktopClipboardText(std::string* utf8) override;

  void WaitForEvents(int64_t timeoutMs) override;
  void Wake() override;

  // One SDL event into the window system.
  void HandleEvent(const SDL_Event& event);
  // Copies what changed into the SDL windows now.
  void Flush();
  // The SDL window id of a shown top-level window (0 when it has none).
  uint32_t WindowIdOf(HWND hwnd) const;
  // Writes every window the back end presents as "<folder>/<X window id>.png"
  // (a debug switch: the program's own picture to compare a screenshot with).
  void SetPresentDumpFolder(std::string folder) { dumpFolder_ = std::move(folder); }

private:
  struct Shown {
    SDL_Window* window = nullptr;
    uint32_t flags = 0;  // what it was made with
    RECT dirty{};
    bool visible = false;
    // A framed window placed by the program: where its client area was asked
    // to go, until the desktop has put it there (or somewhere of its own).
    bool placing = false;
    bool movedByDesktop = false;  // the desktop has moved it since
    bool corrected = false;       // placed once more, with the frame known
    POINT asked{};
  };

  SdlWindowDriver() = default;
  Shown* Find(HWND hwnd);
  HWND FromId(uint32_t id) const;
  void Make(HWND hwnd, Shown& shown);
  void PlaceAsTheWindowSystemHasIt(HWND hwnd, Shown& shown);
  // Where the desktop has put a window the program placed: the place it was
  // asked for, or one the desktop chose (then the window system learns it).
  void SettlePlacement(HWND hwnd, Shown& shown);
  void SettlePlacements();
  // Whether the desktop's keyboard is in this window of ours.
  bool HoldsKeyboard(const Shown& shown) const;
  // The keyboard from a window about to go to the window that takes it over.
  void HandKeyboardOn(HWND leaving);
  void CopyToWindow(HWND hwnd, Shown& shown);
  void Dump(HWND hwnd, Shown& shown);
  POINT ScreenPoint(uint32_t windowId, int x, int y) const;
  void HandleWindowEvent(const SDL_Event& event);
  void DropFiles(uint32_t windowId);
  void FeedKeptReleases(const std::vector<SdlKeyboardMoves::Release>& releases);

  SIZE screen_{1024, 768};
  uint32_t wakeEvent_ = 0;
  std::map<HWND, Shown> windows_;
  // Popups' SDL windows of closed menus, lists and hints, kept hidden for the
  // next popup: a popup's X window is never destroyed while the program runs,
  // so no wake-up (which SDL aims at its newest window from any thread) can
  // name one that is gone.
  std::vector<Shown> sparePopups_;
  std::map<std::string, SDL_Cursor*> cursors_;
  bool focusLost_ = false;
  bool hasKeyboard_ = false;  // one of the program's windows has the desktop's keyboard
  SdlKeyboardMoves keyboardMoves_;
  bool droppedPressText_ = false;  // the last key event read was a press dropped as made up
  std::vector<std::string> dropped_;
  std::string dumpFolder_;
};
