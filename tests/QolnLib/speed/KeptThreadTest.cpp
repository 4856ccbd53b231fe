#include "QolnLib/speed/KeptThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QolnLib/speed/SideBySide.h"

// Jobs handed one after another all run on the same thread, never the
// caller's, and what each wrote is there once it has been waited for.
TEST(KeptThread, RunsEachJobOnOneThreadOfItsOwn) {
  KeptThread kept;
  EXPECT_FALSE(kept.Pending());
  kept.Wait();  // nothing handed over yet: returns at once
  std::vector<std::thread::id> ran;
  std::vector<int> written;
  for (int job = 0; job < 5; ++job) {
    kept.Run([&, job] {
      ran.push_back(std::this_thread::get_id());
      written.push_back(job * job);
    });
    EXPECT_TRUE(kept.Pending());
    kept.Wait();
    EXPECT_FALSE(kept.Pending());
    ASSERT_EQ(written.size(), size_t(job + 1));
    EXPECT_EQ(written.back(), job * job);
  }
  for (const std::thread::id& id : ran) {
    EXPECT_EQ(id, ran.front());
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

// Ending with a job not waited for waits for it.
TEST(KeptThread, EndingWaitsForTheLastJob) {
  bool done = false;
  {
    KeptThread kept;
    kept.Run([&] {
      std::this_thread::yield();
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

// A thread given back is lent out again; two leases at once have two threads.
TEST(KeptThreadLease, ThreadsGivenBackAreLentAgain) {
  auto idOf = [](KeptThread& kept) {
    std::thread::id id;
    kept.Run([&] { id = std::this_thread::get_id(); });
    kept.Wait();
    return id;
  };
  std::thread::id first;
  {
    KeptThreadLease lease;
    first = idOf(*lease);
  }
  KeptThreadLease again;
  KeptThreadLease other;
  const std::thread::id a = idOf(*again);
  const std::thread::id b = idOf(*other);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a == first || b == first);
}

// Both sides always end, and the failure thrown is the calling side's first.
TEST(SideBySide, BothSidesEndAndTheFirstFailureIsThrown) {
  struct Case {
    bool besideFails, hereFails;
    const char* thrown;  // null: none
  } cases[] = {
      {false, false, nullptr},
      {true, false, "beside"},
      {false, true, "here"},
      {true, true, "here"},
  };
  for (const Case& c : cases) {
    bool besideRan = false, hereRan = false;
    std::thread::id besideThread;
    std::string thrown;
    try {
      SideBySide(
          [&] {
            besideThread = std::this_thread::get_id();
            besideRan = true;
            if (c.besideFails) throw std::runtime_error("beside");
          },
          [&] {
            hereRan = true;
            if (c.hereFails) throw std::runtime_error("here");
          });
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    EXPECT_TRUE(besideRan);
    EXPECT_TRUE(hereRan);
    EXPECT_NE(besideThread, std::this_thread::get_id());
    EXPECT_EQ(thrown, c.thrown ? c.thrown : "");
  }
}
