#include "platform/inet/FtpClient.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/CurlGlobal.h"
#include "platform/rtl/PlainText.h"

bool IsFtpListing(TFtpRequest request) {
  return request == TFtpRequest::ftpDir || request == TFtpRequest::ftpLs ||
         request == TFtpRequest::ftpList;
}

namespace {

struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void Add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The folder out of a PWD reply: 257 "<folder>" ..., with "" standing for one quote.
std::string ParsePwdReply(const std::string& line) {
  const size_t open = line.find('"');
  if (open == std::string::npos) return std::string();
  std::string folder;
  for (size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        folder += '"';
        ++i;
        continue;
      }
      break;
    }
    folder += line[i];
  }
  return folder;
}

// A reply that opens a data transfer: the server began sending or taking the data.
bool OpensTransfer(std::string_view line) {
  return line.size() >= 4 && (line.starts_with("125") || line.starts_with("150")) && (line[3] == ' ' || line[3] == '-');
}

// Why a request failed where the server gave no reply. libcurl's own text
// may be only a number ("response reading failed (errno: 115)", the number
// stale at that), so the common cases are said in words.
std::string ConnectionFailure(CURL* h, CURLcode rc, const char* errorBuffer) {
  const std::string told = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc));
  long osErrno = 0;
  curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
  const bool onlyANumber = told.find("(errno: ") != std::string::npos;
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return "the server did not answer";
    case CURLE_COULDNT_CONNECT:
      if (osErrno == ECONNREFUSED) return "connection refused";
      if (osErrno == ETIMEDOUT) return "the server did not answer";
      if (onlyANumber) return "the server could not be reached";
      break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      if (rc == CURLE_GOT_NOTHING || onlyANumber || osErrno == ECONNRESET || osErrno == EPIPE ||
          osErrno == ECONNABORTED)
        return "the server closed the connection";
      break;
    default:
      break;
  }
  return told;
}

}  // namespace

struct TFtpClient::Impl {
  TFtpClient* owner;
  CURL* conn = nullptr;  // the open connection, kept alive by libcurl between requests
  bool loggedIn = false;
  std::string workDir;   // the folder the server last reported; empty before the login
  std::vector<std::string> replies;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool aborted = false;
  bool refusedByServer = false;  // the last failure was a reply of the server
  bool unanswered = false;       // the request's own last command got no reply (see Unanswered)
  int64_t lastBytes = -1;
  bool uploading = false;
  bool transferring = false;  // a Get or Put runs: its transfer command and replies are watched
  // The commands of a request of commands only, how many of them went out,
  // and the reply to the last one.
  std::vector<std::string> ownCommands;
  size_t ownSent = 0;
  int lastOwnReply = 0;

  explicit Impl(TFtpClient* o) : owner(o) { EnsureCurlGlobal(); }
  ~Impl() { CloseConnection(); }

  void CloseConnection() {
    // Past the deadline the QUIT would wait for a slow server's reply: the
    // connection is cut instead, and libcurl sends nothing on it.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (conn && owner->PastDeadline() && curl_easy_getinfo(conn, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD)
      shutdown(socket, SHUT_RDWR);
    if (conn) curl_easy_cleanup(conn);  // sends QUIT
    conn = nullptr;
    loggedIn = false;
  }

  std::string BaseUrl() const {
    std::string host = owner->HostName.str();
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return "ftp://" + host + ":" + owner->Port.str() + "/";
  }

  // An address for a remote path; an absolute one starts with an escaped "/".
  std::string UrlFor(const std::string& path, bool folder) const {
    std::string url = BaseUrl();
    if (!path.empty() && path[0] == '/') url += "%2F";
    url += EscapeUrlPath(path[0] == '/' ? path.substr(1) : path);
    if (folder && !path.empty() && path.back() != '/') url += '/';
    return url;
  }

  // A remote path as the server sees it from the working folder.
  std::string Resolve(const std::string& path) const {
    if (path.empty() || path[0] == '/' || workDir.empty()) return path;
    return workDir == "/" ? "/" + path : workDir + "/" + path;
  }

  // libcurl turns the CR LF of an ASCII listing into LF; the listing file
  // keeps the line ends the server sent.
  static size_t OnListingData(char* data, size_t size, size_t count, void* user) {
    FILE* out = static_cast<FILE*>(user);
    const size_t n = size * count;
    for (size_t i = 0; i < n; ++i) {
      if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) fputc('\r', out);
      if (fputc(data[i], out) == EOF) return 0;
    }
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (self->transferring && OpensTransfer(line)) self->owner->TransferBegan = true;
    const bool finalReply = line.size() >= 4 && line[3] == ' ';
    if (finalReply && self->lastOwnReply == 0 && !self->ownCommands.empty() &&
        self->ownSent == self->ownCommands.size())
      self->lastOwnReply = std::atoi(line.c_str());
    self->replies.push_back(line);
    return size * count;
  }

  // Only the commands that go out are looked at: whether a transfer's own
  // went out before it failed, and how far a request's commands got.
  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (type != CURLINFO_HEADER_OUT) return 0;
    std::string_view command(data, size);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.remove_suffix(1);
    if (self->transferring && (command.starts_with("STOR ") || command.starts_with("RETR ")))
      self->owner->TransferCommandSent = true;
    // A login on a new connection comes before the commands.
    if (command.starts_with("USER ")) self->ownSent = 0;
    if (self->ownSent < self->ownCommands.size() && command == self->ownCommands[self->ownSent]) ++self->ownSent;
    return 0;
  }

  // Watches the transfer command and its replies of the Get or Put that h is
  // prepared for.
  void WatchTransfer() {
    owner->TransferCommandSent = false;
    owner->TransferBegan = false;
    transferring = true;
  }

  static int OnXfer(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                    curl_off_t ulNow) {
    (void)dlTotal;
    (void)ulTotal;
    auto* self = static_cast<Impl*>(user);
    TFtpClient* c = self->owner;
    if (c->OnIdle) c->OnIdle();
    if (c->PastDeadline()) self->aborted = true;
    const int64_t bytes = self->uploading ? int64_t(ulNow) : int64_t(dlNow);
    if (bytes != self->lastBytes && (bytes > 0 || self->lastBytes < 0)) {
      self->lastBytes = bytes;
      bool abort = false;
      if (c->OnProgress) c->OnProgress(c, bytes, abort);
      if (abort) self->aborted = true;
    }
    return self->aborted ? 1 : 0;
  }

  void Prepare(CURL* h) {
    TFtpClient* c = owner;
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    if (!c->UserName.IsEmpty()) curl_easy_setopt(h, CURLOPT_USERNAME, c->UserName.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, c->PassWord.c_str());
    const long seconds = c->Timeout > 0 ? c->Timeout : 15;
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    ApplyTrustSettings(h);
    curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    if (!c->Passive) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, c->Binary ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::OnXfer);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // The commands that go out are handed to OnDebug, and nothing is printed.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    ownCommands.clear();
    ownSent = 0;
    lastOwnReply = 0;
  }

  // Runs one prepared request and turns its outcome into an error code.
  int Perform(CURL* h) {
    TFtpClient* c = owner;
    replies.clear();
    errorBuffer[0] = 0;
    aborted = false;
    refusedByServer = false;
    lastBytes = -1;
    if (c->PastDeadline()) {
      c->StatusCode = 0;
      c->LastResponse = AnsiString();
      c->ErrorMessage = "Stopped";
      return ftpErrAborted;
    }
    if (c->Deadline != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->Deadline -
                                                                              std::chrono::steady_clock::now());
      curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::max<int64_t>(1, left.count())));
    }
    const CURLcode rc = curl_easy_perform(h);
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    c->StatusCode = int(code);
    // A reply or an error text (a TLS peer's too) is shown to a person: its
    // control characters would reach the terminal or the window.
    c->LastResponse = replies.empty() ? AnsiString() : AnsiString(Printable(replies.back()));
    if (rc == CURLE_OK) {
      c->ErrorMessage = AnsiString();
      return 0;
    }
    c->ErrorMessage = AnsiString(Printable(ConnectionFailure(h, rc, errorBuffer)));
    if (aborted || rc == CURLE_ABORTED_BY_CALLBACK) return ftpErrAborted;
    // The deadline's own time-out.
    if (rc == CURLE_OPERATION_TIMEDOUT && c->PastDeadline()) return ftpErrAborted;
    // libcurl reports the server's "421 ... closing control connection" as a
    // time-out; the server did answer, and its line says why.
    if (rc == CURLE_OPERATION_TIMEDOUT && !replies.empty() && replies.back().starts_with("421")) {
      c->StatusCode = 421;
      c->ErrorMessage = c->LastResponse;
      refusedByServer = true;
      return 421;
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) return ftpErrTimeout;
    if (code >= 400) {
      refusedByServer = true;
      return int(code);
    }
    return ftpErrTransport;
  }

  // A request made of FTP commands only, on the open connection.
  int Commands(const std::vector<std::string>& commands) {
    if (!conn || !loggedIn) return NotConnected();
    // A line break in a name would smuggle a command of its own to the server.
    for (const std::string& cmd : commands) {
      if (cmd.find_first_of("\r\n") != std::string::npos) {
        refusedByServer = false;
        owner->StatusCode = 501;
        owner->LastResponse = AnsiString();
        owner->ErrorMessage = "Line break in a command";
        return 501;
      }
    }
    Prepare(conn);
    CurlList quote;
    if (!workDir.empty()) ownCommands.push_back("CWD " + workDir);
    ownCommands.insert(ownCommands.end(), commands.begin(), commands.end());
    for (const std::string& cmd : ownCommands) quote.Add(cmd);
    curl_easy_setopt(conn, CURLOPT_URL, BaseUrl().c_str());
    curl_easy_setopt(conn, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(conn, CURLOPT_QUOTE, quote.list);
    const int error = Perform(conn);
    // libcurl ends the request with a CWD of its own. A server that stops
    // answering just then, or closes, has still done every command: each one
    // that it refused would have ended the request before the last.
    if (error != 0 && lastOwnReply >= 200 && lastOwnReply < 400) {
      owner->StatusCode = lastOwnReply;
      owner->ErrorMessage = AnsiString();
      refusedByServer = false;
      return 0;
    }
    unanswered = error != 0 && ownSent == ownCommands.size() && lastOwnReply == 0;
    return error;
  }

  int NotConnected() {
    refusedByServer = false;
    owner->StatusCode = 0;
    owner->LastResponse = AnsiString();
    owner->ErrorMessage = "Not connected";
    return ftpErrNotConnected;
  }

  std::string PwdFromReplies() const {
    for (auto it = replies.rbegin(); it != replies.rend(); ++it)
      if (it->rfind("257", 0) == 0) return ParsePwdReply(*it);
    return std::string();
  }

  int Login() {
    CloseConnection();
    conn = curl_easy_init();
    if (!conn) return ftpErrTransport;
    Prepare(conn);
    CurlList quote;
    quote.Add("PWD");
    curl_easy_setopt(conn, CURLOPT_URL, BaseUrl().c_str());
    curl_easy_setopt(conn, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(conn, CURLOPT_QUOTE, quote.list);
    const int error = Perform(conn);
    if (error == 0) {
      loggedIn = true;
      workDir = PwdFromReplies();
    } else {
      CloseConnection();
    }
    return error;
  }

  // A listing of HostDirName into LocalFileName, on a connection of its own
  // (ownLogin) or on the open one.
  int Listing(bool namesOnly, bool ownLogin) {
    TFtpClient* c = owner;
    if (!ownLogin && (!conn || !loggedIn)) return NotConnected();
    FilePtr out(fopen(c->LocalFileName.c_str(), "wb"));
    if (!out) throw EFtpException("Cannot create file: " + c->LocalFileName);
    CURL* h = ownLogin ? curl_easy_init() : conn;
    if (!h) return ftpErrTransport;
    Prepare(h);
    const std::string dir = ownLogin ? c->HostDirName.str() : Resolve(c->HostDirName.str());
    curl_easy_setopt(h, CURLOPT_URL, UrlFor(dir, true).c_str());
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, namesOnly ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::OnListingData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, out.get());
    const int error = Perform(h);
    if (ownLogin) curl_easy_cleanup(h);
    return error;
  }

  // A transfer whose STOR or RETR went out and got no reply at all.
  void NoteTransferUnanswered(int error) {
    unanswered = error != 0 && owner->TransferCommandSent && !owner->TransferBegan && !refusedByServer;
  }

  bool Done(TFtpRequest request, int error) {
    TFtpClient* c = owner;
    c->LastError = error;
    c->Unanswered = unanswered;
    unanswered = false;
    if (c->OnRequestDone) c->OnRequestDone(c, request, error);
    return error == 0;
  }
};

TFtpClient::TFtpClient() : impl_(std::make_unique<Impl>(this)) {}
TFtpClient::~TFtpClient() = default;

bool TFtpClient::Connected() const { return impl_->loggedIn; }

bool TFtpClient::PastDeadline() const { return std::chrono::steady_clock::now() >= Deadline; }

bool TFtpClient::StoreMayHaveBegun() const {
  if (!TransferCommandSent) return false;
  const bool refusedAtOnce = LastError != 0 && impl_->refusedByServer && !TransferBegan;
  return !refusedAtOnce;
}

AnsiString TFtpClient::FailureReason() const {
  if (LastError == 0) return AnsiString();
  if (impl_->refusedByServer && !LastResponse.IsEmpty()) return LastResponse;
  return ErrorMessage;
}

bool TFtpClient::Open() { return impl_->Done(TFtpRequest::ftpOpen, 0); }
bool TFtpClient::User() { return impl_->Done(TFtpRequest::ftpUser, 0); }
bool TFtpClient::Pass() { return impl_->Done(TFtpRequest::ftpPass, impl_->Login()); }
bool TFtpClient::Connect() { return impl_->Done(TFtpRequest::ftpConnect, impl_->Login()); }

bool TFtpClient::TypeBinary() {
  Binary = true;
  return impl_->Done(TFtpRequest::ftpTypeBinary, impl_->Commands({"TYPE I"}));
}

bool TFtpClient::Cwd() {
  Impl& m = *impl_;
  const int error = m.Commands({"CWD " + HostDirName.str(), "PWD"});
  if (error == 0) m.workDir = m.PwdFromReplies();
  return m.Done(TFtpRequest::ftpCwd, error);
}

bool TFtpClient::Pwd() {
  Impl& m = *impl_;
  const int error = m.Commands({"PWD"});
  if (error == 0) {
    m.workDir = m.PwdFromReplies();
    DirResult = AnsiString(m.workDir);
  }
  return m.Done(TFtpRequest::ftpPwd, error);
}

bool TFtpClient::Mkd() {
  return impl_->Done(TFtpRequest::ftpMkd, impl_->Commands({"MKD " + HostFileName.str()}));
}

bool TFtpClient::Dir() { return impl_->Done(TFtpRequest::ftpDir, impl_->Listing(false, true)); }
bool TFtpClient::Ls() { return impl_->Done(TFtpRequest::ftpLs, impl_->Listing(true, false)); }
bool TFtpClient::List() { return impl_->Done(TFtpRequest::ftpList, impl_->Listing(true, true)); }

bool TFtpClient::Get() {
  Impl& m = *impl_;
  TransferCommandSent = TransferBegan = false;
  if (!m.conn || !m.loggedIn) return m.Done(TFtpRequest::ftpGet, m.NotConnected());
  int error = 0;
  {
    FilePtr out(fopen(LocalFileName.c_str(), "wb"));
    if (!out) throw EFtpException("Cannot create file: " + LocalFileName);
    m.Prepare(m.conn);
    m.uploading = false;
    m.WatchTransfer();
    curl_easy_setopt(m.conn, CURLOPT_URL, m.UrlFor(m.Resolve(HostFileName.str()), false).c_str());
    curl_easy_setopt(m.conn, CURLOPT_WRITEDATA, out.get());
    error = m.Perform(m.conn);
    m.transferring = false;
    m.NoteTransferUnanswered(error);
  }
  // A file that did not arrive whole is not left behind as if it had.
  if (error != 0) remove(LocalFileName.c_str());
  return m.Done(TFtpRequest::ftpGet, error);
}

bool TFtpClient::Put() {
  Impl& m = *impl_;
  TransferCommandSent = TransferBegan = false;
  if (!m.conn || !m.loggedIn) return m.Done(TFtpRequest::ftpPut, m.NotConnected());
  FilePtr in(fopen(LocalFileName.c_str(), "rb"));
  if (!in) throw EFtpException("Cannot open file: " + LocalFileName);
  fseek(in.get(), 0, SEEK_END);
  const long size = ftell(in.get());
  fseek(in.get(), 0, SEEK_SET);
  m.Prepare(m.conn);
  m.uploading = true;
  m.WatchTransfer();
  curl_easy_setopt(m.conn, CURLOPT_URL, m.UrlFor(m.Resolve(HostFileName.str()), false).c_str());
  curl_easy_setopt(m.conn, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(m.conn, CURLOPT_READDATA, in.get());
  if (size >= 0) curl_easy_setopt(m.conn, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
  const int error = m.Perform(m.conn);
  m.uploading = false;
  m.transferring = false;
  m.NoteTransferUnanswered(error);
  return m.Done(TFtpRequest::ftpPut, error);
}

bool TFtpClient::Rename() {
  return impl_->Done(TFtpRequest::ftpRename,
                     impl_->Commands({"RNFR " + HostFileName.str(), "RNTO " + RenameTo.str()}));
}

bool TFtpClient::Dele() {
  return impl_->Done(TFtpRequest::ftpDele, impl_->Commands({"DELE " + HostFileName.str()}));
}

bool TFtpClient::Size() {
  Impl& m = *impl_;
  SizeResult = -1;
  // SIZE is refused in ASCII mode by some servers, with the 550 that means
  // "no such file" otherwise.
  const int error = m.Commands({"TYPE I", "SIZE " + HostFileName.str()});
  if (error == 0) {
    for (auto it = m.replies.rbegin(); it != m.replies.rend(); ++it) {
      if (!it->starts_with("213 ")) continue;
      const char* digits = it->c_str() + 4;
      char* end = nullptr;
      const long long size = std::strtoll(digits, &end, 10);
      if (end != digits && size >= 0) SizeResult = size;
      break;
    }
  }
  return m.Done(TFtpRequest::ftpSize, error);
}

bool TFtpClient::Quit() {
  impl_->CloseConnection();
  StatusCode = 221;
  return impl_->Done(TFtpRequest::ftpQuit, 0);
}
