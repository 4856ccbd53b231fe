/*
 * Sorts key releases and presses around moves of the keyboard between windows. Released puts each
 * release in kept_, KeyboardLeft marks that a move came after it, and Pressed then either drops a
 * press together with its kept release or lets it through; Take empties the store and clears the
 * mark. DesktopReported has to run just before the SDL event it belongs to, since the next
 * Released or Pressed uses up its report.
 */
#include "platform/sdl/SdlKeyboardMoves.h"

#include <algorithm>
#include <utility>

#include "platform/win32/Input.h"

namespace {

bool IsModifier(BYTE vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<SdlKeyboardMoves::Release> SdlKeyboardMoves::Released(Release release) {
  pressReported_ = false;
  std::vector<Release> earlier;
  // Take also clears moved_, so the new release does not count as one from before the move.
  if (moved_) earlier = Take();
  kept_.push_back(release);
  return earlier;
}

void SdlKeyboardMoves::KeyboardLeft() {
  // With nothing kept the move leaves no mark: a release that comes later needs a move of its own
  // after it.
  if (!kept_.empty()) moved_ = true;
}

void SdlKeyboardMoves::KeyboardLeftProgram() { downAtDesktop_.reset(); }

void SdlKeyboardMoves::DesktopReported(unsigned code, bool down) {
  desktopReports_ = true;
  pressReported_ = down;
  // The bitset holds codes 0 to 255 and indexing past them is undefined, so a larger code counts
  // as not held before.
  if (code >= downAtDesktop_.size()) {
    pressWasHeld_ = false;
    return;
  }
  // The old state is read before the next line overwrites it: down, down gives false and then
  // true, while down, up, down gives false each time.
  pressWasHeld_ = down && downAtDesktop_[code];
  downAtDesktop_[code] = down;
}

void SdlKeyboardMoves::DesktopReportedOther() { pressReported_ = false; }

SdlKeyboardMoves::Press SdlKeyboardMoves::Pressed(BYTE vk, bool repeat) {
  // Reading the report clears it, so one report vouches for one press only.
  const bool reported = std::exchange(pressReported_, false);
  // A press of the desktop's own, its key up there before it.
  const bool newAtDesktop = desktopReports_ && reported && !pressWasHeld_;
  if (repeat) return newAtDesktop ? Press::FeedAfterARelease : Press::Feed;
  // With desktop reports, a press without one or with its key already held is made up. Without
  // them a modifier is the only candidate, and it still needs a move and a kept release below.
  const bool madeUp = desktopReports_ ? !newAtDesktop : IsModifier(vk);
  if (!madeUp || !moved_) return Press::Feed;
  auto it = std::find_if(kept_.begin(), kept_.end(), [vk](const Release& r) { return r.vk == vk; });
  if (it == kept_.end()) return Press::Feed;
  // Just the first kept release of this key goes with the press; the others stay in order for
  // Take.
  kept_.erase(it);
  return Press::Drop;
}

std::vector<SdlKeyboardMoves::Release> SdlKeyboardMoves::Take() {
  moved_ = false;
  return std::exchange(kept_, {});
}
