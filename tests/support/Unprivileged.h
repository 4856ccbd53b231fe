// Error paths that hang on file modes (a folder that cannot be written, a file
// that cannot be read) do not show for the superuser, who passes every mode
// check. CI runs the suite as root, so such a test runs its body in a child
// process that first drops to an ordinary user; as any other user the body
// simply runs in the child as well, so both cases take the same road.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "tests/support/ChildProcess.h"

namespace testsupport {

// The user a root test becomes: Debian's "nobody".
inline constexpr uid_t kUnprivilegedUid = 65534;
inline constexpr gid_t kUnprivilegedGid = 65534;

// True when the tests run as the superuser.
inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Makes the folder and everything under it the ordinary user's, so the child
// of RunUnprivileged can work in a folder the test made as root. Does nothing
// for a test that is not root (it owns what it made already).
inline void HandToUnprivileged(const std::filesystem::path& root) {
  if (!RunningAsRoot()) return;
  std::error_code ec;
  auto give = [](const std::filesystem::path& p) {
    if (::lchown(p.c_str(), kUnprivilegedUid, kUnprivilegedGid) != 0) std::perror(p.c_str());
  };
  give(root);
  if (!std::filesystem::is_directory(root, ec)) return;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    give(it->path());
}

// Drops the calling process to the ordinary user when it is root; false when
// that fails (the caller must not go on as root, or the test would prove
// nothing).
inline bool DropToUnprivileged() {
  if (!RunningAsRoot()) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedGid) == 0 &&
         ::setuid(kUnprivilegedUid) == 0 && ::geteuid() != 0;
}

// Runs the body in a child process as an ordinary user. The body may use the
// EXPECT_ and ASSERT_ macros: their failures print in the child, and the child's
// status carries them back as one failure here. Returns true when the child ran
// its body and nothing in it failed.
inline bool RunUnprivileged(const std::function<void()>& body) {
  return RunInChildProcess(
      [] {
        if (DropToUnprivileged()) return true;
        std::fprintf(stderr, "could not become user %u\n", unsigned(kUnprivilegedUid));
        return false;
      },
      body, "the unprivileged part of the test");
}

}  // namespace testsupport
