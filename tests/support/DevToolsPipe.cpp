/*
 * Speaks a browser's DevTools protocol over one socket: Call writes a numbered JSON request and
 * reads until the reply with that number, and Next cuts the incoming bytes into whole messages.
 * Names of events met on the way stay in events_ until the next Call or WaitForEvent, so an event
 * that outruns its command's reply is not lost. Replies are matched to the latest number alone, so
 * calls must not overlap.
 */
#include "tests/support/DevToolsPipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

DevToolsPipe::~DevToolsPipe() {
  if (fd_ >= 0) close(fd_);
}

// A message already in pending_ is handed out even after the deadline; the deadline bounds just
// the reading of more bytes.
bool DevToolsPipe::Next(std::chrono::steady_clock::time_point deadline, std::string& message) {
  for (;;) {
    const size_t end = pending_.find('\0');
    if (end != std::string::npos) {
      message = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[65536];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending_.append(chunk, size_t(n));
  }
}

bool DevToolsPipe::Call(const std::string& method, const std::string& params, const std::string& session,
                        std::chrono::seconds wait, std::string* reply) {
  const int id = ++lastId_;
  // Events from before this command must not satisfy a later wait for what the command causes.
  events_.clear();
  std::string out = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
  if (!session.empty()) out += ",\"sessionId\":\"" + session + "\"";
  out += "}";
  out += '\0';
  for (size_t sent = 0; sent < out.size();) {
    const ssize_t n = send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The comma keeps id 1 from matching the reply to id 12.
  const std::string mine = "{\"id\":" + std::to_string(id) + ",";
  std::string message;
  while (Next(deadline, message)) {
    if (!message.starts_with(mine)) {
      const std::string event = Field(message, "method");
      if (!event.empty()) events_ += event + '\0';
      continue;
    }
    if (reply) *reply = message;
    return message.find("\"error\":") == std::string::npos;
  }
  return false;
}

bool DevToolsPipe::WaitForEvent(const std::string& method, std::chrono::seconds wait) {
  // The NUL on both sides makes whole names match, not a part of a longer one.
  const bool seen = ('\0' + events_).find('\0' + method + '\0') != std::string::npos;
  events_.clear();
  if (seen) return true;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::string message;
  while (Next(deadline, message))
    if (Field(message, "method") == method) return true;
  return false;
}

std::string DevToolsPipe::Field(const std::string& message, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  const size_t at = message.find(key);
  if (at == std::string::npos) return std::string();
  const size_t from = at + key.size();
  const size_t to = message.find('"', from);
  return to == std::string::npos ? std::string() : message.substr(from, to - from);
}

std::string DecodeBase64(const std::string& text) {
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else break;
    // "TWE=" gives 19, 22 and 4: twelve bits yield 'M' and keep four, the next six yield 'a', and
    // '=' ends the loop with two bits unused.
    bits = (bits << 6) | unsigned(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += char((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace testsupport
