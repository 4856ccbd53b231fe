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
#pragma once

#include <vector>

#include "platform/win32/Win32Types.h"

class SdlKeyboardMoves {
public:
  struct Release {
    BYTE vk;
    bool desktopSendsText;
  };

  // A key SDL reported released: kept back, to be fed by Take. A release
  // after a keyboard move starts a new run; what was kept before is returned
  // for feeding first.
  std::vector<Release> Released(Release release);
  // The keyboard left one of the program's windows.
  void KeyboardLeft();
  // A first press (no repeat) SDL reported: true when it only presses again a
  // key it let go of as the keyboard moved, so the key never went up.
  bool PressedAgain(BYTE vk);
  // The releases kept back, in the order they came: the caller feeds them now.
  std::vector<Release> Take();

private:
  std::vector<Release> kept_;
  bool moved_ = false;  // the keyboard left a window since the releases came
};
