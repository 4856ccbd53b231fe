#include "QolnLib/speed/ThreadHeapRoom.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Blocks of many sizes, each filled with its own byte, the way a thread
// fills the room after making it.
struct Blocks {
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  std::vector<size_t> sizes;

  void Make(int count) {
    for (int i = 0; i < count; ++i) {
      const size_t k = blocks.size();
      const size_t size = 8 + (k * 37) % 3000;
      blocks.emplace_back(new unsigned char[size]);
      std::memset(blocks.back().get(), int(k & 0xFF), size);
      sizes.push_back(size);
    }
  }
  bool Intact() const {
    for (size_t i = 0; i < blocks.size(); ++i)
      for (size_t at = 0; at < sizes[i]; ++at)
        if (blocks[i][at] != (i & 0xFF)) return false;
    return true;
  }
};

}  // namespace

// Room is made from a piece on (where the allocator is glibc's), at most a
// few MiB however much is asked, and blocks made in it hold what is written
// to them, also after the room has ended.
TEST(ThreadHeapRoom, MakesRoomFromAPieceOnAndItsBlocksStayWhole) {
  struct Case {
    size_t bytes;
    bool made;
  };
  const Case cases[] = {
      {0, false},
      {size_t(100) << 10, false},  // less than a piece
      {size_t(1) << 20, true},
      {size_t(256) << 20, true},  // taken as its most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Blocks blocks;
    {
      ThreadHeapRoom room(c.bytes);
#if defined(__GLIBC__)
      EXPECT_EQ(room.Made(), c.made);
#endif
      blocks.Make(2000);
      EXPECT_TRUE(blocks.Intact());
    }
    blocks.Make(500);
    EXPECT_TRUE(blocks.Intact());
  }
}

// Each thread makes room in its own heap; blocks made there may be freed by
// another thread, and rooms made one after another on a thread (a kept
// thread's jobs) reuse what the one before left.
TEST(ThreadHeapRoom, RoomsOnThreadsAndAfterOneAnother) {
  std::vector<Blocks> made(4);
  std::vector<std::thread> threads;
  for (Blocks& blocks : made)
    threads.emplace_back([&blocks] {
      for (int job = 0; job < 3; ++job) {
        ThreadHeapRoom room(size_t(512) << 10);
        blocks.Make(700);
      }
    });
  for (std::thread& t : threads) t.join();
  for (Blocks& blocks : made) {
    EXPECT_EQ(blocks.blocks.size(), size_t(2100));
    EXPECT_TRUE(blocks.Intact());
  }
  made.clear();  // freed here, on another thread than made them
}
