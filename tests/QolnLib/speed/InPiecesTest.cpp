#include "QolnLib/speed/InPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Piece {
  size_t from, to;
  std::thread::id thread;
};

std::vector<Piece> PiecesOf(size_t count, int pieces) {
  std::mutex m;
  std::vector<Piece> seen;
  InPieces(count, pieces, [&](size_t from, size_t to) {
    std::lock_guard lock(m);
    seen.push_back({from, to, std::this_thread::get_id()});
  });
  std::sort(seen.begin(), seen.end(), [](const Piece& a, const Piece& b) { return a.from < b.from; });
  return seen;
}

}  // namespace

// The pieces meet end to end and cover the whole, as evenly as they can; no
// more pieces than entries, and at least one, an empty one for nothing.
TEST(InPieces, PiecesCoverTheWholeEndToEnd) {
  struct Case {
    size_t count;
    int pieces;
    std::vector<std::pair<size_t, size_t>> expected;
  } cases[] = {
      {10, 3, {{0, 4}, {4, 7}, {7, 10}}},
      {10, 1, {{0, 10}}},
      {10, 0, {{0, 10}}},
      {2, 4, {{0, 1}, {1, 2}}},
      {0, 4, {{0, 0}}},
      {8, 4, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<size_t, size_t>> got;
    for (const Piece& p : PiecesOf(c.count, c.pieces)) got.emplace_back(p.from, p.to);
    EXPECT_EQ(got, c.expected) << c.count << " in " << c.pieces;
  }
}

// The first piece runs on the caller's thread, the others each on a thread
// of its own; walks one after another are given the same kept threads.
TEST(InPieces, OtherPiecesRunOnKeptThreads) {
  const std::vector<Piece> first = PiecesOf(400, 4);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].thread, std::this_thread::get_id());
  std::set<std::thread::id> others;
  for (size_t i = 1; i < first.size(); ++i) others.insert(first[i].thread);
  EXPECT_EQ(others.size(), 3u);
  EXPECT_EQ(others.count(std::this_thread::get_id()), 0u);
  const std::vector<Piece> again = PiecesOf(400, 4);
  std::set<std::thread::id> othersAgain;
  for (size_t i = 1; i < again.size(); ++i) othersAgain.insert(again[i].thread);
  EXPECT_EQ(othersAgain, others);
}

// A failing piece does not stop the others; its failure comes once all ended.
TEST(InPieces, FailureThrownAfterEveryPieceEnded) {
  std::vector<int> done(4, 0);
  EXPECT_THROW(InPieces(4, 4,
                        [&](size_t from, size_t) {
                          done[from] = 1;
                          if (from == 2) throw std::runtime_error("piece");
                        }),
               std::runtime_error);
  EXPECT_EQ(done, (std::vector<int>{1, 1, 1, 1}));
}
