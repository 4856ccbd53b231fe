#include "QolnLib/speed/ThreadHeapRoom.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "platform/rtl/PagesNow.h"

namespace {

// The room is taken in pieces below the bound above which blocks get pages
// of their own (128 KiB in a run), so that they come from the thread's heap,
// one after another at its top; as few as may be, since each growth of the
// heap writes a page of its own before the room's pages are asked for.
constexpr size_t kPiece = (size_t(124) << 10) - 64;
constexpr size_t kMostPieces = 32;
static_assert(kMostPieces + 1 <= ThreadHeapRoom::kMostFences);
constexpr size_t kFenceBytes = 64;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

ThreadHeapRoom::ThreadHeapRoom(size_t bytes) {
#if defined(__GLIBC__)
  // Less than a piece is not worth the calls.
  const size_t wanted = std::min(kMostPieces, bytes / kPiece);
  if (wanted == 0) return;
  // One piece more, the highest, keeps the room from the heap's top.
  void* pieces[kMostPieces + 1];
  size_t made = 0;
  while (made < wanted + 1 && (pieces[made] = std::malloc(kPiece)) != nullptr) ++made;
  std::sort(pieces, pieces + made, std::less<void*>());
  if (made < 2) {
    for (size_t i = 0; i < made; ++i) std::free(pieces[i]);
    return;
  }
  const size_t room = made - 1;
  // Pieces side by side get their pages in one call.
  size_t from = 0;
  for (size_t i = 1; i <= room; ++i) {
    if (i < room && Address(pieces[i]) - Address(pieces[i - 1]) <= kPiece + 64) continue;
    FreshPagesNow(pieces[from], Address(pieces[i - 1]) + kPiece - Address(pieces[from]));
    from = i;
  }
  // Each piece is cut down in place to a small block that stays: the rest of
  // each is a free block of the heap between two of them (the highest one's
  // rest goes back to the top). Kept apart, the free blocks are no larger
  // than a piece, so the blocks that would get pages of their own are not
  // cut from the room and still give their pages back when freed.
  for (size_t i = 0; i < made; ++i) {
    void* fence = std::realloc(pieces[i], kFenceBytes);
    fences_[fenceCount_++] = fence ? fence : pieces[i];
  }
#else
  (void)bytes;
#endif
}

ThreadHeapRoom::~ThreadHeapRoom() {
  for (size_t i = 0; i < fenceCount_; ++i) std::free(fences_[i]);
}
