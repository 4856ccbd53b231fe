/*
 * Keeps the set of loaded layouts and the active one; loading adds to the set, and activation
 * accepts only its members.
 */
#include "platform/win32/KeyboardLayout.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/rtl/PlainText.h"

namespace {

struct Layouts {
  std::set<HKL> loaded{0x04090409};
  HKL active = 0x04090409;
};

Layouts& L() {
  static Layouts layouts;
  return layouts;
}

}  // namespace

BOOL GetKeyboardLayoutNameA(char* name) {
  if (!name) return FALSE;
  // Only the low word is printed, padded to eight digits: 0x04190419 reads "00000419".
  std::snprintf(name, KL_NAMELENGTH, "%08X", unsigned(L().active & 0xFFFF));
  return TRUE;
}

HKL LoadKeyboardLayoutA(const char* name, UINT flags) {
  if (!name || std::strlen(name) != 8) return 0;
  unsigned value = 0;
  for (int i = 0; i < 8; ++i) {
    const int digit = HexDigitValue(name[i]);
    if (digit < 0) return 0;
    value = value * 16 + unsigned(digit);
  }
  WORD language = WORD(value & 0xFFFF);
  // The language fills both halves, so "00000419" gives 0x04190419; the first four digits are
  // checked but dropped.
  HKL layout = (HKL(language) << 16) | language;
  L().loaded.insert(layout);
  if (flags & KLF_ACTIVATE) L().active = layout;
  return layout;
}

HKL ActivateKeyboardLayout(HKL layout, UINT) {
  if (!L().loaded.count(layout)) return 0;
  HKL previous = L().active;
  L().active = layout;
  return previous;
}

HKL GetKeyboardLayout(DWORD) { return L().active; }
