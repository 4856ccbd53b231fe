#include "app/analysis/vAddressKeys.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/analysis/RecentTexts.h"
#include "app/analysis/vFields.h"
#include "platform/rtl/PlainText.h"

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

// The text inet_ntop writes for an IPv6 address: groups in lower-case hex
// without leading zeros, the first longest run of two or more zero groups
// written "::". The library writes each group through sprintf, which made
// a new client's key cost thousands of instructions; an address that starts
// with five or more zero groups (written with an IPv4 tail) is still left
// to the library.
std::string CanonicalIPv6(const in6_addr& address) {
  uint16_t words[8];
  for (int i = 0; i < 8; ++i) words[i] = uint16_t(address.s6_addr[2 * i] << 8 | address.s6_addr[2 * i + 1]);
  int bestBase = -1, bestLength = 0;
  for (int i = 0; i < 8;) {
    if (words[i] != 0) {
      ++i;
      continue;
    }
    int end = i;
    while (end < 8 && words[end] == 0) ++end;
    if (end - i > bestLength) bestBase = i, bestLength = end - i;
    i = end;
  }
  if (bestLength < 2) bestBase = -1;
  if (bestBase == 0 && bestLength >= 5) {
    char buffer[INET6_ADDRSTRLEN + 1];
    return inet_ntop(AF_INET6, &address, buffer, sizeof buffer) ? std::string(buffer) : std::string();
  }
  char text[INET6_ADDRSTRLEN + 1];
  char* out = text;
  for (int i = 0; i < 8; ++i) {
    if (bestBase >= 0 && i >= bestBase && i < bestBase + bestLength) {
      if (i == bestBase) *out++ = ':';
      continue;
    }
    if (i != 0) *out++ = ':';
    const unsigned w = words[i];
    for (int shift = w >= 0x1000 ? 12 : w >= 0x100 ? 8 : w >= 0x10 ? 4 : 0; shift >= 0; shift -= 4)
      *out++ = HexDigit(w >> shift, true);
  }
  if (bestBase >= 0 && bestBase + bestLength == 8) *out++ = ':';
  return std::string(text, size_t(out - text));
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
    seen = Known(text, key);
  }
  if (seen) {
    Remember(text, key);
    return key;
  }
  std::lock_guard lock(mutex_);
  if (Known(text, key)) return key;
  key = KeyOfNewSpelling(text);
  // A text written as the table holds it needs no entry of its own.
  if (keys_.find(text) != keys_.end()) {
    Remember(text, key);
  } else if (spelled_.size() < kMaxKeys) {
    spelled_.emplace(std::string(text), key);
    Remember(text, key);
  }
  return key;
}

bool vAddressKeys::Known(std::string_view text, uint32_t& key) const {
  if (const auto canonical = keys_.find(text); canonical != keys_.end()) {
    key = canonical->second;
    return true;
  }
  if (const auto spelling = spelled_.find(text); spelling != spelled_.end()) {
    key = spelling->second;
    return true;
  }
  return false;
}

bool vAddressKeys::KnownKey(std::string_view text, uint32_t& key) {
  key = 0;
  if (text.empty() || text == "-") return true;
  if (text.size() > kMaxAddressText) text = text.substr(0, kMaxAddressText);
  if (Recall(text, key)) return true;
  // While the counting makes a key the text is left to it: a parsing thread
  // that waited here had the counting thread wake it, a call into the
  // system on the busiest thread of the run, and the counting finds the key
  // in line order anyway.
  std::shared_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (!Known(text, key)) return false;
  Remember(text, key);
  return true;
}

uint32_t vAddressKeys::KeyOfNewSpelling(std::string_view text) {
  std::string canonical;
  in6_addr address6;
  std::string plain(text);
  uint8_t b[4];
  const char* cursor = plain.c_str();
  bool isIPv4 = false;
  if (text.find(':') != std::string_view::npos && inet_pton(AF_INET6, plain.c_str(), &address6) == 1) {
    if (IN6_IS_ADDR_V4MAPPED(&address6)) {
      std::memcpy(b, address6.s6_addr + 12, 4);
      isIPv4 = true;
    } else {
      canonical = CanonicalIPv6(address6);
      if (canonical.empty()) canonical = plain;
    }
  } else if (ParseIPv4(cursor, b) && *cursor == 0) {
    isIPv4 = true;
  } else {
    canonical = std::move(plain);
    for (char& c : canonical)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  if (isIPv4) {
    const uint32_t ipv4 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    if (!TakesSubstituteKey(ipv4)) return ipv4;
    // However it was written, one address is one client.
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    canonical = dotted;
  }
  auto found = keys_.find(canonical);
  if (found != keys_.end()) return found->second;
  if (texts_.size() >= kMaxKeys) return 0;
  const uint32_t key = kFirstKey + uint32_t(texts_.size());
  texts_.push_back(std::move(canonical));
  keys_.emplace(texts_.back(), key);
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
  // The keys view the texts: they go first.
  keys_.clear();
  texts_.clear();
  spelled_.clear();
  epoch_.store(NextEpoch(), std::memory_order_relaxed);
}

void vAddressKeys::Install() { globalAddressTextProvider = this; }

void vAddressKeys::Uninstall() {
  if (globalAddressTextProvider == this) globalAddressTextProvider = nullptr;
}
