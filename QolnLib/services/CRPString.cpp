#include "QolnLib/services/CRPString.h"

#include <cstdint>
#include <string>
#include <utility>

namespace {

// The low-five-bit shift of the byte at index i; never a multiple of 32, so
// every byte changes.
unsigned ShiftAt(size_t i) { return unsigned((i * 7 + 11) % 31 + 1); }

AnsiString Scramble(AnsiString text, bool decode) {
  std::string& s = text.str();
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = uint8_t(s[i]);
    if (c < 32) continue;
    const unsigned shift = decode ? 32 - ShiftAt(i) : ShiftAt(i);
    s[i] = char((c & 0xE0u) | ((c + shift) & 0x1Fu));
  }
  return text;
}

}  // namespace

AnsiString CRPStringEncode(AnsiString text) { return Scramble(std::move(text), false); }

AnsiString CRPStringDecode(AnsiString text) { return Scramble(std::move(text), true); }
