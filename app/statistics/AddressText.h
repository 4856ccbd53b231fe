// Texts of client address keys. IPv4 addresses are their own keys; a client
// address that is not IPv4 gets a key of its own for the run from the reserved
// block 240.0.0.0/4, handed out by the engine, which alone knows the real text
// behind it. The engine installs a provider so that wherever an address is
// shown the real text appears.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

class vAddressTextProvider {
public:
  virtual ~vAddressTextProvider() = default;
  // The real text of a key this provider handed out; false for any other key.
  virtual bool GetAddressText(uint32_t key, AnsiString& text) = 0;
};

// Set by the engine while it holds substitute keys; null when none is installed.
extern vAddressTextProvider* globalAddressTextProvider;

// True for a key in 240.0.0.0/4, where substitute keys are taken from.
constexpr bool IsSubstituteAddressKey(uint32_t key) { return (key & 0xF0000000u) == 0xF0000000u; }

// The text to show for an address key: the provider's real text for a
// substitute key it knows, the dotted IPv4 text otherwise.
AnsiString AddressKeyToText(uint32_t key);
