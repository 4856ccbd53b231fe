// One report upload to an FTP server folder that never loses a page.
//
// Each file goes up under a temporary name beside its own; only when every
// one is up does each take its own name, so a failure or a stop on the way
// leaves the old report as it was and a reader never gets half a page. An old
// file is never removed before its replacement is in place: a server that
// renames only onto free names gets the old file renamed aside first, and
// back when the new one cannot take its place. A server that will not rename,
// or will not take the temporary names, gets the report under its own names
// one by one, and a message line says so.
//
// Our temporary names are removed once nothing more is renamed. A stop that
// ends the run by force meanwhile says how many stay; a server that stops
// answering gets no more removals after the first that it leaves unanswered.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

class TFtpClient;
class vFtpProp;
struct vFtpUpload;

class vFtpStagedUpload {
public:
  // remoteRoot: the server folder the report goes to, named in message lines.
  vFtpStagedUpload(vFtpProp& item, TFtpClient& client, std::string remoteRoot);

  // Uploads every file in order; true when the whole new report is in place.
  // Message lines say what the server holds after a failure.
  bool Run(const std::vector<vFtpUpload>& uploads);

private:
  // What became of one file when its turn to take its own name came.
  enum class Placing { renamed, keptOld, storedInPlace, lost };
  // One of our names on the server, removed once nothing more is renamed.
  struct Leftover {
    std::string name;
    bool mayBeMissing;  // its transfer may never have made it
  };

  bool Stage(const std::vector<vFtpUpload>& uploads);
  bool InPlace(const std::vector<vFtpUpload>& uploads, const AnsiString& why);
  bool RenameAll(const std::vector<vFtpUpload>& uploads);
  Placing PutInPlace(const vFtpUpload& upload, size_t number, const std::string& temporary, AnsiString& reason);
  // The line that says what the server holds after a failure: the old
  // report, or how many files are new and how many old (those cut or missing
  // are neither).
  void TellWhatStays(size_t fresh, size_t lost, size_t total) const;

  bool Put(const vFtpUpload& upload, size_t number, const std::string& remoteName);
  bool Rename(const std::string& from, const std::string& to);
  // Notes one of our names for the clean-up; one that stays is counted,
  // unless it may never have been made.
  void Remove(const std::string& name, bool mayBeMissing = false);
  // From here a forced end says how many of our names stay on the server.
  void HandOverLeftovers();
  void CleanUp();
  int LeftCount() const;
  AnsiString LeftLine(int count) const;
  static AnsiString Tr(const char* text);
  // Why the last request failed, for a failure line; nothing after Stop.
  AnsiString Reason() const;
  // The last transfer was cut short by Stop, which "User break." tells.
  bool StoppedHere() const;
  void Failed(const vFtpUpload& upload, const AnsiString& reason) const;

  vFtpProp& item_;
  TFtpClient& client_;
  std::string remoteRoot_;
  AnsiString putError_;               // why the last Put raised
  std::vector<std::string> staged_;   // temporaries on the server, one per file so far
  std::vector<Leftover> leftovers_;   // what the clean-up removes
  int notRemoved_ = 0;                // our names that stay on the server
  int leftLine_ = -1;                 // the forced end's line of them
};
