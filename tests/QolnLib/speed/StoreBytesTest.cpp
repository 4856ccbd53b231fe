// The visit store's byte run holds what a string fed the same would hold,
// however it is grown, cut back or moved.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "QolnLib/speed/StoreBytes.h"

namespace {

std::string_view View(const StoreBytes& b) { return std::string_view(b.data() ? b.data() : "", b.size()); }

}  // namespace

TEST(StoreBytes, HoldsWhatAStringFedTheSameHolds) {
  StoreBytes bytes;
  std::string plain;
  EXPECT_EQ(bytes.size(), 0u);
  bytes.shrink_to_fit();  // nothing to give back
  bytes.append("", 0);
  EXPECT_EQ(bytes.capacity(), 0u);
  for (int i = 0; i < 2000; ++i) {
    const std::string piece(size_t(i % 37), char('a' + i % 26));
    bytes.append(piece);
    plain += piece;
    if (i % 300 == 0) {
      bytes.reserve(bytes.size() + size_t(i) * 3);  // room made ahead
      EXPECT_GE(bytes.capacity(), plain.size() + size_t(i) * 3);
    }
    if (i % 450 == 0) {
      bytes.shrink_to_fit();
      EXPECT_EQ(bytes.capacity(), bytes.size());
    }
    ASSERT_EQ(View(bytes), plain) << i;
  }
  StoreBytes moved(std::move(bytes));
  EXPECT_EQ(View(moved), plain);
  EXPECT_EQ(bytes.size(), 0u);
  StoreBytes other;
  other.append("old");
  other = std::move(moved);
  EXPECT_EQ(View(other), plain);
  // Grows into room made before, without moving what is there.
  StoreBytes fresh;
  fresh.reserve(100);
  const char* at = fresh.data();
  fresh.append(std::string(100, 'x'));
  EXPECT_EQ(fresh.data(), at);
  EXPECT_EQ(View(fresh), std::string(100, 'x'));
}

// Runs from 128 KiB on have their pages made present ahead of the bytes;
// what they hold is the same whichever way they grow, are cut back or moved.
TEST(StoreBytes, LargeRunsHoldWhatAStringFedTheSameHolds) {
  struct Case {
    const char* name;
    size_t reserveFirst;  // room made before the first byte
    size_t shrinkEvery;   // pieces between cuts to size, 0 for none
    size_t upTo = (size_t(5) << 20) / 2;
  };
  const Case cases[] = {
      {"grown piece by piece", 0, 0},
      {"room made ahead", size_t(3) << 20, 0},
      {"cut to size now and then", 0, 5000},
      {"room made ahead, then cut", size_t(2) << 20, 7000},
      {"a day's few hundred KiB, cut often", 0, 300, size_t(600) << 10},
  };
  for (const Case& c : cases) {
    StoreBytes bytes;
    std::string plain;
    bytes.reserve(c.reserveFirst);
    for (size_t i = 0; plain.size() < c.upTo; ++i) {
      // Pieces from empty to a few pages long, so some cross page ends.
      const std::string piece(i % 97 == 0 ? 9000 + i % 5000 : i % 61, char('a' + i % 26));
      bytes.append(piece);
      plain += piece;
      if (c.shrinkEvery && i % c.shrinkEvery == 0) {
        bytes.shrink_to_fit();
        ASSERT_EQ(bytes.capacity(), bytes.size()) << c.name;
      }
    }
    ASSERT_EQ(View(bytes), plain) << c.name;
    StoreBytes moved(std::move(bytes));
    moved.append("tail");
    plain += "tail";
    EXPECT_EQ(View(moved), plain) << c.name;
  }
}
