#include "platform/inet/SmtpCli.h"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/inet/CurlGlobal.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PlainText.h"

namespace {

struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void Add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

// A header value must not break the header block it goes into.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string RfcDate() {
  char text[64];
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", &local);
  return text;
}

}  // namespace

struct TSmtpCli::Impl {
  TSmtpCli* owner;
  std::thread worker;
  std::atomic<bool> cancel{false};
  std::mutex lock;
  std::optional<std::pair<TSmtpRequest, int>> finished;  // completion not yet delivered
  bool running = false;
  bool opened = false;
  // The mail's connection, kept by this handle so that Quit ends that very
  // session; made by Mail (or Quit), freed by Quit and the destructor.
  CURL* session = nullptr;
  // What the running request reports back, written by the worker only.
  int status = 0;
  std::string error;
  std::string lastReply;  // the server's last reply line in the running request
  std::string lastRefusal;  // its last refusal (4xx, 5xx)

  explicit Impl(TSmtpCli* o) : owner(o) { EnsureCurlGlobal(); }

  ~Impl() { CloseSession(); }

  void Join() {
    if (worker.joinable()) worker.join();
  }

  void CloseSession() {
    if (session) curl_easy_cleanup(session);
    session = nullptr;
  }

  // The session handle, made fresh or reset for the next request; reset
  // keeps the live connection.
  CURL* Session() {
    if (session)
      curl_easy_reset(session);
    else
      session = curl_easy_init();
    return session;
  }

  static size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

  std::string Url() const {
    std::string host = owner->Host.str();
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    std::string url = "smtp://" + host + ":" + std::to_string(PortNumber(owner->Port)) + "/";
    if (!owner->SignOn.IsEmpty()) {
      char* name = curl_easy_escape(nullptr, owner->SignOn.c_str(), owner->SignOn.Length());
      if (name) {
        url += name;
        curl_free(name);
      }
    }
    return url;
  }

  // Only the server's replies are looked at: a refusal is told in its words.
  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) return 0;
    static_cast<Impl*>(user)->lastReply = line;
    if (!RefusalCode(line).empty()) static_cast<Impl*>(user)->lastRefusal = line;
    return 0;
  }

  static int OnXfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Impl*>(user)->cancel ? 1 : 0;
  }

  void Common(CURL* h, char* errorBuffer) {
    curl_easy_setopt(h, CURLOPT_URL, Url().c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    ApplyTrustSettings(h);
    if (!owner->Username.IsEmpty()) {
      curl_easy_setopt(h, CURLOPT_USERNAME, owner->Username.c_str());
      curl_easy_setopt(h, CURLOPT_PASSWORD, owner->Password.c_str());
    }
    const long seconds = owner->Timeout > 0 ? owner->Timeout : 15;
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::OnXfer);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // The replies are handed to OnDebug, and nothing is printed.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    lastReply.clear();
    lastRefusal.clear();
  }

  // The code of a server's refusal (4xx or 5xx) that begins reply; empty
  // for any other line.
  static std::string RefusalCode(const std::string& reply) {
    if (reply.size() < 3 || (reply[0] != '4' && reply[0] != '5') || !std::isdigit(static_cast<unsigned char>(reply[1])) ||
        !std::isdigit(static_cast<unsigned char>(reply[2])) || (reply.size() > 3 && reply[3] != ' ' && reply[3] != '-'))
      return std::string();
    return reply.substr(0, 3);
  }

  int Outcome(CURL* h, CURLcode rc, const char* errorBuffer) {
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    status = int(code);
    if (rc == CURLE_OK) {
      error.clear();
      return 0;
    }
    error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    if (rc == CURLE_OPERATION_TIMEDOUT) return smtpErrTimeout;
    if (rc == CURLE_READ_ERROR) return smtpErrFile;
    // libcurl's text names only the code ("MAIL failed: 553"), or only the
    // step; the server's refusal says why.
    // The refusal is kept apart: a failed step's connection is closed with a
    // QUIT whose reply comes after it.
    const std::string refusal = RefusalCode(lastRefusal);
    if (code >= 400 && lastReply.starts_with(std::to_string(code)))
      error = lastReply;
    else if (!refusal.empty() && error.ends_with(": " + refusal))
      error = error.substr(0, error.size() - refusal.size()) + lastRefusal;
    return code >= 400 ? int(code) : smtpErrTransport;
  }

  // Greeting, TLS and login on a connection of its own, to see the server
  // takes us before the message is built.
  int DoOpen() {
    std::unique_ptr<CURL, void (*)(CURL*)> h(curl_easy_init(), curl_easy_cleanup);
    if (!h) return smtpErrTransport;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Common(h.get(), errorBuffer);
    curl_easy_setopt(h.get(), CURLOPT_CONNECT_ONLY, 1L);
    return Outcome(h.get(), curl_easy_perform(h.get()), errorBuffer);
  }

  struct Message {
    std::string from;
    std::vector<std::string> rcpts;
    std::vector<std::string> headers;
    std::string text;
    std::vector<std::string> files;
  };

  Message Snapshot() const {
    const TSmtpCli* c = owner;
    Message m;
    m.from = c->FromName.str();
    for (const AnsiString& r : c->RcptName) m.rcpts.push_back(r.str());
    m.headers.push_back("Date: " + RfcDate());
    m.headers.push_back("From: " + OneLine(c->HdrFrom.str()));
    if (!c->HdrTo.IsEmpty()) m.headers.push_back("To: " + OneLine(c->HdrTo.str()));
    m.headers.push_back("Subject: " + OneLine(c->HdrSubject.str()));
    for (const AnsiString& line : c->MailMessage) m.text += line.str() + "\r\n";
    for (const AnsiString& f : c->EmailFiles)
      if (!f.IsEmpty()) m.files.push_back(f.str());
    return m;
  }

  int DoMail(const Message& m) {
    if (m.rcpts.empty()) {
      error = "No recipient";
      return smtpErrNoRecipient;
    }
    // A line break in an address would smuggle a command of its own to the server.
    auto broken = [](const std::string& a) { return a.find_first_of("\r\n") != std::string::npos; };
    if (broken(m.from) || std::any_of(m.rcpts.begin(), m.rcpts.end(), broken)) {
      error = "Line break in an address";
      return 501;
    }
    CURL* e = Session();
    if (!e) return smtpErrTransport;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Common(e, errorBuffer);
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, ("<" + m.from + ">").c_str());
    CurlList rcpts;
    for (const std::string& r : m.rcpts) rcpts.Add("<" + r + ">");
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpts.list);
    CurlList headers;
    for (const std::string& line : m.headers) headers.Add(line);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.list);
    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(curl_mime_init(e), curl_mime_free);
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_data(part, m.text.c_str(), m.text.size());
    curl_mime_type(part, "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");
    for (const std::string& file : m.files) {
      part = curl_mime_addpart(mime.get());
      // Read here, whole: libcurl's own file reader takes a read error for
      // the end of the file and would send the attachment cut short.
      std::string bytes;
      if (!ReadFileBytes(AnsiString(file), bytes) || curl_mime_data(part, bytes.data(), bytes.size()) != CURLE_OK) {
        error = "Cannot read " + file;
        return smtpErrFile;
      }
      curl_mime_filename(part, BaseName(file).c_str());
      curl_mime_type(part, "application/octet-stream");
      curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.get());
    const int code = Outcome(e, curl_easy_perform(e), errorBuffer);
    // The handle keeps pointers into the lists and parts freed on return.
    curl_easy_reset(e);
    return code;
  }

  // QUIT on the mail's connection (a new one when the server has closed it),
  // so the server's answer to it decides, as the greeting's and the mail's do.
  int DoQuit() {
    CURL* e = Session();
    if (!e) return smtpErrTransport;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Common(e, errorBuffer);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "QUIT");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Discard);
    const int code = Outcome(e, curl_easy_perform(e), errorBuffer);
    CloseSession();
    return code;
  }

  void Finish(TSmtpRequest request, int code) {
    std::lock_guard<std::mutex> guard(lock);
    finished = std::make_pair(request, code);
  }

  bool Start(TSmtpRequest request) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (running) {
        finished = std::make_pair(request, smtpErrBusy);
        return false;
      }
      running = true;
    }
    Join();
    return true;
  }
};

TSmtpCli::TSmtpCli() : impl_(std::make_unique<Impl>(this)) {}

TSmtpCli::~TSmtpCli() {
  impl_->cancel = true;
  impl_->Join();
}

bool TSmtpCli::Busy() const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->running;
}

void TSmtpCli::Open() {
  Impl& m = *impl_;
  if (!m.Start(TSmtpRequest::smtpOpen)) return;
  m.worker = std::thread([&m] {
    const int code = m.DoOpen();
    m.Finish(TSmtpRequest::smtpOpen, code);
  });
}

void TSmtpCli::Mail() {
  Impl& m = *impl_;
  if (!m.Start(TSmtpRequest::smtpMail)) return;
  if (!m.opened) {
    m.error = "Not connected";
    m.Finish(TSmtpRequest::smtpMail, smtpErrNotConnected);
    return;
  }
  m.worker = std::thread([&m, message = m.Snapshot()] {
    const int code = m.DoMail(message);
    m.Finish(TSmtpRequest::smtpMail, code);
  });
}

void TSmtpCli::Quit() {
  Impl& m = *impl_;
  if (!m.Start(TSmtpRequest::smtpQuit)) return;
  const bool wasOpen = m.opened;
  m.opened = false;
  if (!wasOpen) {
    m.error = "Not connected";
    m.Finish(TSmtpRequest::smtpQuit, smtpErrNotConnected);
    return;
  }
  m.worker = std::thread([&m] {
    const int code = m.DoQuit();
    m.Finish(TSmtpRequest::smtpQuit, code);
  });
}

bool TSmtpCli::ProcessEvents() {
  Impl& m = *impl_;
  std::pair<TSmtpRequest, int> done;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.finished) return false;
    done = *m.finished;
    m.finished.reset();
    if (done.second != smtpErrBusy) m.running = false;
  }
  m.Join();
  StatusCode = m.status;
  // A reply or an error text (a TLS peer's too) is shown to a person: its
  // control characters would reach the terminal or the window.
  ErrorMessage = AnsiString(Printable(m.error));
  if (done.first == TSmtpRequest::smtpOpen) m.opened = done.second == 0;
  if (OnRequestDone) OnRequestDone(this, done.first, done.second);
  return true;
}

int TSmtpCli::PortNumber(const AnsiString& port) {
  const std::string text = port.str();
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::stoi(text.size() > 5 ? "0" : text);
  if (text.empty()) return 25;
  servent entry{};
  servent* found = nullptr;
  char buffer[1024];
  if (getservbyname_r(text.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found)
    return ntohs(uint16_t(found->s_port));
  // Without a services database the one name mail settings use still works.
  return text == "smtp" ? 25 : 0;
}
