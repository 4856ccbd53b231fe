/*
 * Forwards each libFuzzer input, unchanged, to the grid book entry.
 */
#include "fuzz/FuzzGridBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_gridbook::TestOneInput(data, size);
}
