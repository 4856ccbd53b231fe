// One immutable copy of each distinct text, handed out to everyone who keeps
// it. A log repeats a few hundred user-agent texts over millions of lines,
// and every visit of every interval names its client's text: sharing the copy
// saves a text per visit. A handed-out text lives as long as anyone holds it,
// whether or not the pool is still there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "app/statistics/vOptStr.h"

class SharedTextPool {
public:
  // Beyond this many texts further ones are copied unshared, so a log of
  // endless distinct agents cannot grow the pool without bound.
  static constexpr size_t kMaxTexts = 65536;

  // The shared copy of text: the same characters, length and hash. The whole
  // range and the days are counted on threads of their own; both ask here.
  std::shared_ptr<const vOptStr> Get(const vOptStr& text);
  void Clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
  }
  size_t Size() const {
    std::lock_guard lock(mutex_);
    return texts_.size();
  }

private:
  // Texts are told apart by their stored hash as well, so a copy keeps the
  // hash it was handed in with.
  struct Key {
    std::string_view text;
    int16_t hash;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = uint64_t(uint16_t(k.hash)) ^ uint64_t(k.text.size()) << 16;
      h *= 0x9E3779B97F4A7C15ull;
      return size_t(h ^ h >> 29);
    }
  };
  mutable std::mutex mutex_;
  // The keys' views point into the texts they map to.
  std::unordered_map<Key, std::shared_ptr<const vOptStr>, KeyHash> texts_;
};
