/*
 * Hands libFuzzer's bytes unchanged to the package check; its first byte picks modes.
 */
#include "fuzz/FuzzFpacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_fpacket::TestOneInput(data, size);
}
