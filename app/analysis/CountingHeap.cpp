#include "app/analysis/CountingHeap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/rtl/PagesNow.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(__GLIBC__)
// The step of room: about what a run of 1 M lines holds on this heap when
// its counting ends, the whole run's visits apart (they lie in a pool of
// their own), and what the days of its range hold beside that: each day's
// own rows, about 64 KiB for a day of a few thousand lines, which a year
// of days in one file would otherwise fault in a page at a time. Larger,
// its huge pages stay partly used at the run's peak, all of them resident,
// and raise it.
constexpr size_t kStep = size_t(8) << 20;
constexpr size_t kStepPerDay = size_t(64) << 10;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// The bound above which blocks get pages of their own, as an unattended run
// sets it, kept while counting too: blocks up to 1 MiB taken from the heaps
// spared some faults, but the freed ones stayed resident in the arenas of
// the parsing and finishing threads, and on a busy machine raised the peak
// at the end of counting by 1-3 MiB.
constexpr int kMmapThreshold = 128 * 1024;
constexpr size_t kFence = 256 * 1024;
#endif

}  // namespace

CountingHeap::CountingHeap(int days) {
#if defined(__GLIBC__)
  const size_t step = kStep + size_t(std::max(0, days)) * kStepPerDay;
  // The heap cut to its least, so the step's block is taken from new room
  // at its top, which can be advised before any of its pages is touched.
  malloc_trim(0);
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  if (before == uintptr_t(-1)) return;
  mallopt(M_MMAP_THRESHOLD, int(step + kHugePage));
  void* room = std::malloc(step);
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  // The fence sits above the room, so the room, once freed, is a free block
  // inside the heap, not its top. It is large enough that no free block in
  // the heap answers it first; should one, there is no fence.
  fence_ = room ? std::malloc(kFence) : nullptr;
  if (fence_ && fence_ < room) {
    std::free(std::exchange(fence_, nullptr));
  }
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  const uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = after & ~(kHugePage - 1);
  // Only advice: where huge pages are off or short, pages come as before.
  if (fence_ && after > before && to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) {
    advisedFrom_ = from;
    advisedTo_ = to;
  }
  // The room's ends outside whole huge pages (without them, the room for a
  // run of 1 M lines) would come a 4 KiB page and a fault at a time: they
  // come in a call each. The days' room without huge pages comes as it is
  // used: a long range of few lines leaves most of it untouched.
  if (fence_ && room) {
    const auto start = reinterpret_cast<uintptr_t>(room);
    const uintptr_t end = start + step;
    if (advisedTo_ > advisedFrom_ && advisedFrom_ >= start && advisedTo_ <= end) {
      FreshPagesNow(room, advisedFrom_ - start);
      FreshPagesNow(reinterpret_cast<void*>(advisedTo_), end - advisedTo_);
    } else {
      FreshPagesNow(room, kStep);
    }
  }
  std::free(room);
#else
  (void)days;
#endif
}

CountingHeap::~CountingHeap() {
#if defined(__GLIBC__)
  // What stays of the room is not gathered into huge pages later, when the
  // heap holds it sparsely.
  if (advisedTo_ > advisedFrom_)
    madvise(reinterpret_cast<void*>(advisedFrom_), advisedTo_ - advisedFrom_, MADV_NOHUGEPAGE);
#endif
  // The room left then goes back to the system with the heap's top.
  std::free(fence_);
}
