/*
 * Runs the formula and script checks on each libFuzzer input.
 */
#include "fuzz/FuzzMathParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_math::TestOneInput(data, size); }
