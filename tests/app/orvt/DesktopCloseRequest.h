// The close a desktop asks of a window, sent the way a desktop sends it.
#pragma once

#include <string>

namespace orvtdesktop {

// Asks the X window (its id as xdotool prints it) to close as the desktop's
// close button does: through the window manager (_NET_CLOSE_WINDOW to the
// root window, which the manager turns into WM_DELETE_WINDOW), or, with none
// running, WM_DELETE_WINDOW straight to the window. False when the display
// cannot be opened.
bool AskWindowToClose(const std::string& display, const std::string& id, bool throughWindowManager);

}  // namespace orvtdesktop
