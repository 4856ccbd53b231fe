// The DevTools protocol of a browser started with --remote-debugging-pipe:
// JSON messages, each ended by a NUL byte, the browser reading them on its
// descriptor 3 and writing its own on 4. Here both are one end of a socket
// pair, so a browser that went away fails a call instead of killing the test
// with SIGPIPE.
#pragma once

#include <chrono>
#include <string>

namespace testsupport {

class DevToolsPipe {
public:
  // fd: this process's end of the pair (owned, closed with the object).
  explicit DevToolsPipe(int fd) : fd_(fd) {}
  ~DevToolsPipe();
  DevToolsPipe(const DevToolsPipe&) = delete;
  DevToolsPipe& operator=(const DevToolsPipe&) = delete;

  // Sends method with params (a JSON object's text) in session (none when
  // empty) and waits until its reply comes; reply is the whole message.
  // False when the reply is an error, or none came within wait.
  bool Call(const std::string& method, const std::string& params, const std::string& session,
            std::chrono::seconds wait, std::string* reply = nullptr);
  // Waits for the event named method; one that came while the last call
  // waited for its reply counts. False when none came within wait.
  bool WaitForEvent(const std::string& method, std::chrono::seconds wait);

  // The text of a string field of a message, the first of that name; empty
  // when there is none. Enough for the browser's own messages, whose ids,
  // tokens and base64 data hold no escaped characters.
  static std::string Field(const std::string& message, const std::string& name);

private:
  // The next whole message, or false at the deadline or when the pipe closed.
  bool Next(std::chrono::steady_clock::time_point deadline, std::string& message);

  int fd_ = -1;
  int lastId_ = 0;
  std::string pending_;  // bytes read past the last whole message
  std::string events_;   // the events read while the last call waited, each name ended by NUL
};

// The bytes of base64 text; stops at the first character outside the alphabet.
std::string DecodeBase64(const std::string& text);

}  // namespace testsupport
