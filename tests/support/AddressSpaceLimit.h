// A test of a size cap (a grid, a buffer) proves nothing by passing if a
// regression makes it allocate without bound: the machine would run out of
// memory long before the test failed. Such a body runs in a child process
// whose address space may grow only by a budget over what it holds already,
// so an unbounded allocation fails at once, plainly.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/ChildProcess.h"

namespace testsupport {

// The calling process's address space in bytes (0 when unknown).
inline uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

// Runs the body in a child process that may map at most budgetBytes more than
// it has when it starts. The body may use the EXPECT_ and ASSERT_ macros; a
// failure, or the child dying (out of memory under the limit), is one failure
// here. Returns true when the body ran clean.
inline bool RunWithAddressSpaceBudget(uint64_t budgetBytes, const std::function<void()>& body) {
  return RunInChildProcess(
      [budgetBytes] {
        const uint64_t inUse = AddressSpaceInUse();
        const rlimit limit{rlim_t(inUse + budgetBytes), rlim_t(inUse + budgetBytes)};
        if (inUse != 0 && ::setrlimit(RLIMIT_AS, &limit) == 0) return true;
        std::fprintf(stderr, "could not limit the address space\n");
        return false;
      },
      body,
      "the part of the test under an address-space limit of " + std::to_string(budgetBytes >> 20) + " MiB more");
}

}  // namespace testsupport
