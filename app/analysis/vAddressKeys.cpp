#include "app/analysis/vAddressKeys.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstring>

#include "app/analysis/RecentTexts.h"

namespace {

// Longest text kept for a key: a host name has at most 253 characters.
constexpr size_t kMaxAddressText = 255;

// A thread's recent texts and their keys, by a hash of the text's end: an
// IPv6 address fits, a long host name goes to the table each time. Each
// key carries the number of the table and run it came from.
struct KeptKey {
  uint64_t epoch = 0;
  uint32_t key = 0;
};
using RecentAddresses = RecentTexts<KeptKey, 46, 256>;
thread_local RecentAddresses recent;

size_t SlotOf(std::string_view text) {
  uint64_t end = 0;
  const size_t n = text.size() < 8 ? text.size() : 8;
  std::memcpy(&end, text.data() + text.size() - n, n);
  return size_t(((end ^ text.size()) * 0x9E3779B97F4A7C15ull) >> 56);
}

std::atomic<uint64_t> epochs{0};

}  // namespace

uint64_t vAddressKeys::NextEpoch() { return epochs.fetch_add(1, std::memory_order_relaxed) + 1; }

bool vAddressKeys::Recall(std::string_view text, uint32_t& key) const {
  if (text.size() > RecentAddresses::kChars) return false;
  const KeptKey* kept = recent.Find(SlotOf(text), text);
  if (!kept || kept->epoch != epoch_.load(std::memory_order_relaxed)) return false;
  key = kept->key;
  return true;
}

void vAddressKeys::Remember(std::string_view text, uint32_t key) const {
  if (text.size() > RecentAddresses::kChars) return;
  recent.Keep(SlotOf(text), text, KeptKey{epoch_.load(std::memory_order_relaxed), key});
}

vAddressKeys::~vAddressKeys() { Uninstall(); }

uint32_t vAddressKeys::KeyFor(std::string_view text) {
  if (text.empty() || text == "-") return 0;
  if (text.size() > kMaxAddressText) text = text.substr(0, kMaxAddressText);
  // A client writes its address the same way on every line: its text as
  // written finds its key without reading the address again.
  uint32_t key = 0;
  if (Recall(text, key)) return key;
  bool seen = false;
  {
    std::shared_lock lookUp(mutex_);
    if (auto spelling = spelled_.find(text); spelling != spelled_.end()) {
      key = spelling->second;
      seen = true;
    }
  }
  if (seen) {
    Remember(text, key);
    return key;
  }
  std::lock_guard lock(mutex_);
  if (auto seen = spelled_.find(text); seen != spelled_.end()) return seen->second;
  key = KeyOfNewSpelling(text);
  if (spelled_.size() < kMaxKeys) {
    spelled_.emplace(std::string(text), key);
    Remember(text, key);
  }
  return key;
}

bool vAddressKeys::KnownKey(std::string_view text, uint32_t& key) {
  key = 0;
  if (text.empty() || text == "-") return true;
  if (text.size() > kMaxAddressText) text = text.substr(0, kMaxAddressText);
  if (Recall(text, key)) return true;
  std::shared_lock lock(mutex_);
  const auto seen = spelled_.find(text);
  if (seen == spelled_.end()) return false;
  key = seen->second;
  Remember(text, key);
  return true;
}

uint32_t vAddressKeys::KeyOfNewSpelling(std::string_view text) {
  std::string canonical;
  char buffer[INET6_ADDRSTRLEN + 1];
  in6_addr address6;
  std::string plain(text);
  if (text.find(':') != std::string_view::npos && inet_pton(AF_INET6, plain.c_str(), &address6) == 1) {
    if (IN6_IS_ADDR_V4MAPPED(&address6)) {
      const uint8_t* b = address6.s6_addr + 12;
      return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    canonical = inet_ntop(AF_INET6, &address6, buffer, sizeof buffer) ? buffer : plain;
  } else {
    canonical = std::move(plain);
    for (char& c : canonical)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  auto found = keys_.find(canonical);
  if (found != keys_.end()) return found->second;
  if (texts_.size() >= kMaxKeys) return 0;
  const uint32_t key = kFirstKey + uint32_t(texts_.size());
  texts_.push_back(canonical);
  keys_.emplace(std::move(canonical), key);
  return key;
}

bool vAddressKeys::GetAddressText(uint32_t key, AnsiString& text) {
  if (key < kFirstKey) return false;
  std::shared_lock lock(mutex_);
  const uint32_t index = key - kFirstKey;
  if (index >= texts_.size()) return false;
  text = AnsiString(texts_[index]);
  return true;
}

void vAddressKeys::Clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
  texts_.clear();
  spelled_.clear();
  epoch_.store(NextEpoch(), std::memory_order_relaxed);
}

void vAddressKeys::Install() { globalAddressTextProvider = this; }

void vAddressKeys::Uninstall() {
  if (globalAddressTextProvider == this) globalAddressTextProvider = nullptr;
}
