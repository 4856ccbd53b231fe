// When the desktop's keyboard leaves a window, SDL lets go of every key it
// holds down, and when the keyboard comes to the next window it presses the
// modifiers that are still down once more. Where no window manager keeps the
// keyboard on the form, every menu or list the program shows takes it (SDL
// focuses each window it shows), so a chord such as Alt+F would come to the
// program as Alt released and pressed anew: a fresh press of Alt alone, whose
// release then leaves the menu the chord opened. Between two windows of the
// program nothing was released: this keeps SDL's releases back until it is
// known whether a press of the same key follows them across a keyboard move,
// and then drops both.
//
// Only a press the desktop made up is dropped so: one SDL presses again as
// the keyboard comes, or the desktop's key repeat. A key the user let go and
// pressed again (a menu item's letter, then a name starting with it) is two
// keystrokes, whichever windows came and went between them. On X11 the back
// end reads X's own key events, which SDL hands on just before its own (a
// press and a release for every real keystroke, a press alone for a
// repeat); without them only a modifier pressed again after a move is taken
// for SDL's, since SDL presses nothing else again.
#pragma once

#include <bitset>
#include <vector>

#include "platform/win32/Win32Types.h"

class SdlKeyboardMoves {
public:
  struct Release {
    BYTE vk;
    bool desktopSendsText;
  };
  enum class Press {
    Feed,                // a keystroke or a repeat, as SDL says
    FeedAfterARelease,   // a new keystroke SDL took for a repeat: its key's release went missing
    Drop,                // made up by SDL or the desktop's repeat: the key never went up
  };

  // A key SDL reported released: kept back, to be fed by Take. A release
  // after a keyboard move starts a new run; what was kept before is returned
  // for feeding first.
  std::vector<Release> Released(Release release);
  // The keyboard left one of the program's windows.
  void KeyboardLeft();
  // The keyboard went to another program: the releases of keys held then go
  // there, so none of them counts as held at the desktop any more.
  void KeyboardLeftProgram();
  // The desktop's own report of a key (its code there) going down or up,
  // read just before SDL's event for it.
  void DesktopReported(unsigned code, bool down);
  // Any other report of the desktop's: SDL's key event after it is SDL's own.
  void DesktopReportedOther();
  // A press SDL reported (repeat: SDL says the key was down already), and
  // what to do with it. A dropped press takes a release kept back with it.
  Press Pressed(BYTE vk, bool repeat);
  // The releases kept back, in the order they came: the caller feeds them now.
  std::vector<Release> Take();

private:
  std::vector<Release> kept_;
  bool moved_ = false;  // the keyboard left a window since the releases came
  bool desktopReports_ = false;  // the desktop's own key events come beside SDL's
  std::bitset<256> downAtDesktop_;  // by the desktop's key code
  // The desktop's press just read, for SDL's press that follows it.
  bool pressReported_ = false;
  bool pressWasHeld_ = false;  // its key was down already: the desktop's repeat
};
