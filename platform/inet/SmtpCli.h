// An SMTP client on libcurl with the shape of a classic component. Open, Mail
// and Quit start a request and return at once; the request runs beside the
// caller and its completion is reported by OnRequestDone from ProcessEvents,
// which the caller runs while it waits (error 0 on success, else the server's
// reply code or one of the transport codes below).
//
// Open connects, greets with EHLO SignOn, switches to TLS when the server
// offers STARTTLS (certificates verified, see ApplyTrustSettings) and logs in
// when Username is set. Mail delivers the message in one session of its own
// (libcurl speaks a whole transaction at a time): MAIL FROM, one RCPT TO per
// recipient, DATA with the headers, the text and every file of EmailFiles as
// a base64 attachment. Quit sends QUIT on that session and fails when the
// server answers it with an error, does not answer, or no Open preceded it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"

enum class TSmtpRequest : uint8_t { smtpOpen, smtpMail, smtpQuit };

constexpr int smtpErrBusy = 10000;
constexpr int smtpErrNotConnected = 10001;
constexpr int smtpErrTimeout = 10002;
constexpr int smtpErrTransport = 10003;
constexpr int smtpErrFile = 10004;  // an attachment could not be read
constexpr int smtpErrNoRecipient = 10005;  // a mail to nobody is refused before it goes out

class TSmtpCli {
public:
  using RequestDoneEvent = std::function<void(TSmtpCli* sender, TSmtpRequest request, int error)>;

  TSmtpCli();
  ~TSmtpCli();  // abandons a running request
  TSmtpCli(const TSmtpCli&) = delete;
  TSmtpCli& operator=(const TSmtpCli&) = delete;

  AnsiString Host;
  AnsiString Port = "smtp";  // a number or a service name
  AnsiString Username;       // logs in when not empty
  AnsiString Password;
  AnsiString SignOn;         // the name given in the greeting
  AnsiString FromName;       // envelope sender address; empty sends MAIL FROM:<>
  AnsiString HdrFrom;
  AnsiString HdrTo;
  AnsiString HdrSubject;
  std::vector<AnsiString> RcptName;
  std::vector<AnsiString> MailMessage;  // the text, one line each
  std::vector<AnsiString> EmailFiles;   // attachments by file name
  int Timeout = 15;                     // seconds without an answer

  RequestDoneEvent OnRequestDone;

  int StatusCode = 0;       // last reply code of the server
  // Why the last request failed: the server's reply line when it refused,
  // else the connection's error; control characters shown as "?".
  AnsiString ErrorMessage;

  void Open();
  void Mail();
  void Quit();
  // Delivers the completion of a finished request; true when one was delivered.
  bool ProcessEvents();
  bool Busy() const;

  // The number of a port text: digits, or a service name known to the system.
  static int PortNumber(const AnsiString& port);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
