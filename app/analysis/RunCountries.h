// RunCountries: the countries of client addresses as the finishing of a run
// has looked them up. The days and the whole range share most of their
// clients, and each look-up walks the country database; a day may finish
// beside the whole range, so the table is shared under a lock, taken twice
// for a whole batch of addresses rather than once for each.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "app/statistics/FlatIndex.h"

class RunCountries {
public:
  // A new run may use another country database.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    known_ = FlatIndex<int>();
  }

  // Sets into[address] for every address of `addresses` (each once), by
  // lookUp(address) for those the run has not looked up yet.
  template <class LookUp>
  void Resolve(const std::vector<uint32_t>& addresses, FlatIndex<int>& into, LookUp lookUp) {
    std::vector<uint32_t> unknown;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const uint32_t address : addresses) {
        if (const int* country = known_.Find(address))
          into.Set(address, *country);
        else
          unknown.push_back(address);
      }
    }
    if (unknown.empty()) return;
    std::vector<int> found(unknown.size());
    for (size_t i = 0; i < unknown.size(); ++i) {
      found[i] = lookUp(unknown[i]);
      into.Set(unknown[i], found[i]);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < unknown.size(); ++i) known_.Set(unknown[i], found[i]);
  }

private:
  std::mutex mutex_;
  FlatIndex<int> known_;
};
