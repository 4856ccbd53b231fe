// The reader/writer lock with real threads. "Has not got it yet" is checked
// after a pause: a correct lock can never pass those checks by luck, and a
// wrong one fails them all but always.
#include "QolnLib/display/vMREWSynchronizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

void Pause() { std::this_thread::sleep_for(60ms); }

// Waits (bounded) until flag is set; a lock that never lets go fails the test instead of hanging it.
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 2000 && !flag; ++i) std::this_thread::sleep_for(5ms);
  return flag;
}

}  // namespace

TEST(vMREWSynchronizer, ReadersShareAndAWriterWaitsForTheLastOne) {
  vMREWSynchronizer lock;
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::atomic<bool> release{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i)
    readers.emplace_back([&] {
      lock.BeginRead();
      lock.BeginRead();  // nested: never waits
      int now = ++inside;
      for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      while (!release) std::this_thread::sleep_for(1ms);
      --inside;
      lock.EndRead();
      lock.EndRead();
    });
  while (most < 4) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(lock.Count(), 8);
  // A fourth reader needed more than the first three records: the array grew by three.
  EXPECT_EQ(lock.RecordHigh(), 6);

  std::atomic<bool> writing{false};
  std::thread writer([&] {
    lock.BeginWrite();
    writing = true;
    EXPECT_EQ(inside.load(), 0);
    lock.EndWrite();
  });
  Pause();
  EXPECT_FALSE(writing) << "the writer passed while threads read";
  release = true;
  for (auto& t : readers) t.join();
  writer.join();
  EXPECT_TRUE(writing);
  EXPECT_EQ(lock.Count(), 0);
  EXPECT_FALSE(lock.Writing());

  // Records of threads that stopped reading are reused before the array grows again.
  std::thread([&] {
    lock.BeginRead();
    lock.EndRead();
  }).join();
  EXPECT_EQ(lock.RecordHigh(), 6);
}

TEST(vMREWSynchronizer, ANestedReaderIsNotBlockedByAWaitingWriter) {
  vMREWSynchronizer lock;
  std::atomic<bool> readerIn{false}, writerWaiting{false}, writing{false}, nestedDone{false}, go{false};
  std::thread reader([&] {
    lock.BeginRead();
    readerIn = true;
    while (!writerWaiting) std::this_thread::sleep_for(1ms);
    Pause();  // the writer is inside BeginWrite now
    lock.BeginRead();
    lock.EndRead();
    nestedDone = true;
    while (!go) std::this_thread::sleep_for(1ms);
    lock.EndRead();
  });
  ASSERT_TRUE(WaitFor(readerIn));
  std::thread writer([&] {
    writerWaiting = true;
    lock.BeginWrite();
    writing = true;
    lock.EndWrite();
  });
  EXPECT_TRUE(WaitFor(nestedDone));
  EXPECT_FALSE(writing);
  // A new reader arriving now waits behind the waiting writer.
  std::atomic<bool> lateReader{false};
  std::thread late([&] {
    lock.BeginRead();
    lateReader = true;
    EXPECT_TRUE(writing.load()) << "the new reader overtook the writer";
    lock.EndRead();
  });
  Pause();
  EXPECT_FALSE(lateReader);
  go = true;
  reader.join();
  writer.join();
  late.join();
  EXPECT_TRUE(writing);
  EXPECT_TRUE(lateReader);
  EXPECT_EQ(lock.Count(), 0);
}

TEST(vMREWSynchronizer, WritesNestAndOnlyTheOutermostEndLetsOthersIn) {
  vMREWSynchronizer lock;
  lock.BeginWrite();
  lock.BeginWrite();
  EXPECT_EQ(lock.Count(), 2);
  EXPECT_TRUE(lock.IsWriter());
  std::atomic<bool> got{false};
  std::thread other([&] {
    EXPECT_FALSE(lock.IsWriter());
    lock.BeginRead();
    got = true;
    lock.EndRead();
  });
  lock.EndWrite();
  Pause();
  EXPECT_FALSE(got) << "the inner EndWrite let a reader in";
  EXPECT_TRUE(lock.Writing());
  lock.EndWrite();
  other.join();
  EXPECT_TRUE(got);
  EXPECT_FALSE(lock.Writing());
}

TEST(vMREWSynchronizer, AReaderUpgradesAtOnceWhenAloneAndKeepsItsReads) {
  vMREWSynchronizer lock;
  lock.BeginRead();
  lock.BeginRead();
  lock.BeginWrite();  // the only reader: no wait
  EXPECT_TRUE(lock.Writing());
  EXPECT_EQ(lock.Count(), 1);
  // Reads inside the write are counted too, so one begun here may end after it.
  lock.BeginRead();
  lock.EndRead();
  lock.BeginRead();
  lock.EndWrite();
  EXPECT_EQ(lock.Count(), 3);
  lock.EndRead();
  lock.EndRead();
  lock.EndRead();
  EXPECT_EQ(lock.Count(), 0);
  EXPECT_THROW(lock.EndRead(), std::logic_error);
}

TEST(vMREWSynchronizer, AnUpgradeWaitsForTheOtherReaderOnly) {
  vMREWSynchronizer lock;
  std::atomic<bool> otherIn{false}, otherGo{false}, upgraded{false};
  std::thread other([&] {
    lock.BeginRead();
    otherIn = true;
    while (!otherGo) std::this_thread::sleep_for(1ms);
    lock.EndRead();
  });
  ASSERT_TRUE(WaitFor(otherIn));
  std::thread upgrader([&] {
    lock.BeginRead();
    lock.BeginWrite();
    upgraded = true;
    lock.EndWrite();
    lock.EndRead();
  });
  Pause();
  EXPECT_FALSE(upgraded);
  // The other thread's last EndRead leaves the writer as the only reader.
  otherGo = true;
  other.join();
  upgrader.join();
  EXPECT_TRUE(upgraded);
  EXPECT_EQ(lock.Count(), 0);
}

TEST(vMREWSynchronizer, MisuseFailsLoudlyAndChangesNothing) {
  vMREWSynchronizer lock;
  EXPECT_THROW(lock.EndRead(), std::logic_error);
  EXPECT_THROW(lock.EndWrite(), std::logic_error);
  lock.BeginRead();
  // Another thread cannot end this thread's read, nor a write it does not hold.
  std::thread([&] {
    EXPECT_THROW(lock.EndRead(), std::logic_error);
    EXPECT_THROW(lock.EndWrite(), std::logic_error);
  }).join();
  EXPECT_EQ(lock.Count(), 1);
  lock.EndRead();
  lock.BeginWrite();
  std::thread([&] { EXPECT_THROW(lock.EndWrite(), std::logic_error); }).join();
  EXPECT_TRUE(lock.Writing());
  lock.EndWrite();
  EXPECT_THROW(lock.EndWrite(), std::logic_error);
  EXPECT_FALSE(lock.Writing());
}

TEST(vMREWSynchronizer, DestroyingALockThatThisThreadHoldsIsSafe) {
  // The mutex must not be destroyed locked (the sanitizers watch for it).
  auto held = std::make_unique<vMREWSynchronizer>();
  held->BeginRead();
  held->BeginWrite();
  held->BeginWrite();
  held.reset();

  // The destructor waits for another thread's read to end.
  auto lock = std::make_unique<vMREWSynchronizer>();
  vMREWSynchronizer* raw = lock.get();
  std::atomic<bool> in{false}, done{false};
  std::thread reader([&] {
    raw->BeginRead();
    in = true;
    Pause();
    done = true;
    raw->EndRead();
  });
  ASSERT_TRUE(WaitFor(in));
  lock.reset();
  EXPECT_TRUE(done);
  reader.join();
}

TEST(vMREWSynchronizer, ResizingTheRecordArray) {
  std::unique_ptr<vActiveThreadRecord[]> records;
  int32_t length = 0;
  MREWResizeArray(&records, &length, 2, true);
  ASSERT_EQ(length, 2);
  records[1] = vActiveThreadRecord{7, 3};
  MREWResizeArray(&records, &length, 5, true);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(records[1].threadId, 7u);
  EXPECT_EQ(records[1].recursionCount, 3);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(records[size_t(i)].threadId, 0u);
  MREWResizeArray(&records, &length, 0, true);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(records, nullptr);
}
