// An FTP client on libcurl with the shape of a classic component: settings as
// fields, one synchronous method per request, and two events. Every request
// ends with exactly one OnRequestDone call (error code 0 on success, else the
// server's reply code, or one of the transport codes below), and its method
// answers true exactly when that code is 0. Data transfers raise OnProgress
// while bytes move; setting its abort flag abandons the transfer.
//
// libcurl owns the connection and sends its own CWD before each transfer, so
// the client keeps the working folder the server last reported (PWD) and
// re-enters it before each request on the open connection.
//
// TLS: AUTH TLS is used when the server offers it (then certificates are
// verified and the password never goes out in the clear); a server without
// TLS is spoken to in plain FTP, as the settings always meant.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

enum class TFtpRequest : uint8_t {
  ftpNone,
  ftpOpen,        // remembers the server; the login happens at Pass
  ftpUser,
  ftpPass,        // logs in with UserName / PassWord
  ftpConnect,     // Open + User + Pass
  ftpTypeBinary,  // TYPE I
  ftpCwd,         // CWD HostDirName
  ftpPwd,         // PWD; the answer lands in DirResult
  ftpMkd,         // MKD HostFileName (relative to the working folder)
  ftpDir,         // own login: long listing (LIST) of HostDirName into LocalFileName
  ftpLs,          // open connection: names-only listing (NLST) into LocalFileName
  ftpList,        // own login: names-only listing (NLST) of HostDirName into LocalFileName
  ftpGet,         // RETR HostFileName into LocalFileName (created or replaced)
  ftpPut,         // STOR LocalFileName as HostFileName
  ftpQuit,        // QUIT
  ftpRename,      // RNFR HostFileName, then RNTO RenameTo
  ftpDele,        // DELE HostFileName
  ftpSize,        // TYPE I, then SIZE HostFileName; the answer lands in SizeResult
};

// True for the listing requests (long or names-only, own login or not).
bool IsFtpListing(TFtpRequest request);

// Error codes that are not server replies.
constexpr int ftpErrAborted = 426;    // OnProgress asked to abort
constexpr int ftpErrNotConnected = 10001;
constexpr int ftpErrTimeout = 10002;
constexpr int ftpErrTransport = 10003;  // connection refused, host unknown, TLS failure...

class EFtpException : public Exception {
public:
  using Exception::Exception;
};

class TFtpClient {
public:
  using RequestDoneEvent = std::function<void(TFtpClient* sender, TFtpRequest request, int error)>;
  // byteCount: bytes moved so far in this transfer.
  using ProgressEvent = std::function<void(TFtpClient* sender, int64_t byteCount, bool& abort)>;

  TFtpClient();
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  AnsiString HostName;
  AnsiString Port = "21";  // decimal text
  AnsiString UserName;
  AnsiString PassWord;
  bool Passive = true;
  AnsiString HostDirName;
  AnsiString HostFileName;
  AnsiString LocalFileName;
  AnsiString RenameTo;  // the new remote name for Rename
  bool Binary = true;
  bool DisplayFileFlag = false;  // kept for callers; nothing is displayed
  int Timeout = 15;              // seconds without completion or progress
  // A request still running at Deadline is abandoned, and one asked for
  // after it sends nothing: each ends as an abort does (ftpErrAborted), and
  // Unanswered says whether its command went out without a reply. None by
  // default; a Stop's bound sets it.
  std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
  bool PastDeadline() const;

  RequestDoneEvent OnRequestDone;
  ProgressEvent OnProgress;
  // Called while a request waits, so the application can run its messages.
  std::function<void()> OnIdle;

  // Results of the last request.
  int StatusCode = 0;          // last reply code of the server (0 when none came)
  AnsiString LastResponse;     // text of the last reply line
  AnsiString ErrorMessage;     // why the last request failed; empty on success
  AnsiString DirResult;        // the folder the server reported for PWD
  int LastError = 0;           // the error code of the last request (0 on success)
  // Of the last Get or Put: its RETR or STOR went out, and the server
  // answered it 125 or 150 (the data transfer began) before its last reply.
  bool TransferCommandSent = false;
  bool TransferBegan = false;
  // Of the last request: the command that does its work (the RNTO of a
  // Rename, a DELE, the STOR of a Put...) went out, and no reply to it came
  // before the request failed (a time-out, a closed connection): the server
  // may have done it, or may still do it.
  bool Unanswered = false;
  int64_t SizeResult = -1;     // the size the server gave for SIZE; -1 when none
  bool Connected() const;
  // True when the last Put may have written the remote file: its STOR went
  // out and the server did not refuse it with its first reply. A transfer
  // cut short by an abort, a time-out or a closed connection counts, as the
  // server may have begun the file anew.
  bool StoreMayHaveBegun() const;
  // Why the last request failed, in words for a person: the server's reply
  // line when the server refused it, else the connection's error ("connection
  // refused", "the server did not answer", "the server closed the
  // connection", host not found...); empty after a success. Like
  // LastResponse and ErrorMessage, it holds no control character: each is
  // shown as "?".
  AnsiString FailureReason() const;

  // Requests; each raises EFtpException only when a local file cannot be
  // opened (Get: created, Put: read, listings: created).
  bool Open();
  bool User();
  bool Pass();
  bool Connect();
  bool TypeBinary();
  bool Cwd();
  bool Pwd();
  bool Mkd();
  bool Dir();
  bool Ls();
  bool List();
  bool Get();
  bool Put();
  bool Rename();
  bool Dele();
  bool Size();
  bool Quit();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct Impl;
};
