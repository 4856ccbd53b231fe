/*
 * Makes the folder if need be, opens it and puts a non-blocking flock on the descriptor, which fd_
 * holds until Unlock.
 */
#include "platform/rtl/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/FileSystem.h"

TFolderLock::Outcome TFolderLock::TryLock(const AnsiString& folder, std::string* error) {
  // Given up first: the new descriptor would otherwise meet this object's own lock on the same
  // folder and report Busy.
  Unlock();
  const auto failed = [error](int code) {
    if (error) *error = std::strerror(code);
    return Outcome::Failed;
  };
  errno = 0;
  // A refused name sets no errno, hence ENOENT.
  if (!ForceDirectories(folder)) return failed(errno ? errno : ENOENT);
  const int fd = open(OsPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int code = errno;
    close(fd);
    return code == EWOULDBLOCK ? Outcome::Busy : failed(code);
  }
  fd_ = fd;
  return Outcome::Locked;
}

void TFolderLock::Unlock() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}
