// Substitute address keys of a run. A client address that is not IPv4 (an
// IPv6 address, a host name) gets its own 32-bit key from the reserved block
// 240.0.0.0/4, so the statistics, which count clients by 32-bit key, keep
// every client apart; an IPv4 address of that block gets one as well, as it
// would otherwise meet a key given out (255.255.255.255, which none takes,
// stays its own). The provider gives back the real text wherever a key is
// shown. The module clears the table at the start of a run and keeps it
// installed until the next, since the report is built after the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/statistics/AddressText.h"

class vAddressKeys : public vAddressTextProvider {
public:
  static constexpr uint32_t kFirstKey = 0xF0000000u;
  // One short of the block: the last key, 255.255.255.255, is that address's.
  static constexpr uint32_t kMaxKeys = 0x0FFFFFFFu;

  ~vAddressKeys() override;

  // The key of a client text. IPv6 texts are taken in their canonical form,
  // so spellings of one address share a key; an IPv4 address, also written
  // as an IPv4-mapped IPv6 address, answers its IPv4 number, or in the
  // reserved block the key of its dotted text. Host names compare without
  // ASCII case. An empty text or "-" answers 0 (no address); so does a full
  // table.
  uint32_t KeyFor(std::string_view text);
  // The key KeyFor gives this text, once KeyFor has made that key (for this
  // spelling, or for another when this one is the text held); never a new
  // key, so threads that parse side by side can ask it in any order. False
  // too, rather than a wait, while KeyFor makes a key on the counting thread.
  bool KnownKey(std::string_view text, uint32_t& key);
  bool GetAddressText(uint32_t key, AnsiString& text) override;
  // Forgets every key (a new run).
  void Clear();
  int32_t Count() const {
    std::shared_lock lock(mutex_);
    return int32_t(texts_.size());
  }

  // Makes this table the one that address texts are shown from.
  void Install();
  void Uninstall();

private:
  // Lines are parsed on threads of their own, which look keys up side by
  // side, while the counting makes new keys and shows texts of keys made so
  // far: look-ups share the lock, only a new key takes it alone.
  mutable std::shared_mutex mutex_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // With the lock held: the key of a text not met before as written.
  uint32_t KeyOfNewSpelling(std::string_view text);
  // Each thread keeps the keys of the texts it met last, so a client's next
  // lines find their key without the shared lock or the table. A table and
  // each of its runs (Clear) have a number of their own that the kept keys
  // carry, so they never answer for another table or an earlier run.
  static uint64_t NextEpoch();
  std::atomic<uint64_t> epoch_{NextEpoch()};
  bool Recall(std::string_view text, uint32_t& key) const;
  void Remember(std::string_view text, uint32_t key) const;
  // With the lock held: the key given to the text as written, if any.
  bool Known(std::string_view text, uint32_t& key) const;
  // Each client text is held once: the texts by key, in a deque so that
  // they never move, and the keys by their texts, which view them. A run
  // with many IPv6 clients holds one text for each.
  std::unordered_map<std::string_view, uint32_t> keys_;
  // Keys by the text as the log wrote it, where it is not the text held
  // (another case, another spelling of an IPv6 address, an IPv4-mapped one).
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> spelled_;
  std::deque<std::string> texts_;
};
