/*
 * Checks that SharedTextPool hands out one shared copy for texts equal in both characters and
 * hash. The tests pass vOptStr values to Get and compare the returned pointers: one address means
 * a shared copy, two addresses mean separate ones. Unequal addresses prove this only while both
 * copies are alive, since a freed copy's address could be used again.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/statistics/SharedTextPool.h"

namespace {

TEST(SharedTextPoolTest, EqualTextsShareOneCopyWithTheSameCharactersAndHash) {
  SharedTextPool pool;
  const vOptStr a("Mozilla/5.0 (X11; Linux x86_64)");
  const vOptStr b("Mozilla/5.0 (X11; Linux x86_64)");
  const vOptStr other("curl/8.5.0");
  auto first = pool.Get(a);
  auto second = pool.Get(b);
  auto third = pool.Get(other);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_NE(first.get(), third.get());
  EXPECT_NE(first.get(), &a);
  EXPECT_TRUE(first->Equals(a));
  EXPECT_EQ(first->View(), a.View());
  EXPECT_EQ(first->hash, a.hash);
  EXPECT_EQ(first->length, a.length);
  EXPECT_EQ(third->View(), "curl/8.5.0");
  EXPECT_EQ(pool.Size(), 2u);
}

// A copy keeps the hash it was handed in with, so the same bytes under
// another hash are another text.
TEST(SharedTextPoolTest, TheHashIsPartOfWhatIsShared) {
  SharedTextPool pool;
  vOptStr a("agent");
  vOptStr b("agent");
  // The sum is an int and the cast brings it back to 16 bits, so it differs from a.hash even at
  // 32767, which wraps to -32768.
  b.hash = int16_t(a.hash + 1);
  auto ca = pool.Get(a);
  auto cb = pool.Get(b);
  EXPECT_NE(ca.get(), cb.get());
  EXPECT_EQ(ca->hash, a.hash);
  EXPECT_EQ(cb->hash, b.hash);
}

TEST(SharedTextPoolTest, EmptyTextsAndTextsOutlivingThePool) {
  std::shared_ptr<const vOptStr> kept, empty;
  {
    SharedTextPool pool;
    kept = pool.Get(vOptStr("Googlebot/2.1"));
    empty = pool.Get(vOptStr());
    EXPECT_EQ(pool.Get(vOptStr("")).get(), empty.get());
    pool.Clear();
    EXPECT_EQ(pool.Size(), 0u);
    // kept still owns the copy made before Clear, so that address cannot be reused and a different
    // pointer proves a new copy.
    EXPECT_NE(pool.Get(vOptStr("Googlebot/2.1")).get(), kept.get());
  }
  EXPECT_EQ(kept->View(), "Googlebot/2.1");
  EXPECT_EQ(kept->hash, int16_t(StatTextHash("Googlebot/2.1")));
  EXPECT_TRUE(empty->View().empty());
  EXPECT_EQ(empty->hash, 0);
}

// Past its bound the pool copies new texts without keeping them, and still
// shares the ones it kept.
TEST(SharedTextPoolTest, BeyondItsBoundNewTextsAreCopiedUnshared) {
  SharedTextPool pool;
  // Each returned pointer is dropped at once, so the pool fills up without any caller holding
  // these texts.
  for (size_t i = 0; i < SharedTextPool::kMaxTexts; ++i) pool.Get(vOptStr("agent " + std::to_string(i)));
  EXPECT_EQ(pool.Size(), SharedTextPool::kMaxTexts);
  auto late1 = pool.Get(vOptStr("late agent"));
  auto late2 = pool.Get(vOptStr("late agent"));
  EXPECT_NE(late1.get(), late2.get());
  EXPECT_EQ(late1->View(), "late agent");
  EXPECT_EQ(late2->View(), "late agent");
  EXPECT_EQ(pool.Size(), SharedTextPool::kMaxTexts);
  EXPECT_EQ(pool.Get(vOptStr("agent 7")).get(), pool.Get(vOptStr("agent 7")).get());
}

}  // namespace
