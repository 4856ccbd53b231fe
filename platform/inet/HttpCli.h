// An HTTP client on libcurl with the shape of a classic component: one GET of
// URL into the receive stream. Get raises EHttpException for an error status
// (400 or more; a refused login too, as libcurl has already answered the
// server's challenge with the credentials) and for a request that got no answer;
// StatusCode and ReasonPhrase then tell why (0 and libcurl's text when no
// answer came), their control characters shown as "?". Redirections are
// followed; https certificates are verified.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MemoryStream.h"

class EHttpException : public Exception {
public:
  EHttpException(const AnsiString& message, int status) : Exception(message), ErrorCode(status) {}
  int ErrorCode;
};

class THttpCli {
public:
  using ProgressEvent = std::function<void(THttpCli* sender, int64_t byteCount, bool& abort)>;

  AnsiString URL;
  AnsiString Username;  // sent with basic authentication when not empty
  AnsiString Password;
  TStream* RcvdStream = nullptr;  // not owned; the body is written at its position
  int Timeout = 15;               // seconds without completion or progress

  ProgressEvent OnProgress;
  std::function<void()> OnIdle;  // lets the application run its messages while waiting

  int StatusCode = 0;
  AnsiString ReasonPhrase;
  int64_t RcvdCount = 0;

  void Get();
};
