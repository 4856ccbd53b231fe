// A mail item: the finished report sent to recipients (target list only).
#pragma once

#include <cstdint>

#include "app/transfer/vOneLogSource.h"
#include "platform/inet/SmtpCli.h"

// The archive a mail target packs the report into, made in the report folder.
inline constexpr const char* kReportArchiveName = "report.zip";

class vMailProp : public vOneLogSource {
public:
  // Request state of the delivery, never stored.
  uint8_t failed = 0;
  uint8_t requestDone = 0;
  // Why the delivery failed: the first failing step's error text.
  AnsiString failureReason;

  AnsiString serverName;
  AnsiString port;        // a service name or a number
  AnsiString userName;
  AnsiString password;    // plain in memory; stored scrambled and encoded
  AnsiString addresses;   // recipients separated by blanks
  AnsiString subject;
  AnsiString body;        // may span several lines
  AnsiString from;        // the sender shown in the message
  AnsiString archiveType; // "zip": one archive of the report; empty: every file attached

  ~vMailProp() override = default;

  void SetDefaults() override;
  vStoredFields StoredFields() override;
  AnsiString GetDescription(bool detail, TCanvas* canvas, int maxWidth) override;
  AnsiString GetTypeName() override { return "Mail"; }
  void ExchangeWithPage(TfrmLogLoc* form, bool toPage) override;
  // Mails the report files of the owning target list, one by one or packed
  // into one archive (kReportArchiveName); true when the server took the mail.
  bool DeliverReport() override;

  // The mail client's completion handler for this item.
  void SmtpRequestDone(TSmtpCli* client, TSmtpRequest request, int error);
  // Waits for the running request (at most 1000 rounds of 10 ms, letting
  // messages run); true when it completed without error.
  bool WaitRequestDone();

private:
  TSmtpCli* client_ = nullptr;  // during DeliverReport only
};
