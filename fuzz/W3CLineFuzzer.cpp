/*
 * Runs the log format entry, instantiated for vWAnalyzer, on libFuzzer inputs.
 */
#include "fuzz/FuzzLogFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_logs::TestOneInput<vWAnalyzer>(data, size);
}
