// The headless window driver with a stand-in for the desktop beside it: it
// notes the pixels the window system says it changed (what a display back end
// would show), and holds the desktop's clipboard text as another program
// would leave it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/WindowDriver.h"

namespace testsupport {

class DesktopStandIn : public WindowDriver {
public:
  std::string clipboardText;  // empty: the desktop's clipboard holds no text
  std::vector<std::pair<HWND, RECT>> presented;

  SIZE ScreenSize() const override { return headless_->ScreenSize(); }
  void WaitForEvents(int64_t timeoutMs) override { headless_->WaitForEvents(timeoutMs); }
  void Wake() override { headless_->Wake(); }
  void Present(HWND hwnd, const RECT& area) override { presented.emplace_back(hwnd, area); }
  void ClipboardTextSet(std::string_view utf8) override { clipboardText = utf8; }
  bool DesktopClipboardText(std::string* utf8) override {
    if (clipboardText.empty()) return false;
    *utf8 = clipboardText;
    return true;
  }

private:
  std::unique_ptr<WindowDriver> headless_ = MakeHeadlessDriver();
};

}  // namespace testsupport
