// What the fuzz entry points share: a check that stops the run with a message
// (libFuzzer then keeps the input, the replay tests fail), and the split of an
// input into its mode byte and its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(cond)                                         \
  do {                                                           \
    if (!(cond)) FuzzCheckFailed(#cond, __FILE__, __LINE__);     \
  } while (0)

[[noreturn]] inline void FuzzCheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
  std::abort();
}

// The first byte chooses the mode bits; the rest is the text under test. An
// empty input has mode 0 and no text.
struct FuzzInput {
  uint8_t mode = 0;
  std::string_view text;

  FuzzInput(const uint8_t* data, size_t size) {
    if (size == 0) return;
    mode = data[0];
    text = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  bool Bit(int n) const { return (mode >> n) & 1; }
};
