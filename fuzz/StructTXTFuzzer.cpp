/*
 * Runs the configuration text checks on each libFuzzer input.
 */
#include "fuzz/FuzzStructTXT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_structtxt::TestOneInput(data, size);
}
