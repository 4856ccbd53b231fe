// RunCountries: the countries of client addresses as the finishing of a run
// has looked them up. The days and the whole range share most of their
// clients, and each look-up walks the country database; a day may finish
// beside the whole range, so the table is shared under a lock, taken twice
// for a whole batch of addresses rather than once for each.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "QolnLib/speed/FlatIndex.h"

class RunCountries {
public:
  // A new run may use another country database.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    known_ = FlatPositions();
  }

  // The country of each of `addresses`, in their order: by lookUp(address)
  // for those the run has not looked up yet, in ascending order of address,
  // since neighbouring addresses share the database's pages.
  template <class LookUp>
  std::vector<int> Resolve(const std::vector<uint32_t>& addresses, LookUp lookUp) {
    std::vector<int> countries(addresses.size());
    std::vector<size_t> unknown;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t i = 0; i < addresses.size(); ++i) {
        if (const int32_t* country = known_.Find(addresses[i]))
          countries[i] = *country;
        else
          unknown.push_back(i);
      }
    }
    if (unknown.empty()) return countries;
    std::sort(unknown.begin(), unknown.end(), [&addresses](size_t a, size_t b) { return addresses[a] < addresses[b]; });
    for (const size_t i : unknown) countries[i] = lookUp(addresses[i]);
    std::lock_guard<std::mutex> lock(mutex_);
    // The table keeps countries 0 and up; any other answer is asked again.
    for (const size_t i : unknown)
      if (countries[i] >= 0) known_.Set(addresses[i], countries[i]);
    return countries;
  }
  // The country of one address, looked up only when the run has not yet: a
  // day opened again takes back and closes again one visit at a time, each
  // of a client its first finishing looked up.
  template <class LookUp>
  int Of(uint32_t address, LookUp lookUp) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (const int32_t* country = known_.Find(address)) return *country;
    }
    const int country = lookUp(address);
    if (country >= 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      known_.Set(address, country);
    }
    return country;
  }

private:
  std::mutex mutex_;
  FlatPositions known_;
};
