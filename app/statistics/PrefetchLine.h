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

// The same for a line about to be written: it comes held for writing, so the
// first write need not ask the processor that wrote it last once more. The
// compiler's builtin gives a plain prefetch unless built for a processor
// that has the instruction; every x86-64 processor of note has it, and the
// older ones take it for no operation.
inline void PrefetchLineToWrite(const void* address) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address, 1);
  asm volatile("");
#endif
}
