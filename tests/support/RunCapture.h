// Pieces for tests that run whole analyses: a lister over a fixed list of
// names, and a shell link that records every progress step and message line
// (and may act on one, as the Stop button would).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/common/vShellLink.h"
#include "app/transfer/vSourceFilesLister.h"

namespace testsupport {

class ListLister : public vSourceFilesLister {
public:
  std::vector<std::string> names;
  int listCalls = 0;

  ListLister() = default;
  explicit ListLister(std::vector<std::string> n) : names(std::move(n)) {}
  virtual ~ListLister() = default;
  bool ListFiles() override {
    ++listCalls;
    return true;
  }
  int GetFileCount() override { return int(names.size()); }
  AnsiString GetFileName(int index) override { return AnsiString(names.at(size_t(index))); }
};

struct ProgressStep {
  std::string text;
  int percent;
  bool operator==(const ProgressStep&) const = default;
};

// Installed while it lives; the link before it comes back afterwards.
class CaptureLink : public vShellLink {
public:
  std::vector<ProgressStep> progress;  // shown steps only (percent >= 0)
  std::vector<std::string> messages;
  int pumps = 0;  // SetProgress calls that only let messages run
  // Called for every SetProgress, shown or not.
  std::function<void(const std::string&, int)> onProgress;

  CaptureLink() { previous_ = SetShellLink(this); }
  ~CaptureLink() override { SetShellLink(previous_); }
  CaptureLink(const CaptureLink&) = delete;
  CaptureLink& operator=(const CaptureLink&) = delete;

  void SetProgress(const AnsiString& text, int percent) override {
    if (percent >= 0)
      progress.push_back({text.c_str(), percent});
    else
      ++pumps;
    if (onProgress) onProgress(text.c_str(), percent);
  }
  void AddLogMessage(const AnsiString& line) override { messages.emplace_back(line.c_str()); }

  bool HasMessage(const std::string& m) const {
    for (const auto& s : messages)
      if (s == m) return true;
    return false;
  }
  // Messages that begin with the prefix, in order.
  std::vector<std::string> MessagesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& s : messages)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

private:
  vShellLink* previous_ = nullptr;
};

}  // namespace testsupport
