/*
 * Turns address keys into display text or IPv4 numbers, asking the installed provider only about
 * keys of the reserved block and falling back to the key itself when it has no usable answer.
 */
#include "app/statistics/AddressText.h"

vAddressTextProvider* globalAddressTextProvider = nullptr;

AnsiString AddressKeyToText(uint32_t key) {
  AnsiString text;
  if (IsSubstituteAddressKey(key) && globalAddressTextProvider && globalAddressTextProvider->GetAddressText(key, text))
    return text;
  text.sprintf("%d.%d.%d.%d", int(key >> 24), int((key >> 16) & 0xFF), int((key >> 8) & 0xFF), int(key & 0xFF));
  return text;
}

uint32_t AddressKeyToIPv4(uint32_t key) {
  AnsiString text;
  if (!IsSubstituteAddressKey(key) || !globalAddressTextProvider || !globalAddressTextProvider->GetAddressText(key, text))
    return key;
  // The provider writes such an address as four dotted decimal numbers.
  uint32_t address = 0;
  int parts = 0;
  unsigned part = 0;
  bool digits = false;
  for (const char c : text.view()) {
    // The bound is tested before each digit, so part peaks at 2559 and cannot overflow; a 256 is
    // refused at the next character or at the end.
    if (c >= '0' && c <= '9' && part <= 255) {
      part = part * 10 + unsigned(c - '0');
      digits = true;
    } else if (c == '.' && digits && parts < 3 && part <= 255) {
      address = address << 8 | part;
      ++parts;
      part = 0;
      digits = false;
    } else {
      return key;
    }
  }
  if (parts != 3 || !digits || part > 255) return key;
  return address << 8 | part;
}
