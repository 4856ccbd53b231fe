// An exclusive lock on a folder, held by one owner at a time across every
// process of the program (flock on the folder itself, which outlives the
// emptying of its content). The system drops it when the holder's process
// ends, so a crashed run never leaves the folder locked.
#pragma once

#include <string>

#include "platform/rtl/AnsiString.h"

class TFolderLock {
public:
  enum class Outcome { Locked, Busy, Failed };

  TFolderLock() = default;
  ~TFolderLock() { Unlock(); }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // Takes the lock without waiting; the folder is made when missing. Busy:
  // another owner holds it. Failed: the folder cannot be made or locked, with
  // the system's error text in error.
  Outcome TryLock(const AnsiString& folder, std::string* error = nullptr);
  void Unlock();
  bool Locked() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};
