/*
 * Moves the values of the disk, FTP, HTTP and mail items to and from the controls of the property
 * page. One flag gives the direction, so the same list of control and field pairs serves both
 * filling the page and committing it. The page comes from the function stored by
 * SetLogLocPageAccess; until that is set, the ExchangeWithPage methods return without changing
 * anything. Some captions and the visibility of some controls also follow the kind of list that
 * owns the item.
 */
#include "app/transfer/vPageExchange.h"

#include <string_view>
#include <utility>

#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vMailProp.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/vcl/StdCtrls.h"

void ExchangeControlText(TCustomEdit* control, AnsiString& value, bool toControl) {
  if (!control) return;
  if (!toControl) {
    value = control->Text();
    return;
  }
  // The change handler is taken off while the text is set, so that filling the page does not count
  // as an edit by the user. It is put back on the normal path and on the exception path alike;
  // otherwise later typing would go unnoticed.
  TNotifyEvent saved = std::move(control->OnChange);
  // Cleared explicitly, since a move alone need not leave the handler empty.
  control->OnChange = nullptr;
  try {
    control->SetText(value);
  } catch (...) {
    control->OnChange = std::move(saved);
    throw;
  }
  control->OnChange = std::move(saved);
}

// Skips blanks and tabs and reads the number that starts there. An empty text, a blank one, or one
// such as "-5" or "abc" gives 0; the test for npos must come first, because s[first] would
// otherwise read outside the text.
int32_t ReadLeadingDigits(const AnsiString& text) {
  const std::string_view s = text.view();
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos || s[first] < '0' || s[first] > '9') return 0;  // a sign is not a digit
  return ClampedLeadingInt32(s.substr(first));
}

void ExchangeControlInt(TCustomEdit* control, int32_t& value, bool toControl) {
  if (!control) return;
  if (toControl) {
    AnsiString text(value);
    ExchangeControlText(control, text, true);
  } else {
    // A text that does not start with a digit commits 0; the old value is not kept.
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

void ExchangeMemoText(TCustomMemo* control, AnsiString& value, bool toControl) {
  if (!control) return;
  if (toControl)
    control->SetText(value);
  else
    value = control->Lines()->Text();
}

// ---- the item kinds' property pages ----------------------------------------

namespace {
vLogLocPageAccess pageAccess = nullptr;
}  // namespace

void SetLogLocPageAccess(vLogLocPageAccess access) { pageAccess = access; }

vLogLocPage* GetLogLocPage(TfrmLogLoc* form) { return form && pageAccess ? pageAccess(form) : nullptr; }

namespace {

// The type of the owner list decides. A null owner casts to null, so an item without a list counts
// as neither source nor target.
bool InSourceList(const vOneLogSource& item) { return dynamic_cast<vLogSourcer*>(item.owner) != nullptr; }
bool InTargetList(const vOneLogSource& item) { return dynamic_cast<vRepTargeter*>(item.owner) != nullptr; }

// What the FTP page offers until the user types a real path.
constexpr const char* kExampleRemoteLog = "/logs/access_log.1.gz";
constexpr const char* kExampleRemoteReportFolder = "/www/html/reports/";

}  // namespace

void vDiskProp::ExchangeWithPage(TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = GetLogLocPage(frame);
  if (!form) return;
  ExchangeControlText(form->edDiskPath, pathOrMasks, toPage);
  ExchangeControlChecked(form->cbDiskIcludeSubDirs, includeSubDirs, toPage);
  // What follows is done only after a commit: by then the fields hold the page's values, and the
  // caption is built from the updated item.
  if (toPage) return;
  if (InSourceList(*this)) form->cbDiskIcludeSubDirs->SetVisible(true);
  if (InTargetList(*this)) form->cbDiskIcludeSubDirs->SetVisible(false);
  form->lbDiskLabel->SetCaption(GetDescription(false, form->pageCanvas, 600));
}

void vFtpProp::ExchangeWithPage(TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = GetLogLocPage(frame);
  if (!form) return;
  ExchangeControlText(form->edFtpServer, server, toPage);
  ExchangeControlText(form->edFtpFilePath, remotePath, toPage);
  ExchangeControlText(form->edFtpPort, port, toPage);
  ExchangeControlText(form->edFtpUserName, userName, toPage);
  ExchangeControlText(form->edFtpPassw, password, toPage);
  ExchangeControlText(form->edFtpDiskFold, localFolder, toPage);
  ExchangeControlChecked(form->cbFtpPassive, passive, toPage);
  const bool source = InSourceList(*this);
  // The caption follows the owner list in both directions, so a target's page
  // never shows the source wording before its first commit.
  if (source) form->lbFtpPath->SetCaption(Tr("Path to log file:"));
  if (InTargetList(*this)) form->lbFtpPath->SetCaption(Tr("Path to upload report:"));
  if (!toPage && source) {
    // Set as a typed change would be, so the page counts as edited.
    if (form->edFtpFilePath->Text().IsEmpty()) form->edFtpFilePath->SetText(kExampleRemoteLog);
  }
  if (!toPage && InTargetList(*this)) {
    // Pos counts from 1 and gives 0 when nothing is found. The example path offered to a source
    // contains "access_log.", so a target that shows it gets the example report folder instead.
    if (form->edFtpFilePath->Text().Pos("access_log.") > 0) {
      form->edFtpFilePath->SetText(kExampleRemoteReportFolder);
      // The field was already read from the page above, so it is read again to match the text just
      // set.
      remotePath = form->edFtpFilePath->Text();
    }
  }
  // The local folder is shown for source items only, whichever way the values move.
  form->edFtpDiskFold->SetVisible(source);
  form->lbFtpStoreToFold->SetVisible(source);
}

void vHttpProp::ExchangeWithPage(TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = GetLogLocPage(frame);
  if (!form) return;
  ExchangeControlText(form->edHttpUrl, url, toPage);
  ExchangeControlText(form->edHttpUserName, userName, toPage);
  ExchangeControlText(form->edHttpDiskFold, localFolder, toPage);
  ExchangeControlText(form->edHttpPassw, password, toPage);
}

void vMailProp::ExchangeWithPage(TfrmLogLoc* frame, bool toPage) {
  vLogLocPage* form = GetLogLocPage(frame);
  if (!form) return;
  if (toPage) {
    // The check box stands for the text "zip". Any other stored archive type shows as unchecked
    // and becomes an empty text at the next commit.
    form->cbMailZip->SetChecked(archiveType == "zip");
  } else {
    archiveType = form->cbMailZip->Checked() ? AnsiString("zip") : AnsiString();
  }
  ExchangeControlText(form->edMailAddress, addresses, toPage);
  ExchangeControlText(form->edMailFrom, from, toPage);
  ExchangeControlText(form->edMailSubject, subject, toPage);
  ExchangeMemoText(form->memoMailBody, body, toPage);
  ExchangeControlText(form->edMailPort, port, toPage);
  ExchangeControlText(form->edMailUserName, userName, toPage);
  ExchangeControlText(form->edMailServerName, serverName, toPage);
  ExchangeControlText(form->edMailPassw, password, toPage);
}
