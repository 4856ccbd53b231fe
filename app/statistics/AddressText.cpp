#include "app/statistics/AddressText.h"

vAddressTextProvider* globalAddressTextProvider = nullptr;

AnsiString AddressKeyToText(uint32_t key) {
  AnsiString text;
  if (IsSubstituteAddressKey(key) && globalAddressTextProvider && globalAddressTextProvider->GetAddressText(key, text))
    return text;
  text.sprintf("%d.%d.%d.%d", int(key >> 24), int((key >> 16) & 0xFF), int((key >> 8) & 0xFF), int(key & 0xFF));
  return text;
}
