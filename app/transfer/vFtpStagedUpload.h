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

  bool Stage(const std::vector<vFtpUpload>& uploads);
  bool InPlace(const std::vector<vFtpUpload>& uploads, const AnsiString& why);
  bool RenameAll(const std::vector<vFtpUpload>& uploads);
  Placing PutInPlace(const vFtpUpload& upload, size_t number, const std::string& temporary, AnsiString& reason);

  bool Put(const vFtpUpload& upload, size_t number, const std::string& remoteName);
  bool Rename(const std::string& from, const std::string& to);
  // Removes one of our names from the server; one that stays is counted,
  // unless it may never have been made.
  void Remove(const std::string& name, bool mayBeMissing = false);
  static AnsiString Tr(const char* text);
  // Why the last request failed, for a failure line; nothing after Stop.
  AnsiString Reason() const;
  void Failed(const vFtpUpload& upload, const AnsiString& reason) const;

  vFtpProp& item_;
  TFtpClient& client_;
  std::string remoteRoot_;
  AnsiString putError_;                // why the last Put raised
  std::vector<std::string> staged_;    // temporaries on the server, one per file so far
  bool lastMayBeMissing_ = false;      // the last one's transfer failed
  int notRemoved_ = 0;                 // our names that stay on the server
};
