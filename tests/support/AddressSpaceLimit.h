// A test of a size cap (a grid, a buffer) proves nothing by passing if a
// regression makes it allocate without bound: the machine would run out of
// memory long before the test failed. Such a body runs in a child process
// whose address space may grow only by a budget over what it holds already,
// so an unbounded allocation fails at once, plainly.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>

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
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (pid == 0) {
    const uint64_t inUse = AddressSpaceInUse();
    const rlimit limit{rlim_t(inUse + budgetBytes), rlim_t(inUse + budgetBytes)};
    if (inUse == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
      std::fprintf(stderr, "could not limit the address space\n");
      std::fflush(nullptr);
      ::_exit(3);
    }
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  EXPECT_TRUE(clean) << "the part of the test under an address-space limit of " << (budgetBytes >> 20)
                     << " MiB more failed (status " << status << ")";
  return clean;
}

}  // namespace testsupport
