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

inline std::unique_ptr<StructTXTReader> ParseObjects(const AnsiString& text) {
  auto reader = std::make_unique<StructTXTReader>();
  reader->ParseText(text, true, false, true);
  return reader;
}
