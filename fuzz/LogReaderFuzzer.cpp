/*
 * Forwards each libFuzzer input, unchanged, to the log reader entry.
 */
#include "fuzz/FuzzLogReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_logs::TestReaderInput(data, size);
}
