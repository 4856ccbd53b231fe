#include "app/analysis/vAddressKeys.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

// Longest text kept for a key: a host name has at most 253 characters.
constexpr size_t kMaxAddressText = 255;

}  // namespace

vAddressKeys::~vAddressKeys() { Uninstall(); }

uint32_t vAddressKeys::KeyFor(std::string_view text) {
  if (text.empty() || text == "-") return 0;
  if (text.size() > kMaxAddressText) text = text.substr(0, kMaxAddressText);
  // A client writes its address the same way on every line: its text as
  // written finds its key without reading the address again.
  {
    std::shared_lock lookUp(mutex_);
    if (auto seen = spelled_.find(text); seen != spelled_.end()) return seen->second;
  }
  std::lock_guard lock(mutex_);
  if (auto seen = spelled_.find(text); seen != spelled_.end()) return seen->second;
  const uint32_t key = KeyOfNewSpelling(text);
  if (spelled_.size() < kMaxKeys) spelled_.emplace(std::string(text), key);
  return key;
}

bool vAddressKeys::KnownKey(std::string_view text, uint32_t& key) {
  key = 0;
  if (text.empty() || text == "-") return true;
  if (text.size() > kMaxAddressText) text = text.substr(0, kMaxAddressText);
  std::shared_lock lock(mutex_);
  const auto seen = spelled_.find(text);
  if (seen == spelled_.end()) return false;
  key = seen->second;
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
}

void vAddressKeys::Install() { globalAddressTextProvider = this; }

void vAddressKeys::Uninstall() {
  if (globalAddressTextProvider == this) globalAddressTextProvider = nullptr;
}
