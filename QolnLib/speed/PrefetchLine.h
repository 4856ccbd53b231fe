// PrefetchLine: starts loading the cache line at an address, as a hint.
#pragma once

// GCC takes a function whose only work is a prefetch for one without effect
// and drops every call to it, and to whatever only calls it, before it is put
// in place: a look-up's "start loading" helper would compile to nothing. The
// empty volatile statement is an effect it keeps, and costs no instruction.
inline void PrefetchLine(const void* address) {
  __builtin_prefetch(address);
  asm volatile("");
}
