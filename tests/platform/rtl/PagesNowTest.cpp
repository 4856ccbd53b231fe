// Pages asked for ahead: only whole pages inside the block become present,
// none of its neighbours', small blocks are left to the heap unless the
// caller knows them fresh; a vector given room at once keeps its elements,
// moved in order, and room reserved for filling is present whole; a vector
// filled within its room has its next pages asked for a stretch ahead.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/PagesAhead.h"
#include "platform/rtl/PagesNow.h"

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kPages = 64;

// Fresh pages of their own, none present yet.
struct FreshPages {
  char* base = nullptr;
  FreshPages() {
    void* p = mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) base = static_cast<char*>(p);
  }
  ~FreshPages() {
    if (base) munmap(base, kPages * kPage);
  }
  std::string Present() const {
    std::vector<unsigned char> v(kPages);
    if (mincore(base, kPages * kPage, v.data()) != 0) return "?";
    std::string s;
    for (unsigned char c : v) s += (c & 1) ? '#' : '.';
    return s;
  }
};

// Hands out the fresh pages themselves as a vector's room.
template <class T>
struct FromPages {
  using value_type = T;
  char* base;
  explicit FromPages(char* b) : base(b) {}
  template <class U>
  FromPages(const FromPages<U>& other) : base(other.base) {}
  T* allocate(size_t) { return reinterpret_cast<T*>(base); }
  void deallocate(T*, size_t) {}
  bool operator==(const FromPages&) const = default;
};

bool SystemPopulates() {
  FreshPages probe;
  return probe.base && madvise(probe.base, kPage, MADV_POPULATE_WRITE) == 0;
}

}  // namespace

TEST(PagesNow, OnlyWholePagesInsideALargeBlockBecomePresent) {
  if (!SystemPopulates()) GTEST_SKIP() << "the system does not populate pages on request";
  struct Case {
    size_t from, bytes;
    bool fresh;                    // FreshPagesNow rather than PagesNow
    size_t firstPresent, present;  // in pages
  } cases[] = {
      {0, 16 * kPage, false, 0, 16},             // whole pages
      {100, 16 * kPage, false, 1, 15},           // partial pages at both ends stay out
      {kPage, 17 * kPage - 1, false, 1, 16},     // the last, partial page stays out
      {2 * kPage + 1, 64 * 1024, false, 3, 15},  // the least asked for, less its partial pages
      {0, 64 * 1024 - 1, false, 0, 0},           // below the least: left to the heap
      {100, 7 * kPage, true, 1, 6},              // a small block known to be fresh
      {100, kPage, true, 0, 0},                  // no whole page inside
  };
  for (const Case& c : cases) {
    FreshPages pages;
    ASSERT_NE(pages.base, nullptr);
    if (!c.fresh)
      PagesNow(pages.base + c.from, c.bytes);
    else
      FreshPagesNow(pages.base + c.from, c.bytes);
    std::string want(kPages, '.');
    for (size_t i = 0; i < c.present; ++i) want[c.firstPresent + i] = '#';
    EXPECT_EQ(pages.Present(), want) << c.from << "+" << c.bytes;
  }
}

TEST(PagesNow, GrowingKeepsTheElementsInOrder) {
  using Grow = void (*)(std::vector<std::unique_ptr<int>>&, size_t);
  const Grow ways[] = {&GrowNow<std::unique_ptr<int>, std::allocator<std::unique_ptr<int>>>,
                       &ReserveNow<std::unique_ptr<int>, std::allocator<std::unique_ptr<int>>>};
  for (Grow grow : ways) {
    std::vector<std::unique_ptr<int>> v;
    for (int i = 0; i < 1000; ++i) v.push_back(std::make_unique<int>(i));
    grow(v, 100000);
    EXPECT_GE(v.capacity(), 100000u);
    ASSERT_EQ(v.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(*v[size_t(i)], i);
    // Room already there: nothing moves.
    const auto* data = v.data();
    grow(v, 5000);
    EXPECT_EQ(v.data(), data);
    std::vector<std::unique_ptr<int>> empty;
    grow(empty, 0);
    EXPECT_EQ(empty.capacity(), 0u);
    grow(empty, 70000);
    EXPECT_TRUE(empty.empty());
    EXPECT_GE(empty.capacity(), 70000u);
  }
}

TEST(PagesNow, RoomReservedNowIsPresentWhole) {
  if (!SystemPopulates()) GTEST_SKIP() << "the system does not populate pages on request";
  std::vector<int> v{1, 2, 3};
  ReserveNow(v, 100000);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
  const auto start = (reinterpret_cast<uintptr_t>(v.data()) + kPage - 1) & ~uintptr_t(kPage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(v.data() + 100000)) & ~uintptr_t(kPage - 1);
  std::vector<unsigned char> present((end - start) / kPage);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(start), end - start, present.data()), 0);
  for (size_t i = 0; i < present.size(); ++i) ASSERT_TRUE(present[i] & 1) << i;
}

TEST(PagesNow, PagesAheadComeAStretchAtATimeWithinTheRoom) {
  if (!SystemPopulates()) GTEST_SKIP() << "the system does not populate pages on request";
  constexpr size_t kPerPage = kPage / sizeof(uint32_t);
  struct Case {
    size_t filled, ahead, room;
    const char* present;  // the first ten pages
  } cases[] = {
      {0, kPerPage, 10 * kPerPage, "#........."},               // the first page only
      {100, 2 * kPerPage, 10 * kPerPage, "###......."},         // on from the page in use, to a whole page
      {1000, 30, 10 * kPerPage, "##........"},                  // a part of a page asks for all of it
      {9000, 4 * kPerPage, 10 * kPerPage, "##########"},        // no further than the room
      {9000, 4 * kPerPage, 10 * kPerPage - 10, "#########."},   // nor into a page it only shares
      {10 * kPerPage, kPerPage, 10 * kPerPage, "##########"},   // full: nothing asked
  };
  for (const Case& c : cases) {
    FreshPages pages;
    ASSERT_NE(pages.base, nullptr);
    std::vector<uint32_t, FromPages<uint32_t>> v{FromPages<uint32_t>(pages.base)};
    v.reserve(c.room);
    for (size_t i = 0; i < c.filled; ++i) v.push_back(uint32_t(i));
    PagesAhead(v, c.ahead);
    std::string want(kPages, '.');
    want.replace(0, 10, c.present);
    EXPECT_EQ(pages.Present(), want) << c.filled << "+" << c.ahead << " of " << c.room;
    for (size_t i = 0; i < c.filled; ++i) ASSERT_EQ(v[i], uint32_t(i));
  }
}
