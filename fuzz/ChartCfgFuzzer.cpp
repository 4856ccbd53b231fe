/*
 * Hands libFuzzer's bytes unchanged to the chart settings check, which aborts on failure.
 */
#include "fuzz/FuzzChartCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_chartcfg::TestOneInput(data, size);
}
