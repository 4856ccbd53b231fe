// What the tests of leftover temporaries need: the id of a process that has
// ended, and a folder that refuses to lose its entries.
#pragma once

#include <cerrno>

#include <fcntl.h>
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

// Makes a folder read-only for the scope. The mode binds an ordinary user
// only, so a test works in it through tests/support/Unprivileged.h;
// Holds() tells whether the folder really refuses changes to the caller.
class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    struct stat st {};
    stat(path_.c_str(), &st);
    mode_ = st.st_mode & 07777;
    chmod(path_.c_str(), 0555);
  }
  ~ReadOnlyFolder() { chmod(path_.c_str(), mode_); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Holds() const {
    const std::string probe = path_ + "/.probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return true;
    close(fd);
    unlink(probe.c_str());
    return false;
  }

private:
  std::string path_;
  mode_t mode_ = 0755;
};
