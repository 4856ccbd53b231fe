// Runs part of a test in a forked child process, for a body that must run
// under conditions the test process itself must not take on (another user,
// a limit on its memory). The body may use the EXPECT_ and ASSERT_ macros:
// their failures print in the child, and the child's status carries them
// back as one failure here.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace testsupport {

// prepare runs first in the child; when it returns false the child ends with
// status 3 without running the body. `part` names the body in the failure
// message. Returns true when the child ran its body and nothing in it failed.
inline bool RunInChildProcess(const std::function<bool()>& prepare, const std::function<void()>& body,
                              const std::string& part) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (pid == 0) {
    if (!prepare()) {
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
  EXPECT_TRUE(clean) << part << " failed (status " << status << ")";
  return clean;
}

}  // namespace testsupport
