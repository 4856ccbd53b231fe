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

template <class Value, size_t Chars, size_t Slots, int Ways = 1>
class RecentTexts {
  static_assert(Ways == 1 || (Ways == 2 && Slots % 2 == 0));

public:
  static constexpr size_t kChars = Chars;
  static constexpr size_t kSlots = Slots;

  // The value kept for text in slot (with two ways, or in its neighbour), or
  // null.
  const Value* Find(size_t slot, std::string_view text) const {
    if (const Value* v = FindIn(slots_[slot], text)) return v;
    return Ways == 2 ? FindIn(slots_[slot ^ 1], text) : nullptr;
  }
  // Keeps text and its value in slot, in place of what the slot held. With
  // two ways a slot already taken leaves it to its neighbour, so two texts
  // of one slot are both kept.
  void Keep(size_t slot, std::string_view text, const Value& value) {
    if (text.size() > kChars) return;
    if (Ways == 2 && slots_[slot].length != UINT32_MAX) slot ^= 1;
    Entry& e = slots_[slot];
    e.length = uint32_t(text.size());
    e.value = value;
    if (!text.empty()) std::memcpy(e.text, text.data(), text.size());
  }

private:
  struct Entry {
    uint32_t length = UINT32_MAX;  // no text kept
    Value value{};
    char text[kChars];
  };
  static const Value* FindIn(const Entry& e, std::string_view text) {
    if (e.length != text.size() || (!text.empty() && std::memcmp(e.text, text.data(), text.size()) != 0)) return nullptr;
    return &e.value;
  }
  std::array<Entry, kSlots> slots_{};
};
