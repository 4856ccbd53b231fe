// Runs work over 0..count-1 in a few contiguous pieces at once: all but the
// first on kept threads, the first on the calling thread. For walks over a
// store whose entries are read independently of each other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <system_error>
#include <vector>

#include "QolnLib/speed/KeptThread.h"

// work(from, to) for each piece; the pieces meet end to end and cover the
// whole. Without a thread to be had, a piece runs here after the others.
// The first failure is thrown once every piece has ended.
template <class Work>
void InPieces(size_t count, int pieces, Work work) {
  const size_t n = std::clamp<size_t>(size_t(std::max(pieces, 1)), 1, std::max<size_t>(count, 1));
  if (n == 1) {
    work(size_t(0), count);
    return;
  }
  const auto bound = [&](size_t i) { return count / n * i + std::min(i, count % n); };
  std::vector<std::exception_ptr> failures(n);
  const auto run = [&](size_t i) {
    try {
      work(bound(i), bound(i + 1));
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<size_t> leftOver;
  {
    // Threads of the process's pool: a thread started and ended for each
    // piece costs its stack's faults and, at its end, a flush on every
    // processor. The leases wait for their pieces as they end.
    std::vector<std::optional<KeptThreadLease>> threads(n);
    for (size_t i = 1; i < n; ++i) {
      try {
        threads[i].emplace();
        (*threads[i])->Run([&run, i] { run(i); });
      } catch (const std::system_error&) {
        threads[i].reset();
        leftOver.push_back(i);
      }
    }
    run(0);
    for (const size_t i : leftOver) run(i);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}
