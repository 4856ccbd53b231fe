// What the tests of leftover temporaries need: the id of a process that has
// ended, and a folder that refuses to lose its entries.
#pragma once

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// The id of a child that has ended and been reaped: no process has it until
// the kernel hands it out again, which takes a full turn of the id range.
inline pid_t EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// Makes a folder read-only for the scope. A superuser is not stopped by the
// mode, so the folder is then also marked immutable where the file system
// allows it; Holds() tells whether the folder really refuses changes.
class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    struct stat st {};
    stat(path_.c_str(), &st);
    mode_ = st.st_mode & 07777;
    chmod(path_.c_str(), 0555);
    if (!Refuses()) SetImmutable(true);
  }
  ~ReadOnlyFolder() {
    if (immutable_) SetImmutable(false);
    chmod(path_.c_str(), mode_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Holds() const { return Refuses(); }
  // The error the folder gives a change: EACCES for the mode, EPERM when immutable.
  int Refusal() const { return immutable_ ? EPERM : EACCES; }

private:
  bool Refuses() const {
    const std::string probe = path_ + "/.probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return true;
    close(fd);
    unlink(probe.c_str());
    return false;
  }
  void SetImmutable(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
    }
    close(fd);
  }

  std::string path_;
  mode_t mode_ = 0755;
  bool immutable_ = false;
};
