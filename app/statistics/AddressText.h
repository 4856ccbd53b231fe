// Texts of client address keys. IPv4 addresses are their own keys; a client
// address that is not IPv4 gets a key of its own for the run from the reserved
// block 240.0.0.0/4, handed out by the engine, which alone knows the real text
// behind it, and so does an IPv4 address of that block (but 255.255.255.255),
// so that no key stands for two clients. The engine installs a provider so
// that wherever an address is shown the real text appears.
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
// True for an IPv4 address that takes a substitute key rather than being its
// own: one of that block, but 255.255.255.255, which no substitute key takes.
constexpr bool TakesSubstituteKey(uint32_t ipv4) { return IsSubstituteAddressKey(ipv4) && ipv4 != 0xFFFFFFFFu; }

// The text to show for an address key: the provider's real text for a
// substitute key it knows, the dotted IPv4 text otherwise.
AnsiString AddressKeyToText(uint32_t key);
// The IPv4 address a key stands for: the key itself, or the address behind a
// substitute key that an IPv4 address of the reserved block was given. A key
// of no IPv4 address (IPv6, a host name) answers itself.
uint32_t AddressKeyToIPv4(uint32_t key);
