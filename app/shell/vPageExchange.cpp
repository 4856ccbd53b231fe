/*
 * Copies values between edit controls and variables, and uses those small helpers to exchange
 * disk, FTP, HTTP and mail locations with their property pages. One flag gives the direction
 * throughout: true writes to the controls, false reads from them. For disk and FTP items the list
 * that owns the item, sources or targets, also decides captions, example paths and what is
 * visible. The overloads are reached through the object that InstallLogLocPageExchange registers,
 * so that call has to come before pages are exchanged through it.
 */
#include "app/shell/vPageExchange.h"

#include <string_view>
#include <utility>

#include "QolnLib/services/vChanFilt.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vLogLocPageExchange.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vMailProp.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/vcl/StdCtrls.h"

// Text set by the program must not pass for a user's edit, so OnChange is taken off during SetText
// and put back even when that throws. A null control leaves the value untouched.
void ExchangeControlText(TCustomEdit* control, AnsiString& value, bool toControl) {
  if (!control) return;
  if (!toControl) {
    value = control->Text();
    return;
  }
  TNotifyEvent saved = std::move(control->OnChange);
  // Cleared explicitly, because a moved-from handler is not guaranteed to be empty.
  control->OnChange = nullptr;
  try {
    control->SetText(value);
  } catch (...) {
    control->OnChange = std::move(saved);
    throw;
  }
  control->OnChange = std::move(saved);
}

// Blanks and tabs in front are skipped, and text that does not then start with a digit gives 0: "
// 42" gives 42, while "-5", "abc" and blank text give 0.
int32_t ReadLeadingDigits(const AnsiString& text) {
  const std::string_view s = text.view();
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos || s[first] < '0' || s[first] > '9') return 0;  // a sign is not a digit
  return ClampedLeadingInt32(s.substr(first));
}

void ExchangeControlInt(TCustomEdit* control, int32_t& value, bool toControl) {
  if (!control) return;
  if (toControl) {
    // A local string is needed because ExchangeControlText takes its value by a reference it may
    // write to.
    AnsiString text(value);
    ExchangeControlText(control, text, true);
  } else {
    value = ReadLeadingDigits(control->Text());
  }
}

void ExchangeControlChecked(TCustomCheckBox* control, bool& value, bool toControl) {
  if (!control) return;
  if (toControl)
    control->SetChecked(value);
  else
    value = control->Checked();
}

// Unlike ExchangeControlText, this leaves the control's handlers attached while the text is set.
void ExchangeMemoText(TCustomMemo* control, AnsiString& value, bool toControl) {
  if (!control) return;
  if (toControl)
    control->SetText(value);
  else
    value = control->Lines()->Text();
}

// ---- the item kinds' property pages ----------------------------------------

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// The owner's run-time type tells the two lists apart. An item without an owner is in neither, so
// both tests can be false and one is not the opposite of the other.
bool InSourceList(const vOneLogSource& item) { return dynamic_cast<vLogSourcer*>(item.owner) != nullptr; }
bool InTargetList(const vOneLogSource& item) { return dynamic_cast<vRepTargeter*>(item.owner) != nullptr; }

// What the FTP page offers until the user types a real path.
constexpr const char* kExampleRemoteLog = "/logs/access_log.1.gz";
constexpr const char* kExampleRemoteReportFolder = "/www/html/reports/";

// Converts the form to its page base; a null form stays null, which the Exchange overloads test
// before using it.
vLogLocPage* PageOf(TfrmLogLoc* form) { return form; }

class LogLocPageExchange : public vLogLocPageExchange {
public:
  void Exchange(vDiskProp& item, TfrmLogLoc* frame, bool toPage) override;
  void Exchange(vFtpProp& item, TfrmLogLoc* frame, bool toPage) override;
  void Exchange(vHttpProp& item, TfrmLogLoc* frame, bool toPage) override;
  void Exchange(vMailProp& item, TfrmLogLoc* frame, bool toPage) override;
};

void LogLocPageExchange::Exchange(vDiskProp& item, TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = PageOf(frame);
  if (!form) return;
  ExchangeControlText(form->edDiskPath, item.pathOrMasks, toPage);
  ExchangeControlChecked(form->cbDiskIcludeSubDirs, item.includeSubDirs, toPage);
  if (toPage) return;
  // The two tests stand apart so that an item in neither list leaves the box's visibility
  // unchanged.
  if (InSourceList(item)) form->cbDiskIcludeSubDirs->SetVisible(true);
  if (InTargetList(item)) form->cbDiskIcludeSubDirs->SetVisible(false);
  // Needs the path and the flag already read into the item, so that the label describes what was
  // just committed.
  form->lbDiskLabel->SetCaption(item.GetDescription(false, form->pageCanvas, 600));
}

void LogLocPageExchange::Exchange(vFtpProp& item, TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = PageOf(frame);
  if (!form) return;
  ExchangeControlText(form->edFtpServer, item.server, toPage);
  ExchangeControlText(form->edFtpFilePath, item.remotePath, toPage);
  ExchangeControlText(form->edFtpPort, item.port, toPage);
  ExchangeControlText(form->edFtpUserName, item.userName, toPage);
  ExchangeControlText(form->edFtpPassw, item.password, toPage);
  ExchangeControlText(form->edFtpDiskFold, item.localFolder, toPage);
  ExchangeControlChecked(form->cbFtpPassive, item.passive, toPage);
  const bool source = InSourceList(item);
  // The caption follows the owner list in both directions, so a target's page
  // never shows the source wording before its first commit.
  if (source) form->lbFtpPath->SetCaption(Tr("Path to log file:"));
  if (InTargetList(item)) form->lbFtpPath->SetCaption(Tr("Path to upload report:"));
  // An empty path of a source is filled in on the page only; item.remotePath was read above and
  // takes the example at the next commit.
  if (!toPage && source) {
    // Set as a typed change would be, so the page counts as edited.
    if (form->edFtpFilePath->Text().IsEmpty()) form->edFtpFilePath->SetText(kExampleRemoteLog);
  }
  // A target whose path contains "access_log.", as the example for sources does, gets the report
  // folder instead. The item was read before this change, so its path is read again here.
  if (!toPage && InTargetList(item)) {
    if (form->edFtpFilePath->Text().Pos("access_log.") > 0) {
      form->edFtpFilePath->SetText(kExampleRemoteReportFolder);
      item.remotePath = form->edFtpFilePath->Text();
    }
  }
  // False for an item in neither list too, so the local folder is shown for sources alone.
  form->edFtpDiskFold->SetVisible(source);
  form->lbFtpStoreToFold->SetVisible(source);
}

void LogLocPageExchange::Exchange(vHttpProp& item, TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = PageOf(frame);
  if (!form) return;
  ExchangeControlText(form->edHttpUrl, item.url, toPage);
  ExchangeControlText(form->edHttpUserName, item.userName, toPage);
  ExchangeControlText(form->edHttpDiskFold, item.localFolder, toPage);
  ExchangeControlText(form->edHttpPassw, item.password, toPage);
}

void LogLocPageExchange::Exchange(vMailProp& item, TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = PageOf(frame);
  if (!form) return;
  if (toPage) {
    // The item keeps a string where the page has one box: "zip" checks it, another value shows as
    // unchecked, and committing an unchecked box stores an empty string.
    form->cbMailZip->SetChecked(item.archiveType == "zip");
  } else {
    item.archiveType = form->cbMailZip->Checked() ? AnsiString("zip") : AnsiString();
  }
  ExchangeControlText(form->edMailAddress, item.addresses, toPage);
  ExchangeControlText(form->edMailFrom, item.from, toPage);
  ExchangeControlText(form->edMailSubject, item.subject, toPage);
  ExchangeMemoText(form->memoMailBody, item.body, toPage);
  ExchangeControlText(form->edMailPort, item.port, toPage);
  ExchangeControlText(form->edMailUserName, item.userName, toPage);
  ExchangeControlText(form->edMailServerName, item.serverName, toPage);
  ExchangeControlText(form->edMailPassw, item.password, toPage);
}

}  // namespace

void InstallLogLocPageExchange() {
  // The static object lives until the program ends, so the registered pointer stays valid, and a
  // second call registers the same object again.
  static LogLocPageExchange exchange;
  SetLogLocPageExchange(&exchange);
}
