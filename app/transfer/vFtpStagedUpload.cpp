#include "app/transfer/vFtpStagedUpload.h"

#include <algorithm>
#include <utility>

#include "QolnLib/services/Leftovers.h"
#include "app/common/vShellLink.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/FtpClient.h"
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

}  // namespace

AnsiString vFtpStagedUpload::Tr(const char* text) { return vFtpProp::Tr(text); }

vFtpStagedUpload::vFtpStagedUpload(vFtpProp& item, TFtpClient& client, std::string remoteRoot)
    : item_(item), client_(client), remoteRoot_(std::move(remoteRoot)) {}

bool vFtpStagedUpload::Run(const std::vector<vFtpUpload>& uploads) {
  const bool delivered = Stage(uploads);
  // The run says it itself from here, and a forced end no longer does.
  THoldForcedEnd saying;
  if (notRemoved_ > 0) ShellMessage(LeftLine(notRemoved_));
  ForgetForcedEndLine(leftLine_);
  return delivered;
}

bool vFtpStagedUpload::Stage(const std::vector<vFtpUpload>& uploads) {
  if (uploads.empty()) return true;
  bool failed = false;
  for (size_t i = 0; !failed && i < uploads.size(); ++i) {
    const vFtpUpload& u = uploads[i];
    const std::string temporary = TemporaryName(u.remote, kStaged);
    if (!Put(u, i, temporary)) {
      // Decided on the first file, as whether the server renames is: a
      // server that refuses such names may still take the report's own.
      if (i == 0 && putError_.IsEmpty() && RefusesName(client_))
        return InPlace(uploads, Tr("The FTP server refuses temporary names: the report is uploaded in place."));
      if (!StoppedHere()) Failed(u, Reason());
      // A transfer cut short may leave a part of the file behind.
      Remove(temporary, !client_.StoreMayHaveBegun());
      failed = true;
      continue;
    }
    staged_.push_back(temporary);
    if (i > 0) continue;
    // Whether the server renames at all is tried between two temporary
    // names, before anything counts on it.
    const std::string moved = TemporaryName(u.remote, kRenameTest);
    if (Rename(temporary, moved)) {
      staged_.back() = moved;
    } else if (Refused(client_.LastError)) {
      staged_.clear();
      Remove(temporary);
      const bool delivered =
          InPlace(uploads, Tr("The FTP server refuses to rename files: the report is uploaded in place."));
      CleanUp();
      return delivered;
    } else {
      Failed(u, Reason());
      failed = true;
    }
  }

  // What follows also runs after Stop, which would otherwise cut each of its
  // requests short.
  const auto progress = std::move(client_.OnProgress);
  client_.OnProgress = nullptr;
  // The window takes a Stop pressed as the last file went up: this is the
  // last moment a stop keeps the old report; once the renaming begins it goes
  // to its end.
  if (!failed) ShellProgress(Tr("Putting the new report in place..."), -2);
  bool delivered = false;
  if (failed || TransferStopRequested()) {
    for (const std::string& name : staged_) Remove(name);
    ShellMessage(Tr("The old report stays on the FTP server."));
    CleanUp();
  } else {
    delivered = RenameAll(uploads);
  }
  client_.OnProgress = progress;
  return delivered;
}

bool vFtpStagedUpload::InPlace(const std::vector<vFtpUpload>& uploads, const AnsiString& why) {
  for (size_t i = 0; i < uploads.size(); ++i) {
    const vFtpUpload& u = uploads[i];
    if (Put(u, i, u.remote)) {
      // Said once the server has taken a file under its own name.
      if (i == 0) ShellMessage(why);
      continue;
    }
    // A transfer that failed once its STOR went out may have cut the old
    // copy short: that file is neither new nor old.
    const bool cut = client_.StoreMayHaveBegun();
    if (i == 0 && cut) ShellMessage(why);
    if (!StoppedHere()) Failed(u, Reason());
    if (cut) ShellMessage(Tr("This file may be incomplete on the FTP server: ") + AnsiString(u.remote));
    TellWhatStays(i, cut ? 1 : 0, uploads.size());
    return false;
  }
  return true;
}

bool vFtpStagedUpload::RenameAll(const std::vector<vFtpUpload>& uploads) {
  size_t fresh = 0, lost = 0;
  {
    // A stop signal that is not honoured in time ends the process, but not
    // while the server's report changes: it stays wholly old or wholly new
    // wherever the server lets it. The client's own time-outs bound the wait.
    // Once the renaming has stopped the hold goes: the removals that follow
    // change nothing a reader sees.
    THoldForcedEnd renaming;
    for (size_t i = 0; i < uploads.size(); ++i) {
      const vFtpUpload& u = uploads[i];
      AnsiString reason;
      const Placing placing = PutInPlace(u, i, staged_[i], reason);
      if (placing == Placing::renamed) {
        ++fresh;
        continue;
      }
      // The first file that cannot take its place stops the renaming: the
      // files before it stay new, the rest old, and no page goes missing.
      Failed(u, reason);
      if (placing == Placing::storedInPlace) ++fresh;
      if (placing == Placing::lost) {
        ++lost;
        const AnsiString state = client_.StoreMayHaveBegun() ? Tr("This file may be incomplete on the FTP server: ")
                                                             : Tr("Missing on the FTP server: ");
        ShellMessage(state + AnsiString(u.remote) + Tr("; its old copy is ") +
                     AnsiString(TemporaryName(u.remote, kAside)));
      }
      for (size_t j = i + 1; j < uploads.size(); ++j) Remove(staged_[j]);
      break;
    }
    if (fresh == uploads.size()) {
      // A forced end during the clean-up would otherwise never say so.
      AddForcedEndLine(vRepTargeter::DeliveredBeforeStopLine(vRepTargeter::DeliveryPlace(item_)).str());
    } else {
      TellWhatStays(fresh, lost, uploads.size());
    }
    HandOverLeftovers();
  }
  CleanUp();
  return fresh == uploads.size();
}

vFtpStagedUpload::Placing vFtpStagedUpload::PutInPlace(const vFtpUpload& u, size_t number,
                                                       const std::string& temporary, AnsiString& reason) {
  if (Rename(temporary, u.remote)) return Placing::renamed;
  reason = Reason();
  if (!Refused(client_.LastError)) {
    Remove(temporary);
    return Placing::keptOld;
  }
  // Some servers rename only onto a free name: the old copy goes aside first
  // and stays there only until the new one has taken its place.
  const std::string aside = TemporaryName(u.remote, kAside);
  if (!Rename(u.remote, aside)) {
    Remove(temporary);
    return Placing::keptOld;
  }
  if (Rename(temporary, u.remote)) {
    Remove(aside);
    return Placing::renamed;
  }
  reason = Reason();
  if (Rename(aside, u.remote)) {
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

void vFtpStagedUpload::TellWhatStays(size_t fresh, size_t lost, size_t total) const {
  if (fresh == 0 && lost == 0) {
    ShellMessage(Tr("The old report stays on the FTP server."));
    return;
  }
  const size_t old = total - fresh - lost;
  ShellMessage(Tr("The report on the FTP server is part new, part old: ") + IntToStr(int(fresh)) +
               Tr(fresh == 1 ? " file new, " : " files new, ") + IntToStr(int(old)) +
               Tr(old == 1 ? " file old." : " files old."));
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

void vFtpStagedUpload::Remove(const std::string& name, bool mayBeMissing) {
  leftovers_.push_back({name, mayBeMissing});
}

int vFtpStagedUpload::LeftCount() const {
  return notRemoved_ + int(std::count_if(leftovers_.begin(), leftovers_.end(),
                                         [](const Leftover& l) { return !l.mayBeMissing; }));
}

void vFtpStagedUpload::HandOverLeftovers() {
  const int count = LeftCount();
  if (leftLine_ < 0 && count > 0) leftLine_ = AddForcedEndLine(LeftLine(count).str());
}

void vFtpStagedUpload::CleanUp() {
  HandOverLeftovers();
  // A Stop would cut each removal short: they change nothing a reader sees,
  // and a stop signal not honoured meanwhile ends the run by force.
  const auto progress = std::move(client_.OnProgress);
  client_.OnProgress = nullptr;
  int counted = LeftCount();
  bool unanswered = false;
  for (const Leftover& l : leftovers_) {
    if (!unanswered) {
      client_.HostFileName = AnsiString(l.name);
      if (client_.Dele()) {
        if (!l.mayBeMissing && --counted > 0) ReplaceForcedEndLine(leftLine_, LeftLine(counted).str());
        if (counted == 0) ForgetForcedEndLine(leftLine_);
        continue;
      }
      // Each further removal would wait as long for a server that has
      // stopped answering: what is left stays, and is counted.
      unanswered = client_.LastError == ftpErrTimeout;
    }
    if (!l.mayBeMissing) ++notRemoved_;
  }
  leftovers_.clear();
  client_.OnProgress = progress;
}

AnsiString vFtpStagedUpload::LeftLine(int count) const {
  return Tr("Temporary files left on the FTP server: ") + IntToStr(count) + Tr(" in ") + AnsiString(remoteRoot_);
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
