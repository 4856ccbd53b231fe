/*
 * Fetches one URL with a blocking libcurl transfer, on a handle made and freed within the call, so
 * no connection outlives it. While the transfer runs, libcurl calls back on the caller's thread;
 * the callbacks reach the component and the state of this call through one shared pointer. The
 * outcome is read once the transfer has ended, and a failed transfer or an error status is then
 * thrown.
 */
#include "platform/inet/HttpCli.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/inet/CurlGlobal.h"
#include "platform/rtl/PlainText.h"

namespace {

struct Request {
  THttpCli* client;
  std::string statusLine;
  bool aborted = false;
  int64_t lastBytes = 0;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const size_t n = size * count;
  THttpCli* c = r->client;
  // A short write returns 0, which differs from n and so makes libcurl fail the transfer; that
  // chunk is not counted. The body of an error answer lands in the stream too, as the status is
  // looked at only afterwards.
  if (c->RcvdStream && n > 0 && c->RcvdStream->Write(data, int32_t(n)) != int32_t(n)) return 0;
  c->RcvdCount += int64_t(n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  // libcurl passes header lines without a terminating zero, so the length must be given.
  std::string line(data, size * count);
  // Every response of a redirection chain starts with its status line; the
  // last one counts.
  if (line.rfind("HTTP/", 0) == 0) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    r->statusLine = line;
  }
  return size * count;
}

int OnXfer(void* user, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto* r = static_cast<Request*>(user);
  THttpCli* c = r->client;
  if (c->OnIdle) c->OnIdle();
  // libcurl also calls this while nothing arrives, so OnIdle runs each time but OnProgress only
  // when the byte count has changed.
  if (int64_t(dlNow) != r->lastBytes) {
    r->lastBytes = int64_t(dlNow);
    bool abort = false;
    if (c->OnProgress) c->OnProgress(c, r->lastBytes, abort);
    if (abort) r->aborted = true;
  }
  return r->aborted ? 1 : 0;
}

// "HTTP/1.0 404 File not found" -> "File not found"; HTTP/2 has no phrase.
// Its control characters are replaced: the phrase is shown to a person.
AnsiString ReasonOf(const std::string& statusLine) {
  const size_t first = statusLine.find(' ');
  if (first == std::string::npos) return AnsiString();
  const size_t second = statusLine.find(' ', first + 1);
  if (second == std::string::npos) return AnsiString();
  return AnsiString(Printable(statusLine.substr(second + 1)));
}

}  // namespace

void THttpCli::Get() {
  EnsureCurlGlobal();
  StatusCode = 0;
  ReasonPhrase = AnsiString();
  RcvdCount = 0;
  std::unique_ptr<CURL, void (*)(CURL*)> h(curl_easy_init(), curl_easy_cleanup);
  if (!h) throw EHttpException("Cannot start the request", 0);
  Request r{this, std::string()};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* e = h.get();
  curl_easy_setopt(e, CURLOPT_URL, URL.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirection to another scheme, such as ftp, fails instead of being followed.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  ApplyTrustSettings(e);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  if (!Username.IsEmpty()) {
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_USERNAME, Username.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, Password.c_str());
  }
  // Zero or less falls back to 15: passed on as 0, it would switch the stall check below off.
  const long seconds = Timeout > 0 ? Timeout : 15;
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
  // There is no limit on the total time: a transfer times out only after staying under 1 byte per
  // second for that many seconds.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
  // Without this libcurl never calls OnXfer, and neither OnIdle nor an abort would work.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnXfer);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
  const CURLcode rc = curl_easy_perform(e);
  long code = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
  StatusCode = int(code);
  ReasonPhrase = ReasonOf(r.statusLine);
  if (rc != CURLE_OK) {
    // No whole answer: the status of a partial one stays, the reason says why.
    ReasonPhrase = AnsiString(Printable(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)));
    throw EHttpException(ReasonPhrase, StatusCode);
  }
  if (StatusCode >= 400)
    throw EHttpException(AnsiString(std::to_string(StatusCode)) + " " + ReasonPhrase, StatusCode);
}
