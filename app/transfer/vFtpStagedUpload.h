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
// A command the server leaves unanswered (its reply late beyond the time-out,
// or lost with the connection) is neither done nor failed: the server may
// have done it, or may still do it. What it holds is looked at on a new
// connection, and the upload goes on from there; no copy of a file whose
// rename went unanswered is ever removed, and where no look can be had the
// lines say what may be so rather than count it either way.
//
// The lines count a file that had no old copy, and whose new one is not in
// place, as missing; a Stop sends no further old copy aside, so no page is
// left between its two renames unnamed.
//
// Our temporary names are removed once nothing more is renamed. The lines
// that say what the server holds are kept current for a forced end (a stop
// signal not honoured in time), which then says them as they stand. The
// window's Stop holds the upload no longer than a stop signal holds a run:
// from the Stop on, the renaming and the removals end by the client's
// time-out and the stop grace, and what is left is counted and left.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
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
  ~vFtpStagedUpload();
  vFtpStagedUpload(const vFtpStagedUpload&) = delete;
  vFtpStagedUpload& operator=(const vFtpStagedUpload&) = delete;

  // Uploads every file in order; true when the whole new report is in place.
  // Message lines say what the server holds after a failure.
  bool Run(const std::vector<vFtpUpload>& uploads);

private:
  // Whether the server holds a name.
  enum class Presence { present, absent, unknown };
  // How a rename went: done (also when a look found it done after its reply
  // went missing), refused (a 5xx reply), failed otherwise (also when a look
  // found it not done), or unknown (unanswered, and no look could tell).
  enum class Renamed { done, refused, failed, unknown };
  // What became of one file when its turn to take its own name came
  // (stopped: it keeps its old copy, which a Stop kept from going aside).
  enum class Placing { renamed, keptOld, storedInPlace, lost, unsure, stopped };
  // One of our names on the server. Those kept are never removed: a command
  // on them went unanswered.
  struct Leftover {
    std::string name;
    Presence presence;
  };

  bool Stage(const std::vector<vFtpUpload>& uploads);
  bool InPlace(const std::vector<vFtpUpload>& uploads, const AnsiString& why);
  bool RenameAll(const std::vector<vFtpUpload>& uploads);
  Placing PutInPlace(const vFtpUpload& upload, size_t number, const std::string& temporary, AnsiString& reason);

  bool Put(const vFtpUpload& upload, size_t number, const std::string& remoteName);
  // Notes what a failed Put of a temporary name left on the server.
  void AfterFailedStore(const std::string& temporary);
  bool Rename(const std::string& from, const std::string& to);
  // A rename whose lost reply is made good by a look; renameReason_ says why
  // one that was not done (or not known to be done) failed.
  Renamed TryRename(const std::string& from, const std::string& to);
  // What the server holds under each name, looked at on a new connection:
  // the one that went unanswered may still bring its late reply. SIZE
  // tells, or where it cannot, a listing of the name's folder. oneHeld: the
  // names are those of one rename, so the server holds one of them.
  std::vector<Presence> Look(const std::vector<std::string>& names, bool oneHeld = false);
  // Which files have an old copy on the server, looked at once before any
  // file takes its own name: those without one are missing, not old, until
  // their new copy is in place. held: a name the server holds (none: empty).
  void LookOldCopies(const std::vector<vFtpUpload>& uploads, const std::string& held);
  // What one SIZE on the open connection says of a name; answering turns
  // false when no further look is worth its wait. Once one SIZE went
  // unanswered, none is asked again: each would wait as long.
  Presence SizeLook(const std::string& name, bool& answering);
  // The names a listing of folder holds (bare, whatever the server lists);
  // false when the listing failed, or proves nothing: it counts only when
  // it names every temporary the run knows it holds in that folder, but for
  // those in unsure (an empty listing, one in another form, or one cut
  // short would otherwise call every page missing). Once one listing went
  // unanswered, none is asked again: each would wait as long.
  bool ListLook(const std::string& folder, std::set<std::string>& names,
                const std::vector<std::string>& unsure = {});
  // The temporaries the run stored and knows the server holds now: those
  // up and waiting for their turn to take their own names.
  std::vector<std::string> HeldTemporaries() const;
  // Notes one of our names for the clean-up.
  void Remove(const std::string& name);
  void CleanUp();
  // The rename that stopped the renaming went unanswered and was not done at
  // the look: once the time-out has passed again, a second look settles it
  // (done: the file is new, or its new copy goes in where the old went
  // aside) or leaves it unsettled, which the lines then say.
  void Settle(const std::vector<vFtpUpload>& uploads);

  // The lines that say what the server holds: kept in the forced end's
  // places as they change, said by the run once it knows them for good.
  AnsiString StateLine() const;
  AnsiString LeftLine(int count, bool maybe) const;
  int LeftCount(Presence presence) const;
  void Publish();
  // The run says the file's and the report's lines (from then on a forced
  // end no longer does).
  void TellState();
  // The file whose placing is under way: its line, and how many of our
  // names of it may be there.
  void InFlight(const AnsiString& line, int names);
  AnsiString NewOrOld(const vFtpUpload& upload, size_t file) const;
  // The file is new on the server; how many are.
  void MarkNew(size_t file) { new_[file] = true; }
  size_t Fresh() const { return size_t(std::count(new_.begin(), new_.end(), true)); }
  AnsiString MaybeMissing(const vFtpUpload& upload, const std::string& aside) const;

  static AnsiString Tr(const char* text);
  // Why the last request failed, for a failure line; nothing after Stop.
  AnsiString Reason() const;
  // The last transfer was cut short by Stop, which "User break." tells.
  bool StoppedHere() const;
  void Failed(const vFtpUpload& upload, const AnsiString& reason) const;

  vFtpProp& item_;
  TFtpClient& client_;
  std::string remoteRoot_;
  AnsiString putError_;              // why the last Put raised
  AnsiString renameReason_;          // why the last TryRename that was not done failed
  bool renameUnanswered_ = false;    // the last TryRename's reply never came
  std::vector<std::string> staged_;  // temporaries on the server, one per file so far
  std::vector<Leftover> leftovers_;  // what the clean-up removes, and what stays
  std::set<std::string> kept_;       // names never removed
  std::map<std::string, Presence> seen_;  // what the last look found
  bool listingsAnswer_ = true;       // no listing went unanswered yet
  bool sizesAnswer_ = true;          // no SIZE went unanswered yet
  // When the look found the last TryRename, which went unanswered, not done
  // yet; none otherwise.
  std::optional<std::chrono::steady_clock::time_point> notDoneAtLook_;
  // The file whose unanswered rename (in, or its old copy aside) the look
  // found not done yet: the server may still do it.
  struct Pending {
    size_t file;
    bool aside;
    std::chrono::steady_clock::time_point looked;
  };
  std::optional<Pending> pending_;

  // What the lines say: files new and files neither new nor old (cut,
  // missing, or either), the line of the one that is neither, temporaries
  // up and not yet being placed, and names of the file under way that may
  // be there.
  size_t total_ = 0;
  std::vector<bool> new_;           // per file: new on the server
  std::vector<Presence> oldCopy_;   // per file: its old copy was there before the renaming
  bool looked_ = false;             // the old copies were looked at (before, nothing changed)
  size_t current_ = 0;              // the file whose placing is under way
  size_t neither_ = 0;
  AnsiString fileLine_;
  size_t waiting_ = 0;
  int inFlight_ = 0;
  bool stateTold_ = false;
  bool leftTold_ = false;
  int filePlace_ = -1, statePlace_ = -1, leftPlace_ = -1, maybePlace_ = -1;
};
