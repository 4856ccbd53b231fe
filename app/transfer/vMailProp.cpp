/*
 * Mails the report to the addresses of a mail item. DeliverReport fills a local SMTP client with
 * headers, recipients and attachments, then connects, sends and quits, each step only after the
 * one before succeeded. WaitRequestDone pumps the client's events until SmtpRequestDone, called
 * back by the client, reports the answer; the two share requestDone, failed and failureReason. An
 * archive that cannot be made whole stops the delivery before any connection.
 */
#include "app/transfer/vMailProp.h"

#include "QolnLib/services/StructTXTReader.h"
#include "app/common/vShellLink.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/PathMacros.h"
#include "app/common/vZip.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/SysUtils.h"

void vMailProp::SetDefaults() {
  failed = 0;
  addresses = "admin@your-site.example boss@your-site.example";
  subject = "Orvanta Report";
  body = "Report file attached (created with Orvanta - https://www.orvanta.example)";
  serverName = "mail.your-site.example";
  port = "smtp";
  userName = "reports@your-site.example";
  password = AnsiString();
  from = "Report engine";
  archiveType = "zip";
}

vStoredFields vMailProp::StoredFields() {
  return {vStoredField::Text("mailAddress", vStoredForm::Raw, addresses),
          vStoredField::Text("mailArchiveType", vStoredForm::Raw, archiveType),
          vStoredField::Text("mailSubject", vStoredForm::Encoded, subject),
          vStoredField::Text("mailBody", vStoredForm::Encoded, body),
          vStoredField::Text("mailServerName", vStoredForm::Raw, serverName),
          vStoredField::Text("mailPort", vStoredForm::Raw, port),
          vStoredField::Text("mailUserName", vStoredForm::Raw, userName),
          vStoredField::Text("mailPassw", vStoredForm::Password, password),
          vStoredField::Text("mailFrom", vStoredForm::Encoded, from)};
}

AnsiString vMailProp::GetDescription(bool detail, TCanvas*, int) {
  return detail ? addresses : Tr("Send mail to:");
}

namespace {

// A break that ends the body ends its last line rather than starting an empty one.
std::vector<AnsiString> BodyLines(const std::string& text) {
  std::vector<AnsiString> lines;
  for (const std::string_view line : SplitLines(text)) lines.emplace_back(line);
  // At most one empty line goes, so blank lines above it stay, and a body of a single empty line
  // is kept.
  if (lines.size() > 1 && lines.back().IsEmpty()) lines.pop_back();
  return lines;
}

// The address in a text like "Name <a@b.c>" or "a@b.c"; empty without one.
std::string AddressIn(const std::string& text) {
  if (text.find('@') == std::string::npos) return std::string();
  const size_t open = text.find('<');
  const size_t close = text.find('>', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) return text.substr(open + 1, close - open - 1);
  // The "@" found above is not blank, so both searches succeed and the length cannot wrap.
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

void vMailProp::SmtpRequestDone(TSmtpCli* client, TSmtpRequest, int error) {
  failed = error != 0 ? 1 : 0;
  requestDone = 1;
  // The first reason is kept, since a later error is often only its consequence.
  if (error != 0 && failureReason.IsEmpty() && client) failureReason = client->ErrorMessage;
}

bool vMailProp::WaitRequestDone() {
  // Cleared after the request was issued, so only an answer that arrives during the loop below
  // counts.
  requestDone = 0;
  // Failure is assumed until SmtpRequestDone says otherwise, so a wait that ends without an answer
  // returns false.
  failed = 1;
  // 1000 rounds with pauses of 10 ms give each request about ten seconds; connecting, sending and
  // quitting each get their own.
  for (int round = 0; round < 1000 && !requestDone; ++round) {
    if (client_ && client_->ProcessEvents()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ShellProgress(AnsiString(), -1);
  }
  if (!requestDone && failureReason.IsEmpty()) failureReason = Tr("the mail server did not answer in time");
  return failed == 0;
}

bool vMailProp::DeliverReport() {
  auto client = std::make_unique<TSmtpCli>();
  client->Host = serverName;
  client->Port = port;
  client->Username = userName;
  client->Password = password;
  client->HdrSubject = subject;
  client->RcptName.clear();

  zvar recipients(addresses);
  recipients.ReplaceChar(';', ' ');
  recipients.ReplaceChar(',', ' ');
  FOBJLIST<zvar> words;
  recipients.SplitByCharQuoted(words, ' ');
  std::string toHeader;
  for (int32_t i = 0; i < words.count; ++i) {
    const AnsiString word = words.GetItem(i)->AsAnsiString();
    // Separators in a row can leave empty words, and a word without "@" is no address; both are
    // skipped, so the To header and the recipients stay the same list.
    if (word.IsEmpty() || word.str().find('@') == std::string::npos) continue;
    client->RcptName.push_back(word);
    toHeader += (toHeader.empty() ? "" : ", ") + word.str();
  }

  client->MailMessage = BodyLines(body.str());
  client->OnRequestDone = [this](TSmtpCli* c, TSmtpRequest r, int e) { SmtpRequestDone(c, r, e); };
  // Servers refuse a mail without a sender address or To header: the sender
  // is the From text's address, else the user name when it is an address.
  std::string sender = AddressIn(from.str());
  if (sender.empty()) sender = AddressIn(userName.str());
  client->FromName = AnsiString(sender);
  // From stays as written when it holds an address itself or when no sender was found. Otherwise
  // the sender is added: the default "Report engine" gets the user name behind it in angle
  // brackets.
  client->HdrFrom = sender.empty() || !AddressIn(from.str()).empty()
                        ? from
                        : AnsiString(from.str() + " <" + sender + ">");
  client->HdrTo = AnsiString(toHeader);

  bool archiveBroken = false;
  AnsiString unreadFile;  // a report file that did not read whole
  vRepTargeter* targets = dynamic_cast<vRepTargeter*>(owner);
  // Under an owner that is no vRepTargeter the count is 0, which keeps the loops below from using
  // the null pointer.
  const int fileCount = targets ? targets->GetFileCount() : 0;
  client->EmailFiles.clear();
  const AnsiString archivePath = ExpandPathMacros("%REP_FOLDER%") + "/" + kReportArchiveName;
  if (archiveType == "zip") {
    // Lower case like the entry names below, so the folder prefix matches whatever the letter
    // case.
    const std::string folderKey = AnsiLowerCase(targets ? targets->GetReportFolder() : AnsiString()).str();
    vZip zip;
    archiveBroken = !zip.Open(archivePath, true, AnsiString());
    for (int i = 0; i < fileCount && !archiveBroken; ++i) {
      const AnsiString file = targets->GetFileName(i);
      // The archive of an earlier delivery may be listed among the report.
      if (file == archivePath) continue;
      std::string entry = AnsiLowerCase(file).str();
      // Names inside the report folder keep their subfolder: with "/rep", "/rep/Img/A.png" is
      // stored as "img/a.png". The "/" test keeps "/report/a.png" from matching "/rep"; such a
      // file goes in under its bare name.
      if (entry.size() > folderKey.size() + 1 && entry.compare(0, folderKey.size(), folderKey) == 0 &&
          entry[folderKey.size()] == '/')
        entry = entry.substr(folderKey.size() + 1);
      else
        entry = AnsiLowerCase(ExtractFileName(file)).str();
      std::string bytes;
      // Packed empty or cut short, it would go out as if it were the report.
      if (!ReadFileBytes(file, bytes)) {
        unreadFile = file;
        archiveBroken = true;
        break;
      }
      archiveBroken = !zip.WriteBuffer(AnsiString(entry), bytes.data(), int32_t(bytes.size()));
    }
    // Listed even when broken, which does no harm: the client is not opened then.
    client->EmailFiles.push_back(archivePath);
  } else {
    // Other archive types attach each file as it is, without the read check made for the zip.
    for (int i = 0; i < fileCount; ++i) client->EmailFiles.push_back(targets->GetFileName(i));
  }

  ShellMessage(Tr("Sending mail to ") + addresses + " ...");
  // WaitRequestDone pumps events through this pointer, so it must be set before the first request.
  client_ = client.get();
  failed = archiveBroken ? 1 : 0;
  // Emptied before the first request, because the wait and the callback fill in a reason only
  // where none stands; one from an earlier delivery would hide the new one.
  failureReason = AnsiString();
  if (!unreadFile.IsEmpty())
    failureReason = Tr("a report file could not be read: ") + unreadFile;
  else if (archiveBroken)
    failureReason = Tr("the report archive could not be written: ") + archivePath;
  if (!archiveBroken) {
    try {
      client->SignOn = userName;
      ShellProgress(Tr("Connecting to mail server..."), 0);
      client->Open();
      if (WaitRequestDone()) {
        ShellProgress(Tr("Sending mail ..."), -2);
        client->Mail();
        if (WaitRequestDone()) {
          ShellProgress(Tr("Quiting from server ..."), -2);
          client->Quit();
          // Each wait sets failed anew, so the verdict below is that of the last request made.
          WaitRequestDone();
          ShellProgress("...", -2);
        }
      }
    } catch (const std::exception& e) {
      failed = 1;
      if (failureReason.IsEmpty()) failureReason = AnsiString(e.what());
    } catch (...) {
      // Nothing is known of such an exception, so only the verdict changes, and a reason noted
      // earlier is still told.
      failed = 1;
    }
  }
  // Reached after an exception too, as both handlers fall through; the client dies with this call
  // and the member must not point to it afterwards.
  client_ = nullptr;
  // The reason first: the verdict stays the last line of the delivery.
  if (failed && !failureReason.IsEmpty()) ShellMessage(Tr("Reason: ") + failureReason);
  ShellMessage(failed ? Tr("Failed !") : Tr("Done"));
  return failed == 0;
}
