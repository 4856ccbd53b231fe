#include "app/transfer/vFtpStagedUpload.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "QolnLib/core/zvar.h"
#include "QolnLib/services/Leftovers.h"
#include "app/common/vShellLink.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/FtpClient.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StopSignals.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A reply the server will give again (5xx): it does not do this at all, as
// opposed to a failure of the moment.
bool Refused(int error) { return error >= 500 && error < 600; }

// The server will not store a file under that name (a naming rule, a list of
// known extensions), as opposed to a full disk (552) or a busy moment (4xx).
// Only a first reply says so: the same codes after the data began mean the
// file could not be written (a full disk, in some servers' words).
bool RefusesName(const TFtpClient& client) {
  return (client.LastError == 553 || client.LastError == 550) && !client.TransferBegan;
}

// The temporaries of one file: its new copy while it goes up, and its old
// copy while the new one takes its place.
constexpr int kStaged = 0;
constexpr int kRenameTest = 1;
constexpr int kAside = 2;
// A name never made: a look asks it to see whether the server's SIZE tells.
constexpr int kNowhere = 9;

// The folder part of a remote name, with its "/"; empty for a bare name.
std::string FolderOf(const std::string& name) {
  const size_t cut = name.rfind('/');
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

// The window's Stop holds the upload no longer than a stop signal holds a
// run: the client's time-out and the one grace, counted from the Stop. From
// the Stop on each request ends by that deadline; what is then left on the
// server is counted and left, as a forced end leaves it. A stop signal's
// bound is its forced end.
void NoteWindowStop(TFtpClient& client) {
  if (client.Deadline == std::chrono::steady_clock::time_point::max() && TransferStopRequested() &&
      StopSignalCaught() == 0)
    client.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(client.Timeout) + kStopGrace;
}

// The client's requests watch for the Stop while they wait: the window runs
// its messages then, and a Stop pressed is seen at once.
class StopWatch {
public:
  explicit StopWatch(TFtpClient& client) : client_(client), savedIdle_(client.OnIdle) {
    client_.OnIdle = [this] {
      if (savedIdle_) savedIdle_();
      NoteWindowStop(client_);
    };
    NoteWindowStop(client_);
  }
  // The deadline stays on the client: its closing is bound by it too.
  ~StopWatch() { client_.OnIdle = std::move(savedIdle_); }
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

private:
  TFtpClient& client_;
  std::function<void()> savedIdle_;
};

// Progress events are off while the work they would cut short must go on.
class ProgressOff {
public:
  explicit ProgressOff(TFtpClient& client) : client_(client), saved_(std::move(client.OnProgress)) {
    client_.OnProgress = nullptr;
  }
  ~ProgressOff() { client_.OnProgress = std::move(saved_); }
  ProgressOff(const ProgressOff&) = delete;
  ProgressOff& operator=(const ProgressOff&) = delete;

private:
  TFtpClient& client_;
  TFtpClient::ProgressEvent saved_;
};

}  // namespace

AnsiString vFtpStagedUpload::Tr(const char* text) { return vFtpProp::Tr(text); }

vFtpStagedUpload::vFtpStagedUpload(vFtpProp& item, TFtpClient& client, std::string remoteRoot)
    : item_(item), client_(client), remoteRoot_(std::move(remoteRoot)) {}

vFtpStagedUpload::~vFtpStagedUpload() {
  for (const int place : {filePlace_, statePlace_, leftPlace_, maybePlace_}) ReplaceForcedEndLine(place, "");
}

bool vFtpStagedUpload::Run(const std::vector<vFtpUpload>& uploads) {
  if (uploads.empty()) return true;
  total_ = uploads.size();
  new_.assign(total_, false);
  oldCopy_.assign(total_, Presence::unknown);
  {
    THoldForcedEnd placing;
    filePlace_ = AddForcedEndPlace();
    statePlace_ = AddForcedEndPlace();
    leftPlace_ = AddForcedEndPlace();
    maybePlace_ = AddForcedEndPlace();
    Publish();
  }
  StopWatch stopWatch(client_);
  const bool delivered = Stage(uploads);
  // The run says it itself from here, and a forced end no longer does.
  THoldForcedEnd saying;
  if (const int left = LeftCount(Presence::present); left > 0) ShellMessage(LeftLine(left, false));
  if (const int maybe = LeftCount(Presence::unknown); maybe > 0) ShellMessage(LeftLine(maybe, true));
  leftTold_ = true;
  Publish();
  return delivered;
}

bool vFtpStagedUpload::Stage(const std::vector<vFtpUpload>& uploads) {
  bool failed = false;
  // The server answered the request that failed, refusing it: it will
  // answer a look too. One that did not answer would keep each look waiting.
  bool answering = true;
  for (size_t i = 0; !failed && i < uploads.size(); ++i) {
    const vFtpUpload& u = uploads[i];
    const std::string temporary = TemporaryName(u.remote, kStaged);
    InFlight(AnsiString(), 1);
    if (!Put(u, i, temporary)) {
      answering = !client_.Unanswered && client_.LastError != ftpErrTimeout && client_.LastError != ftpErrTransport &&
                  client_.LastError != ftpErrNotConnected;
      InFlight(AnsiString(), 0);
      // Decided on the first file, as whether the server renames is: a
      // server that refuses such names may still take the report's own.
      if (i == 0 && putError_.IsEmpty() && RefusesName(client_))
        return InPlace(uploads, Tr("The FTP server refuses temporary names: the report is uploaded in place."));
      if (!StoppedHere()) Failed(u, Reason());
      AfterFailedStore(temporary);
      failed = true;
      continue;
    }
    staged_.push_back(temporary);
    waiting_ = staged_.size();
    InFlight(AnsiString(), 0);
    if (i > 0) continue;
    // Whether the server renames at all is tried between two temporary
    // names, before anything counts on it.
    const std::string moved = TemporaryName(u.remote, kRenameTest);
    const Renamed trial = TryRename(temporary, moved);
    if (trial == Renamed::done) {
      staged_.back() = moved;
    } else if (trial == Renamed::refused) {
      staged_.clear();
      waiting_ = 0;
      Remove(temporary);
      const bool delivered =
          InPlace(uploads, Tr("The FTP server refuses to rename files: the report is uploaded in place."));
      CleanUp();
      return delivered;
    } else {
      Failed(u, renameReason_);
      // The copy is under one of the two names, or either.
      if (kept_.count(moved)) Remove(moved);
      answering = !renameUnanswered_;
      failed = true;
    }
  }

  // What follows also runs after Stop, which would otherwise cut each of its
  // requests short.
  ProgressOff progressOff(client_);
  // After a failure or a Stop too: the lines then say whether an old report
  // stays, or none was there.
  if (answering) LookOldCopies(uploads, staged_.empty() ? std::string() : staged_.front());
  // The window takes a Stop pressed as the last file went up: this is the
  // last moment a stop keeps the old report; once the renaming begins it
  // goes on, for a while, after a stop.
  if (!failed) ShellProgress(Tr("Putting the new report in place..."), -2);
  NoteWindowStop(client_);
  if (failed || TransferStopRequested()) {
    for (const std::string& name : staged_) Remove(name);
    waiting_ = 0;
    TellState();
    CleanUp();
    return false;
  }
  return RenameAll(uploads);
}

void vFtpStagedUpload::AfterFailedStore(const std::string& temporary) {
  // A local file that could not be read never sent its STOR.
  if (!putError_.IsEmpty()) return;
  if (client_.Unanswered) {
    switch (Look({temporary})[0]) {
      case Presence::present:
        Remove(temporary);
        break;
      case Presence::unknown:
        leftovers_.push_back({temporary, Presence::unknown});
        break;
      case Presence::absent:
        break;
    }
  } else if (client_.StoreMayHaveBegun()) {
    // A transfer cut short may leave a part of the file behind.
    Remove(temporary);
  }
  Publish();
}

bool vFtpStagedUpload::InPlace(const std::vector<vFtpUpload>& uploads, const AnsiString& why) {
  LookOldCopies(uploads, std::string());
  for (size_t i = 0; i < uploads.size(); ++i) {
    const vFtpUpload& u = uploads[i];
    current_ = i;
    // Under way, the file may be cut short on the server.
    InFlight(Tr("This file may be incomplete on the FTP server: ") + AnsiString(u.remote), 0);
    if (Put(u, i, u.remote)) {
      MarkNew(i);
      InFlight(AnsiString(), 0);
      // Said once the server has taken a file under its own name.
      if (i == 0) ShellMessage(why);
      continue;
    }
    // A transfer that failed once its STOR went out may have cut the old
    // copy short: that file is neither new nor old.
    const bool cut = client_.StoreMayHaveBegun();
    if (i == 0 && cut) ShellMessage(why);
    if (!StoppedHere()) Failed(u, Reason());
    if (!cut) InFlight(AnsiString(), 0);
    TellState();
    return false;
  }
  return true;
}

bool vFtpStagedUpload::RenameAll(const std::vector<vFtpUpload>& uploads) {
  {
    // A stop signal that is not honoured in time ends the process, but not
    // at once while the server's report changes: the renaming goes on, and a
    // server that is quick gets the whole new report. A slow one gets no
    // longer than its own time-out, and the lines then say what it holds.
    // The window's Stop lets it go on as long: until the Stop's deadline,
    // which then cuts the rename under way short.
    TDeferForcedEnd renaming{std::chrono::seconds(client_.Timeout)};
    size_t i = 0;
    for (; i < uploads.size(); ++i) {
      NoteWindowStop(client_);
      if (client_.PastDeadline()) break;
      const vFtpUpload& u = uploads[i];
      waiting_ = uploads.size() - i - 1;
      AnsiString reason;
      const Placing placing = PutInPlace(u, i, staged_[i], reason);
      if (placing == Placing::renamed || placing == Placing::storedInPlace) MarkNew(i);
      // An unsure file keeps the line PutInPlace gave it.
      if (placing != Placing::unsure) {
        fileLine_ = AnsiString();
        neither_ = 0;
      }
      inFlight_ = 0;
      Publish();
      if (placing == Placing::renamed) continue;
      // The first file that cannot take its place stops the renaming: the
      // files before it stay new, the rest old, and no page goes missing.
      // One cut short by the Stop's deadline is no failure of the server.
      if (!StoppedHere() && placing != Placing::stopped) Failed(u, reason);
      if (placing == Placing::lost) {
        neither_ = 1;
        fileLine_ = (client_.StoreMayHaveBegun() ? Tr("This file may be incomplete on the FTP server: ")
                                                 : Tr("Missing on the FTP server: ")) +
                    AnsiString(u.remote) + Tr("; its old copy is ") + AnsiString(TemporaryName(u.remote, kAside));
      }
      ++i;
      break;
    }
    // Those not yet placed keep their old copies.
    for (size_t j = i; j < uploads.size(); ++j) Remove(staged_[j]);
    waiting_ = 0;
    if (pending_) Settle(uploads);
    if (Fresh() == uploads.size()) {
      // A forced end during the clean-up would otherwise never say so.
      AddForcedEndLine(vRepTargeter::DeliveredBeforeStopLine(vRepTargeter::DeliveryPlace(item_)).str());
    } else {
      TellState();
    }
    Publish();
  }
  CleanUp();
  return Fresh() == uploads.size();
}

vFtpStagedUpload::Placing vFtpStagedUpload::PutInPlace(const vFtpUpload& u, size_t number,
                                                       const std::string& temporary, AnsiString& reason) {
  const std::string aside = TemporaryName(u.remote, kAside);
  current_ = number;
  bool asideTried = false;
  // Once a rename of this file goes unanswered, no copy of it is removed:
  // the server may still do it, and move the old copy aside or the new one in.
  const auto rename = [&](const std::string& from, const std::string& to) {
    const Renamed renamed = TryRename(from, to);
    if (renameUnanswered_) {
      kept_.insert(temporary);
      kept_.insert(aside);
    }
    return renamed;
  };
  // Where a rename's outcome stays unknown, the file is neither new nor old.
  const auto unsure = [&](const AnsiString& line) {
    reason = renameReason_;
    Remove(temporary);
    if (asideTried) Remove(aside);
    neither_ = 1;
    fileLine_ = line;
    return Placing::unsure;
  };

  InFlight(NewOrOld(u, number), 1);
  switch (rename(temporary, u.remote)) {
    case Renamed::done:
      return Placing::renamed;
    case Renamed::unknown:
      return unsure(NewOrOld(u, number));
    case Renamed::failed:
      reason = renameReason_;
      if (notDoneAtLook_) pending_ = Pending{number, false, *notDoneAtLook_};
      Remove(temporary);
      return Placing::keptOld;
    case Renamed::refused:
      break;
  }
  reason = renameReason_;
  // After a Stop no old copy goes aside: the bound could cut the pair in two
  // and leave the page missing. One already aside still gets its new copy.
  if (TransferStopRequested()) {
    Remove(temporary);
    return Placing::stopped;
  }
  // Some servers rename only onto a free name: the old copy goes aside first
  // and stays there only until the new one has taken its place.
  const AnsiString maybeMissing = MaybeMissing(u, aside);
  InFlight(maybeMissing, 2);
  asideTried = true;
  Renamed step = rename(u.remote, aside);
  if (step == Renamed::unknown) return unsure(maybeMissing);
  if (step != Renamed::done) {
    // One left unanswered says so, not the refusal before it.
    if (renameUnanswered_) reason = renameReason_;
    if (notDoneAtLook_) pending_ = Pending{number, true, *notDoneAtLook_};
    Remove(temporary);
    return Placing::keptOld;
  }
  step = rename(temporary, u.remote);
  if (step == Renamed::unknown) return unsure(maybeMissing);
  if (step == Renamed::done) {
    Remove(aside);
    return Placing::renamed;
  }
  reason = renameReason_;
  step = rename(aside, u.remote);
  if (step == Renamed::unknown) return unsure(maybeMissing);
  if (step == Renamed::done) {
    Remove(temporary);
    return Placing::keptOld;
  }
  // The old copy cannot go back: the new one goes in under its own name, so
  // that the page is there, whole.
  if (Put(u, number, u.remote)) {
    Remove(temporary);
    Remove(aside);
    return Placing::storedInPlace;
  }
  Remove(temporary);
  return Placing::lost;
}

bool vFtpStagedUpload::Put(const vFtpUpload& u, size_t number, const std::string& remoteName) {
  client_.LocalFileName = u.local;
  client_.HostFileName = AnsiString(remoteName);
  item_.statusText = Tr("Uploading ") + AnsiString(std::to_string(number)) + ") - " +
                     ExtractFileName(u.local).LowerCase();
  putError_ = AnsiString();
  try {
    client_.Put();
  } catch (const Exception& e) {
    putError_ = e.Message;
    return false;
  } catch (...) {
    putError_ = "?";
    return false;
  }
  return item_.requestOk != 0;
}

bool vFtpStagedUpload::Rename(const std::string& from, const std::string& to) {
  putError_ = AnsiString();
  client_.HostFileName = AnsiString(from);
  client_.RenameTo = AnsiString(to);
  return client_.Rename();
}

vFtpStagedUpload::Renamed vFtpStagedUpload::TryRename(const std::string& from, const std::string& to) {
  renameUnanswered_ = false;
  notDoneAtLook_.reset();
  if (Rename(from, to)) return Renamed::done;
  renameReason_ = Reason();
  if (!client_.Unanswered) return Refused(client_.LastError) ? Renamed::refused : Renamed::failed;
  renameUnanswered_ = true;
  kept_.insert(from);
  kept_.insert(to);
  // We never remove a name we rename from: gone, it was renamed.
  const std::vector<Presence> found = Look({from, to}, true);
  if (found[0] == Presence::absent && found[1] == Presence::present) return Renamed::done;
  if (found[0] == Presence::present) {
    // Not done yet, which does not settle it: the server may still do it.
    notDoneAtLook_ = std::chrono::steady_clock::now();
    return Renamed::failed;
  }
  return Renamed::unknown;
}

void vFtpStagedUpload::Settle(const std::vector<vFtpUpload>& uploads) {
  const Pending pending = *pending_;
  pending_.reset();
  const vFtpUpload& u = uploads[pending.file];
  const std::string temporary = staged_[pending.file];
  const std::string aside = TemporaryName(u.remote, kAside);
  const std::string from = pending.aside ? u.remote : temporary;
  const std::string to = pending.aside ? aside : u.remote;
  current_ = pending.file;
  // Under way again: its names may be there or not until the look says.
  InFlight(pending.aside ? MaybeMissing(u, aside) : NewOrOld(u, pending.file), 0);
  // The server may act as late as the time-out once more; the window's Stop
  // cuts the wait at its deadline.
  const auto lookAgain = pending.looked + std::chrono::seconds(client_.Timeout);
  while (std::chrono::steady_clock::now() < lookAgain && !client_.PastDeadline()) {
    ShellProgress(AnsiString(), -1);
    NoteWindowStop(client_);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::vector<Presence> found = Look({from, to}, true);
  const auto noteLeft = [&](const std::string& name, Presence presence) {
    for (Leftover& l : leftovers_)
      if (l.name == name) l.presence = presence;
  };
  if (found[0] != Presence::absent || found[1] != Presence::present) {
    // Still not done, or not known: the server may yet do it, and the lines
    // say what may be.
    noteLeft(temporary, pending.aside ? Presence::present : Presence::unknown);
    if (pending.aside) leftovers_.push_back({aside, Presence::unknown});
    fileLine_ = pending.aside ? MaybeMissing(u, aside) : NewOrOld(u, pending.file);
    neither_ = 1;
    Publish();
    return;
  }
  // Done late: settled, and our names are ours to remove again.
  kept_.erase(from);
  kept_.erase(to);
  fileLine_ = AnsiString();
  neither_ = 0;
  if (!pending.aside) {
    noteLeft(temporary, Presence::absent);
    MarkNew(pending.file);
    Publish();
    return;
  }
  // The old copy went aside: the name is free, and the new copy goes in.
  kept_.erase(temporary);
  switch (TryRename(temporary, u.remote)) {
    case Renamed::done:
      noteLeft(temporary, Presence::absent);
      Remove(aside);
      MarkNew(pending.file);
      break;
    case Renamed::unknown:
      kept_.insert(temporary);
      kept_.insert(aside);
      Remove(aside);
      fileLine_ = MaybeMissing(u, aside);
      neither_ = 1;
      break;
    default:
      // Back where it was, or the page is missing and a line names its old copy.
      if (TryRename(aside, u.remote) == Renamed::done) break;
      fileLine_ = Tr("Missing on the FTP server: ") + AnsiString(u.remote) + Tr("; its old copy is ") +
                  AnsiString(aside);
      neither_ = 1;
      break;
  }
  Publish();
}

std::vector<vFtpStagedUpload::Presence> vFtpStagedUpload::Look(const std::vector<std::string>& names, bool oneHeld) {
  std::vector<Presence> found(names.size(), Presence::unknown);
  ProgressOff progressOff(client_);
  bool answering = !client_.PastDeadline() && client_.Connect();
  // A SIZE that gives a size for a name nobody made tells nothing.
  const bool sizeTells = answering && !names.empty() && SizeLook(TemporaryName(names[0], kNowhere), answering) ==
                                                            Presence::absent;
  for (size_t i = 0; sizeTells && answering && i < names.size(); ++i) found[i] = SizeLook(names[i], answering);
  // The server holds one of the names: a SIZE that knows none of them
  // tells nothing of any.
  if (oneHeld && std::all_of(found.begin(), found.end(), [](Presence p) { return p == Presence::absent; }))
    std::fill(found.begin(), found.end(), Presence::unknown);
  // What SIZE cannot tell (a server without it, or one that says yes or no
  // to every name), a listing of the name's folder may.
  for (size_t i = 0; answering && i < names.size(); ++i) {
    if (found[i] != Presence::unknown) continue;
    const std::string folder = FolderOf(names[i]);
    std::set<std::string> listed;
    if (!ListLook(folder, listed, names)) break;
    for (size_t k = i; k < names.size(); ++k) {
      if (found[k] != Presence::unknown || FolderOf(names[k]) != folder) continue;
      found[k] = listed.count(names[k].substr(folder.size())) ? Presence::present : Presence::absent;
    }
  }
  for (size_t i = 0; i < names.size(); ++i) seen_[names[i]] = found[i];
  return found;
}

bool vFtpStagedUpload::ListLook(const std::string& folder, std::set<std::string>& names,
                                const std::vector<std::string>& unsure) {
  if (!listingsAnswer_) return false;
  // The listing lands where the item keeps its catalog, one name a line.
  item_.listing.DeleteAll();
  client_.HostDirName = AnsiString(folder.empty() ? std::string(".") : folder);
  client_.LocalFileName = item_.catalogFile;
  bool listed = false;
  {
    const vFtpProp::CatalogMark mark(item_);
    try {
      listed = client_.Ls();
    } catch (...) {
      listed = false;
    }
  }
  if (!listed && (client_.Unanswered || client_.LastError == ftpErrTimeout)) listingsAnswer_ = false;
  for (int32_t i = 0; listed && i < item_.listing.count; ++i) {
    // Some servers list paths, others bare names.
    const std::string line = item_.listing.GetItem(i)->AsAnsiString().str();
    const size_t cut = line.rfind('/');
    if (!line.empty()) names.insert(cut == std::string::npos ? line : line.substr(cut + 1));
  }
  item_.listing.DeleteAll();
  DeleteFile(item_.catalogFile);
  if (!listed) return false;
  for (const std::string& held : HeldTemporaries()) {
    if (FolderOf(held) != folder || std::find(unsure.begin(), unsure.end(), held) != unsure.end()) continue;
    if (!names.count(held.substr(folder.size()))) return false;
  }
  return true;
}

std::vector<std::string> vFtpStagedUpload::HeldTemporaries() const {
  return std::vector<std::string>(staged_.end() - std::ptrdiff_t(std::min(waiting_, staged_.size())), staged_.end());
}

vFtpStagedUpload::Presence vFtpStagedUpload::SizeLook(const std::string& name, bool& answering) {
  if (!sizesAnswer_) return Presence::unknown;
  client_.HostFileName = AnsiString(name);
  if (client_.Size()) return Presence::present;
  if (client_.LastError == 550) return Presence::absent;
  // Each further look would wait as long, or the Stop's time is up.
  if (client_.Unanswered || client_.LastError == ftpErrTimeout) sizesAnswer_ = false;
  if (!sizesAnswer_ || client_.PastDeadline()) answering = false;
  return Presence::unknown;
}

void vFtpStagedUpload::Remove(const std::string& name) {
  if (std::any_of(leftovers_.begin(), leftovers_.end(), [&](const Leftover& l) { return l.name == name; })) return;
  Presence presence = Presence::present;
  if (kept_.count(name)) {
    const auto it = seen_.find(name);
    if (it != seen_.end()) presence = it->second;
    if (presence == Presence::absent) return;
  }
  // Said at the next Publish, once the file it belongs to no longer counts
  // it as under way.
  leftovers_.push_back({name, presence});
}

void vFtpStagedUpload::CleanUp() {
  // A Stop would cut each removal short: they change nothing a reader sees,
  // and a stop signal not honoured meanwhile ends the run by force. The
  // window's Stop ends them at its deadline.
  ProgressOff progressOff(client_);
  // A server that has stopped answering would make each further removal
  // wait as long: what is left stays, and is counted.
  bool answering = true;
  for (Leftover& l : leftovers_) {
    NoteWindowStop(client_);
    if (!answering || client_.PastDeadline()) break;
    if (l.presence == Presence::absent || kept_.count(l.name)) continue;
    client_.HostFileName = AnsiString(l.name);
    if (client_.Dele()) {
      l.presence = Presence::absent;
    } else if (client_.Unanswered) {
      l.presence = Presence::unknown;
      answering = false;
    } else if (client_.LastError == ftpErrTimeout) {
      answering = false;
    } else if (client_.LastError >= 400 && client_.LastError < 600 && client_.LastError != ftpErrAborted) {
      // A refusal may mean the name is not there ("no such file"); one that
      // is there stays counted.
      if (const Presence found = SizeLook(l.name, answering); found != Presence::unknown) l.presence = found;
    }
    Publish();
  }
}

AnsiString vFtpStagedUpload::StateLine() const {
  // The files not new, by what their names hold: the old copy, nothing, or
  // either where no look could tell. Until the look nothing has changed.
  size_t fresh = 0, old = 0, missing = 0, either = 0;
  for (size_t i = 0; i < new_.size(); ++i) {
    if (new_[i]) {
      ++fresh;
      continue;
    }
    if (neither_ != 0 && i == current_) continue;
    const Presence was = looked_ ? oldCopy_[i] : Presence::present;
    ++(was == Presence::present ? old : was == Presence::absent ? missing : either);
  }
  if (fresh == 0 && neither_ == 0 && missing == 0 && either == 0) return Tr("The old report stays on the FTP server.");
  if (fresh == 0 && neither_ == 0 && old == 0 && either == 0)
    return Tr("No report was on the FTP server; nothing of the new one stays.");
  if (fresh == total_) return AnsiString();
  AnsiString line = Tr("The report on the FTP server is part new, part old: ") + IntToStr(int(fresh)) +
                    Tr(fresh == 1 ? " file new, " : " files new, ") + IntToStr(int(old)) +
                    Tr(old == 1 ? " file old" : " files old");
  if (missing > 0) line += ", " + IntToStr(int(missing)) + Tr(missing == 1 ? " file missing" : " files missing");
  if (either > 0)
    line += ", " + IntToStr(int(either)) + Tr(either == 1 ? " file old or missing" : " files old or missing");
  return line + ".";
}

AnsiString vFtpStagedUpload::LeftLine(int count, bool maybe) const {
  return Tr(maybe ? "Temporary files that may be left on the FTP server: " : "Temporary files left on the FTP server: ") +
         IntToStr(count) + Tr(" in ") + AnsiString(remoteRoot_);
}

int vFtpStagedUpload::LeftCount(Presence presence) const {
  int count = int(std::count_if(leftovers_.begin(), leftovers_.end(),
                                [&](const Leftover& l) { return l.presence == presence; }));
  if (presence == Presence::present) count += int(waiting_);
  if (presence == Presence::unknown) count += inFlight_;
  return count;
}

void vFtpStagedUpload::Publish() {
  THoldForcedEnd changing;
  ReplaceForcedEndLine(filePlace_, stateTold_ ? std::string() : fileLine_.str());
  ReplaceForcedEndLine(statePlace_, stateTold_ ? std::string() : StateLine().str());
  const int left = leftTold_ ? 0 : LeftCount(Presence::present);
  const int maybe = leftTold_ ? 0 : LeftCount(Presence::unknown);
  ReplaceForcedEndLine(leftPlace_, left > 0 ? LeftLine(left, false).str() : std::string());
  ReplaceForcedEndLine(maybePlace_, maybe > 0 ? LeftLine(maybe, true).str() : std::string());
}

void vFtpStagedUpload::TellState() {
  THoldForcedEnd saying;
  if (!fileLine_.IsEmpty()) ShellMessage(fileLine_);
  if (const AnsiString state = StateLine(); !state.IsEmpty()) ShellMessage(state);
  stateTold_ = true;
  Publish();
}

void vFtpStagedUpload::InFlight(const AnsiString& line, int names) {
  fileLine_ = line;
  neither_ = line.IsEmpty() ? 0 : 1;
  inFlight_ = names;
  Publish();
}

AnsiString vFtpStagedUpload::NewOrOld(const vFtpUpload& u, size_t file) const {
  const Presence was = looked_ ? oldCopy_[file] : Presence::present;
  return Tr(was == Presence::present  ? "This file may be new or old on the FTP server: "
            : was == Presence::absent ? "This file may be new or missing on the FTP server: "
                                      : "This file may be new, old or missing on the FTP server: ") +
         AnsiString(u.remote);
}

void vFtpStagedUpload::LookOldCopies(const std::vector<vFtpUpload>& uploads, const std::string& held) {
  looked_ = true;
  ProgressOff progressOff(client_);
  // One listing a folder; where a folder cannot be listed, SIZE may tell.
  std::map<std::string, std::optional<std::set<std::string>>> folders;
  bool answering = true;
  std::optional<bool> sizeTells;
  for (size_t i = 0; i < uploads.size() && !client_.PastDeadline(); ++i) {
    const std::string& remote = uploads[i].remote;
    const std::string folder = FolderOf(remote);
    auto listed = folders.find(folder);
    if (listed == folders.end()) {
      std::set<std::string> names;
      const bool ok = ListLook(folder, names);
      listed = folders.emplace(folder, ok ? std::optional(std::move(names)) : std::nullopt).first;
    }
    if (listed->second) {
      oldCopy_[i] = listed->second->count(remote.substr(folder.size())) ? Presence::present : Presence::absent;
      continue;
    }
    // SIZE tells only where it knows a name the server holds and no name
    // nobody made: some servers answer 550 to every SIZE, others a size.
    if (!sizeTells)
      sizeTells = answering && !held.empty() && SizeLook(held, answering) == Presence::present && answering &&
                  SizeLook(TemporaryName(remote, kNowhere), answering) == Presence::absent;
    if (*sizeTells && answering) oldCopy_[i] = SizeLook(remote, answering);
  }
  Publish();
}

AnsiString vFtpStagedUpload::MaybeMissing(const vFtpUpload& u, const std::string& aside) const {
  return Tr("This file may be missing on the FTP server: ") + AnsiString(u.remote) + Tr("; its old copy may be ") +
         AnsiString(aside);
}

AnsiString vFtpStagedUpload::Reason() const {
  if (!putError_.IsEmpty()) return putError_;
  return vFtpProp::RequestFailure(client_);
}

bool vFtpStagedUpload::StoppedHere() const {
  return putError_.IsEmpty() && client_.LastError == ftpErrAborted && TransferStopRequested();
}

void vFtpStagedUpload::Failed(const vFtpUpload& u, const AnsiString& reason) const {
  AnsiString line = Tr("Failed uploading: ") + u.local + Tr(" to ") + AnsiString(u.remote);
  if (!reason.IsEmpty()) line += ": " + reason;
  ShellMessage(line);
}
