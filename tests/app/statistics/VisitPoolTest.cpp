// The pool of the whole run's visits: blocks of each size apart and aligned,
// a freed block taken again by the next of its size, the pages given back
// when the last block goes, sizes it does not take, and pooled visits going
// back through their own delete; pages asked for ahead of a size's blocks;
// the pools of the run's visits and of days' visits apart.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/statistics/VisitPool.h"
#include "app/statistics/vOneVisit.h"

TEST(VisitPool, BlocksOfEverySizeAreAlignedApartAndKeepTheirBytes) {
  const size_t live = VisitPool::Live();
  const size_t sizes[] = {1, 15, 16, 17, 160, 200, 256, 1000, VisitPool::kLargest};
  std::vector<std::pair<char*, size_t>> blocks;
  for (int round = 0; round < 3; ++round)
    for (size_t size : sizes) {
      auto* p = static_cast<char*>(VisitPool::Allocate(size));
      ASSERT_NE(p, nullptr) << size;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
      EXPECT_TRUE(VisitPool::Owns(p));
      EXPECT_TRUE(VisitPool::Owns(p + size - 1));
      std::memset(p, int(blocks.size() & 0x7f), size);
      blocks.emplace_back(p, size);
    }
  // Each block still holds what was written into it: none overlaps another.
  for (size_t k = 0; k < blocks.size(); ++k)
    for (size_t i = 0; i < blocks[k].second; ++i) ASSERT_EQ(blocks[k].first[i], char(k & 0x7f)) << k;
  EXPECT_EQ(VisitPool::Live(), live + blocks.size());
  for (auto& [p, size] : blocks) VisitPool::Free(p);
  EXPECT_EQ(VisitPool::Live(), live);
}

TEST(VisitPool, AFreedBlockIsTakenByTheNextOfItsSize) {
  void* keep = VisitPool::Allocate(64);  // holds the pool open
  void* a = VisitPool::Allocate(200);
  VisitPool::Free(a);
  void* other = VisitPool::Allocate(48);
  EXPECT_NE(other, a);
  EXPECT_EQ(VisitPool::Allocate(193), a);  // rounds to the same size
  VisitPool::Free(a);
  VisitPool::Free(other);
  VisitPool::Free(keep);
}

TEST(VisitPool, ThePagesGoBackWhenTheLastBlockGoes) {
  ASSERT_EQ(VisitPool::Live(), 0u);
  std::vector<void*> blocks;
  for (int i = 0; i < 5000; ++i) blocks.push_back(VisitPool::Allocate(size_t(32 + (i % 40) * 16)));
  EXPECT_GT(VisitPool::Used(), size_t(0));
  for (size_t i = 0; i + 1 < blocks.size(); ++i) VisitPool::Free(blocks[i]);
  EXPECT_GT(VisitPool::Used(), size_t(0));
  VisitPool::Free(blocks.back());
  EXPECT_EQ(VisitPool::Used(), size_t(0));
  // It starts again from its first address, its pages zero as new ones.
  auto* again = static_cast<unsigned char*>(VisitPool::Allocate(64));
  EXPECT_EQ(static_cast<void*>(again), blocks.front());
  for (int i = 0; i < 64; ++i) EXPECT_EQ(again[i], 0u);
  VisitPool::Free(again);
}

TEST(VisitPool, SizesItDoesNotTakeAndAddressesItDoesNotHold) {
  EXPECT_EQ(VisitPool::Allocate(0), nullptr);
  EXPECT_EQ(VisitPool::Allocate(VisitPool::kLargest + 1), nullptr);
  int local = 0;
  auto heap = std::make_unique<int>(0);
  EXPECT_FALSE(VisitPool::Owns(&local));
  EXPECT_FALSE(VisitPool::Owns(heap.get()));
  EXPECT_FALSE(VisitPool::Owns(nullptr));
}

TEST(VisitPool, PooledVisitsGoBackThroughTheirDelete) {
  const size_t live = VisitPool::Live();
  {
    std::unique_ptr<vOneVisit> withPage = vOneVisit::WithRoomForPage(12, true);
    std::unique_ptr<vOneVisit> bare = vOneVisit::Pooled();
    std::unique_ptr<vOneVisit> heap = vOneVisit::WithRoomForPage(12);
    EXPECT_TRUE(VisitPool::Owns(withPage.get()));
    EXPECT_TRUE(VisitPool::Owns(bare.get()));
    EXPECT_FALSE(VisitPool::Owns(heap.get()));
    EXPECT_EQ(VisitPool::Live(), live + 2);
    // A path that outgrows the room lent from the pool moves out as usual.
    withPage->pages.Start("/index.html");
    for (int i = 0; i < 50; ++i) withPage->pages.Add("/a/longer/page/than/the/room.html");
    EXPECT_EQ(withPage->pages.Entry(), "/index.html");
    EXPECT_EQ(withPage->pages.Exit(), "/a/longer/page/than/the/room.html");
  }
  EXPECT_EQ(VisitPool::Live(), live);
}

TEST(VisitPool, TheRunsAndTheDaysPoolsKeepTheirBlocksApart) {
  ASSERT_EQ(VisitPool::Live(VisitPool::kRanges), 0u);
  const size_t runLive = VisitPool::Live(VisitPool::kRun);
  auto* run = static_cast<char*>(VisitPool::Allocate(160, VisitPool::kRun));
  std::vector<char*> days;
  for (int i = 0; i < 500; ++i) days.push_back(static_cast<char*>(VisitPool::Allocate(160, VisitPool::kRanges)));
  ASSERT_NE(run, nullptr);
  std::memset(run, 0x5a, 160);
  for (char* d : days) {
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(VisitPool::Owns(d));
    EXPECT_FALSE(d < run + 160 && run < d + 160);
    std::memset(d, 0x33, 160);
  }
  EXPECT_EQ(VisitPool::Live(VisitPool::kRun), runLive + 1);
  EXPECT_EQ(VisitPool::Live(VisitPool::kRanges), days.size());
  // A freed day's block is taken by the next day's visit of its size.
  VisitPool::Free(days.back());
  EXPECT_EQ(VisitPool::Allocate(150, VisitPool::kRanges), days.back());
  // The last day's block going empties that pool only.
  for (char* d : days) VisitPool::Free(d);
  EXPECT_EQ(VisitPool::Live(VisitPool::kRanges), 0u);
  EXPECT_EQ(VisitPool::Used(VisitPool::kRanges), 0u);
  EXPECT_EQ(VisitPool::Live(VisitPool::kRun), runLive + 1);
  for (int i = 0; i < 160; ++i) ASSERT_EQ(run[i], 0x5a);
  VisitPool::Free(run);
  EXPECT_EQ(VisitPool::Live(VisitPool::kRun), runLive);
  // Days' visits go back through their delete into their own pool.
  {
    std::unique_ptr<vOneVisit> withPage = vOneVisit::WithRoomForPage(12, true, VisitPool::kRanges);
    std::unique_ptr<vOneVisit> bare = vOneVisit::Pooled(VisitPool::kRanges);
    EXPECT_EQ(VisitPool::Live(VisitPool::kRanges), 2u);
    EXPECT_EQ(VisitPool::Live(VisitPool::kRun), runLive);
  }
  EXPECT_EQ(VisitPool::Live(VisitPool::kRanges), 0u);
}

TEST(VisitPool, ThreadsAllocateAndFreeAtOnce) {
  const size_t live = VisitPool::Live();
  const size_t daysLive = VisitPool::Live(VisitPool::kRanges);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      std::vector<void*> mine;
      // Half the threads take days' blocks, as the counting threads do.
      const auto kind = t % 2 ? VisitPool::kRanges : VisitPool::kRun;
      for (int i = 0; i < 2000; ++i) {
        auto* p = static_cast<int*>(VisitPool::Allocate(size_t(16 * (1 + (i + t) % 8)), kind));
        ASSERT_NE(p, nullptr);
        *p = t;
        mine.push_back(p);
        if (i % 3 == 0) {
          EXPECT_EQ(*static_cast<int*>(mine.front()), t);
          VisitPool::Free(mine.front());
          mine.erase(mine.begin());
        }
      }
      for (void* p : mine) VisitPool::Free(p);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(VisitPool::Live(), live);
  EXPECT_EQ(VisitPool::Live(VisitPool::kRanges), daysLive);
}

TEST(VisitPool, PagesComeAheadOfTheBlocksOfASize) {
  // A size no other test takes, so its first block opens a stretch of its own.
  constexpr size_t kSize = 960;
  const size_t live = VisitPool::Live();
  auto* first = static_cast<char*>(VisitPool::Allocate(kSize));
  ASSERT_NE(first, nullptr);
  const long page = sysconf(_SC_PAGESIZE);
  const auto start = reinterpret_cast<uintptr_t>(first) & ~uintptr_t(page - 1);
  // The pages a little past the first block are there before any block
  // reaches them, where the system gives pages on request.
  std::vector<unsigned char> present(4);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(start), size_t(4 * page), present.data()), 0);
  void* probe = mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  const bool populates = madvise(probe, size_t(page), MADV_POPULATE_WRITE) == 0;
  munmap(probe, size_t(page));
  if (populates) {
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(present[size_t(i)] & 1) << i;
  }
  // Blocks across several steps and stretches keep their bytes, zero when new.
  // Once the size has filled a stretch, the next one's first 32 KiB of pages
  // are there with its first block.
  std::vector<char*> blocks{first};
  int stretches = 1;
  for (int i = 0; i < 300; ++i) {
    auto* p = static_cast<char*>(VisitPool::Allocate(kSize));
    ASSERT_NE(p, nullptr);
    if (p != blocks.back() + kSize && ++stretches == 2 && populates) {
      const size_t pages = (size_t(32) << 10) / size_t(page);
      std::vector<unsigned char> whole(pages);
      ASSERT_EQ(mincore(p, pages * size_t(page), whole.data()), 0);
      for (size_t k = 0; k < pages; ++k) EXPECT_TRUE(whole[k] & 1) << k;
    }
    for (size_t k = 0; k < kSize; ++k) ASSERT_EQ(p[k], 0) << i;
    std::memset(p, i & 0x7f, kSize);
    blocks.push_back(p);
  }
  for (size_t i = 1; i < blocks.size(); ++i)
    for (size_t k = 0; k < kSize; ++k) ASSERT_EQ(blocks[i][k], char((i - 1) & 0x7f)) << i;
  EXPECT_GE(stretches, 3);
  for (char* p : blocks) VisitPool::Free(p);
  EXPECT_EQ(VisitPool::Live(), live);
}
