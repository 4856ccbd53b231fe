#include "platform/sdl/SdlKeyboardMoves.h"

#include <algorithm>
#include <utility>

std::vector<SdlKeyboardMoves::Release> SdlKeyboardMoves::Released(Release release) {
  std::vector<Release> earlier;
  if (moved_) earlier = Take();
  kept_.push_back(release);
  return earlier;
}

void SdlKeyboardMoves::KeyboardLeft() {
  if (!kept_.empty()) moved_ = true;
}

bool SdlKeyboardMoves::PressedAgain(BYTE vk) {
  if (!moved_) return false;
  auto it = std::find_if(kept_.begin(), kept_.end(), [vk](const Release& r) { return r.vk == vk; });
  if (it == kept_.end()) return false;
  kept_.erase(it);
  return true;
}

std::vector<SdlKeyboardMoves::Release> SdlKeyboardMoves::Take() {
  moved_ = false;
  return std::exchange(kept_, {});
}
