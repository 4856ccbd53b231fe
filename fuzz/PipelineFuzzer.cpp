/*
 * Runs the whole-analysis comparison of reading shapes on each libFuzzer input.
 */
#include "fuzz/FuzzPipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_pipeline::TestPipelineInput(data, size);
}
