// The name of this computer and its IPv4 addresses, as texts.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

// Separates the addresses in DetermineMachine's text.
constexpr const char* kHostAddressSeparator = ", ";
constexpr int kMaxHostAddresses = 6;

// hostName: the computer's name in capitals (a-z only), "-" when it has none.
// addresses: its first six IPv4 addresses in dotted-decimal form, joined by
// ", "; "-" when the name is missing or cannot be looked up. Never fails.
void DetermineMachine(AnsiString& hostName, AnsiString& addresses);

// The address text of DetermineMachine from addresses in host byte order:
// the first six, each as four decimal numbers joined by ".", highest first.
AnsiString FormatHostAddresses(const uint32_t* addresses, int count);
