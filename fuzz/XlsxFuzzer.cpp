/*
 * Runs the book reading and round-trip checks on each libFuzzer input.
 */
#include "fuzz/FuzzXlsx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_xlsx::TestOneInput(data, size); }
