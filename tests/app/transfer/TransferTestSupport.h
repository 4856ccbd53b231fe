// Shared helpers of the source and target tests: a shell link that keeps the
// lines and progress calls it gets, and parsing a text into its objects.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QolnLib/services/StructTXTReader.h"
#include "app/common/vShellLink.h"

class CaughtShellLink : public vShellLink {
public:
  CaughtShellLink() { previous_ = SetShellLink(this); }
  ~CaughtShellLink() override { SetShellLink(previous_); }
  CaughtShellLink(const CaughtShellLink&) = delete;
  CaughtShellLink& operator=(const CaughtShellLink&) = delete;

  void SetProgress(const AnsiString& text, int percent) override { progress.emplace_back(text.str(), percent); }
  void AddLogMessage(const AnsiString& line) override { lines.push_back(line.str()); }

  bool Has(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  bool HasPart(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> lines;
  std::vector<std::pair<std::string, int>> progress;

private:
  vShellLink* previous_ = nullptr;
};

// What a hostile server (or anyone on the path of a plain connection) may put
// in a reply: markup, a terminal's title and colour commands (ESC, BEL) and
// a CR inside the line; and how a message line shows it.
inline const std::string kHostileReply = "<script>alert(1)</script> \x1b]0;PWNED\x07 \x1b[31mRED\x1b[0m\rend";
inline const std::string kHostileReplyShown = "<script>alert(1)</script> ?]0;PWNED? ?[31mRED?[0m?end";

// The first line that holds a control character; empty when none does.
inline std::string LineWithControl(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    for (const char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return line;
  return std::string();
}

inline std::unique_ptr<StructTXTReader> ParseObjects(const AnsiString& text) {
  auto reader = std::make_unique<StructTXTReader>();
  reader->ParseText(text, true, false, true);
  return reader;
}
