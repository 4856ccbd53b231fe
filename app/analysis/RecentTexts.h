// RecentTexts: a thread's memory of the texts it met last and what each
// stood for, one text a slot in a table of fixed size, the slot chosen by
// the caller's hash. A log names few clients and URIs many times, so most
// look-ups find their answer here instead of hashing or locking again.
// Texts longer than Chars are never kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <class Value, size_t Chars, size_t Slots>
class RecentTexts {
public:
  static constexpr size_t kChars = Chars;
  static constexpr size_t kSlots = Slots;

  // The value kept for text in slot, or null.
  const Value* Find(size_t slot, std::string_view text) const {
    const Entry& e = slots_[slot];
    if (e.length != text.size() || std::memcmp(e.text, text.data(), text.size()) != 0) return nullptr;
    return &e.value;
  }
  // Keeps text and its value in slot, in place of what the slot held.
  void Keep(size_t slot, std::string_view text, const Value& value) {
    if (text.size() > kChars) return;
    Entry& e = slots_[slot];
    e.length = uint32_t(text.size());
    e.value = value;
    std::memcpy(e.text, text.data(), text.size());
  }

private:
  struct Entry {
    uint32_t length = UINT32_MAX;  // no text kept
    Value value{};
    char text[kChars];
  };
  std::array<Entry, kSlots> slots_{};
};
