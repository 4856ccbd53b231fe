// The safe save of settings, project, filter-set and list files: a failed or
// interrupted write never leaves the file holding a mix of old and new text.
//
// The new bytes go into a temporary file beside the target and are flushed to
// disk; the old file moves to name + ".bak"; the temporary file is renamed over
// the target, read back and compared; the ".bak" is deleted when they agree and
// kept otherwise. A reader opens SafeFileToRead(name), which falls back to the
// ".bak" when the file itself is missing (a save cut off between the renames).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/services/Leftovers.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/StopSignals.h"

// True when the target holds exactly the bytes afterwards. A private file (one
// that holds a password) gets mode 0600; any other keeps the mode of the file it
// replaces, or the default mode for a new file.
bool SaveFileSafely(const AnsiString& name, std::string_view bytes, bool privateFile = false);

// A small file that readers open by its name alone (no ".bak" fallback): the
// new bytes are flushed in a temporary file beside it, which is then renamed
// over it, so a reader finds the old bytes or the new ones, never a part or no
// file, also after a crash. A regular file that already holds exactly these
// bytes is left as it is, without a write or a flush. True when the file holds
// the bytes afterwards; when not, errorCode, when given, holds the errno value
// of the step that failed (EISDIR when name is a folder).
bool ReplaceFileIfChanged(const AnsiString& name, std::string_view bytes, int* errorCode = nullptr);

// name when that file exists; else its ".bak" when that exists; else name.
AnsiString SafeFileToRead(const AnsiString& name);

// Copies that replace several files together, as a disk target receives a
// report: Add writes each copy beside its target (keeping the target's mode),
// or leaves a target that already holds the same bytes as it is; Flush puts
// every copy on disk at once; PutInPlace then renames each over its target,
// so a reader of a target sees the old file or the whole new one, never a
// part, also after a crash. Until PutInPlace no target has changed: a caller
// that could not stage every copy, or was asked to stop, calls Discard (or
// lets the object go) and every target stays as it was. The first Add into a
// folder also removes the temporaries that killed runs left there (see
// Leftovers.h). A run ended because it did not honour a stop in time (see
// StopSignals.h) removes the copies not yet put in place, and waits for
// PutInPlace to end once it has begun.
class StagedCopies {
public:
  StagedCopies() = default;
  ~StagedCopies();
  StagedCopies(const StagedCopies&) = delete;
  StagedCopies& operator=(const StagedCopies&) = delete;

  // False, with the system's error text in error, when the copy could not be
  // written; the target is then as it was and no copy is left.
  bool Add(const AnsiString& source, const AnsiString& target, std::string& error);
  // Flushes every copy to disk. When one could not be flushed it calls
  // failed(source, target, error) for each such copy, in the order they were
  // added, removes every copy and answers false: no target has changed.
  template <class OnFailure>
  bool Flush(OnFailure failed) {
    FlushAll();
    bool ok = true;
    for (const Staged& s : staged_) {
      if (!s.flushFailed) continue;
      ok = false;
      failed(s.source, s.target, FlushFailure());
    }
    if (!ok) Discard();
    return ok;
  }
  // Renames every flushed copy over its target, all of them once the first
  // is: calls failed(source, target, error) for each target that could not be
  // replaced, in the order they were added; true when every one was.
  template <class OnFailure>
  bool PutInPlace(OnFailure failed) {
    // Every target gets its new file, or a stop would leave old and new
    // side by side.
    THoldForcedEnd wholeRenaming;
    bool ok = true;
    for (Staged& s : staged_) {
      std::string error;
      if (!Replace(s, error)) {
        ok = false;
        failed(s.source, s.target, error);
      }
    }
    staged_.clear();
    SyncFolders();
    return ok;
  }
  // Flush, then PutInPlace when every copy reached the disk.
  template <class OnFailure>
  bool Commit(OnFailure failed) {
    return Flush(failed) && PutInPlace(failed);
  }
  // Removes every copy not yet put in place.
  void Discard();
  // The leftovers of killed runs that could not be removed; they do not make
  // a copy fail.
  const std::vector<LeftoverFailure>& LeftoverFailures() const { return leftovers_; }

private:
  struct Staged {
    AnsiString source;
    AnsiString target;
    std::string temp;
    bool flushFailed = false;
    int forcedEndMark = -1;  // RemoveOnForcedEnd's mark of temp
  };
  void FlushAll();
  static std::string FlushFailure();
  static bool Replace(Staged& s, std::string& error);
  void SyncFolders();
  std::vector<Staged> staged_;
  std::vector<std::string> folders_;
  std::vector<std::string> swept_;
  std::vector<LeftoverFailure> leftovers_;
};
