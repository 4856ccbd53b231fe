// Fuzz entry over the line formats: any bytes as the content of a log file,
// read line by line into records, sniffed, and timed at its first and last
// lines; every line also goes to the parser directly. Shared by the libFuzzer
// targets and the replay test of the kept inputs.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vCommonTxtSource.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vRecordCatcher.h"
#include "app/analysis/vWAnalyzer.h"
#include "app/statistics/vOptStr.h"
#include "fuzz/FuzzCheck.h"

namespace fuzz_logs {

// Serves bytes from memory the way a reader serves a file; with unknownSize
// it hides the size as the gzip reader does, which takes the other tail path.
class MemoryLogSource : public vCommonTxtSource {
public:
  MemoryLogSource(std::string_view bytes, bool unknownSize) : bytes_(bytes), unknownSize_(unknownSize) {}

  bool Open(const char*) override {
    pos_ = 0;
    return true;
  }
  int64_t GetSize() override { return unknownSize_ ? kUnknownLogSize : int64_t(bytes_.size()); }
  int Read(void* buffer, int n) override {
    FUZZ_CHECK(buffer != nullptr);
    FUZZ_CHECK(n >= 0);
    const size_t count = std::min(size_t(n), bytes_.size() - pos_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + pos_, count);
    pos_ += count;
    return int(count);
  }
  void Seek(int64_t position) override {
    FUZZ_CHECK(position >= 0);
    pos_ = std::min(size_t(position), bytes_.size());
  }

private:
  std::string_view bytes_;
  bool unknownSize_;
  size_t pos_ = 0;
};

// A W3C user agent written with plus signs is stored with blanks but keeps
// the hash of the text as written.
inline bool HashOfWrittenAgent(const vOptStr& field) {
  std::string written(field.View());
  for (char& c : written)
    if (c == ' ') c = '+';
  return field.hash == int16_t(StatTextHash(written));
}

inline void CheckText(const vOptStr& field, bool hashed, bool plusAsBlank = false) {
  FUZZ_CHECK(field.length >= 0 && field.length <= kMaxFieldText);
  if (field.length > 0) {
    FUZZ_CHECK(field.chars.data != nullptr);
    FUZZ_CHECK(field.chars.data[field.length] == 0);
    FUZZ_CHECK(std::memchr(field.chars.data, 0, size_t(field.length)) == nullptr);
  }
  if (hashed && field.hash != int16_t(StatTextHash(field.View())) && !(plusAsBlank && HashOfWrittenAgent(field))) {
    std::fprintf(stderr, "text \"%.*s\" hash %d, expected %d\n", int(field.length), field.chars.data, int(field.hash),
                 int(StatTextHash(field.View())));
    FUZZ_CHECK(!"the hash of a field is that of its text");
  }
}

inline void CheckLowerCopy(const vOptStr& lower, const vOptStr& field) {
  CheckText(lower, false);
  FUZZ_CHECK(lower.length == field.length);
}

// What any record must look like, whatever line it came from. The lowered
// copies are made on demand, so asking for them is part of the check.
inline void CheckRecord(vFieldProvider& r) {
  FUZZ_CHECK(r.line.data != nullptr);
  FUZZ_CHECK(r.line.count >= kLineBufferBytes);
  FUZZ_CHECK(std::memchr(r.line.data, 0, size_t(kMaxLineChars) + 1) != nullptr);
  FUZZ_CHECK(r.LineLength() >= 0 && r.LineLength() <= kMaxLineChars);
  FUZZ_CHECK(std::isfinite(r.recordTime));
  FUZZ_CHECK(r.method == kMethodGet || r.method == kMethodHead || r.method == kMethodPost ||
             r.method == kMethodOther);
  CheckText(r.uri, true);
  CheckText(r.userName, true);
  CheckText(r.host, true);
  CheckText(r.protocol, true);
  CheckText(r.referrer, true);
  CheckText(r.userAgent, true, true);
  CheckText(r.Rare().cookie, true);
  CheckText(r.statusText, false);
  CheckText(r.scratch, false);
  r.UriLowerView();
  r.ReferrerLowerView();
  CheckLowerCopy(r.Rare().uriLower, r.uri);
  CheckLowerCopy(r.Rare().referrerLower, r.referrer);
  for (int32_t i = 0; i < r.layout.count; ++i) {
    const vFields code = r.layout.data[i];
    FUZZ_CHECK(code <= kFieldReferrer || code == kFieldApacheTime);
  }
}

class CheckingCatcher : public vRecordCatcher {
public:
  explicit CheckingCatcher(const vFieldProvider* format) : format_(format) {}
  void CatchRecord(vFieldProvider* record) override {
    FUZZ_CHECK(record == format_);
    CheckRecord(*record);
    ++records;
    if (stopAfterFirst) stop = 1;
  }
  size_t records = 0;
  bool stopAfterFirst = false;
  std::atomic<uint8_t> stop{0};

private:
  const vFieldProvider* format_;
};

// A line format that notes every line handed to its parser.
template <class Format>
class LineProbe : public Format {
public:
  bool ParseLine(const char* line) override {
    if (recording) seen.emplace_back(line);
    return Format::ParseLine(line);
  }
  bool recording = false;
  std::vector<std::string> seen;
};

// The lines a reading must deliver: cut at zero bytes, CR and LF, the empty
// ones left out, each cut to kMaxLineChars; a last line without an end counts.
inline std::vector<std::string> ExpectedLines(std::string_view content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find_first_of(std::string_view("\r\n\0", 3), start);
    if (end == std::string_view::npos) end = content.size();
    if (end > start) lines.emplace_back(content.substr(start, std::min(end - start, size_t(kMaxLineChars))));
    start = end + 1;
  }
  return lines;
}

// Mode bits: 0 the size is hidden (the gzip tail path), 1 every line also
// straight to the parser, 2 a W3C format starts from an empty layout instead
// of the default one, 3 the sniff and times run after the lines instead of
// before (a W3C layout set by the lines then applies), 4 the stop flag is set
// by the first record.
template <class Format>
int TestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  const std::string_view content = in.text;

  LineProbe<Format> format;
  if constexpr (std::is_same_v<Format, vWAnalyzer>)
    if (in.Bit(2)) format.layout.Delete(0, format.layout.count);
  MemoryLogSource source(content, in.Bit(0));
  source.Open("memory");

  auto times = [&] {
    (void)format.ReadFileTimeSpan(&source, nullptr, nullptr);
    double first = 0, last = 0;
    if (format.ReadFileTimeSpan(&source, &first, &last)) {
      FUZZ_CHECK(std::isfinite(first) && first != 0);
      FUZZ_CHECK(std::isfinite(last));
    }
  };
  if (!in.Bit(3)) times();

  CheckingCatcher catcher(&format);
  catcher.stopAfterFirst = in.Bit(4);
  format.stopFlag = &catcher.stop;
  format.recording = true;
  FUZZ_CHECK(format.ReadLogLines(&source, &catcher));
  format.recording = false;
  const std::vector<std::string> expected = ExpectedLines(content);
  FUZZ_CHECK(catcher.records <= format.seen.size());
  if (catcher.stopAfterFirst) {
    // Nothing after the line of the first record.
    FUZZ_CHECK(catcher.records <= 1);
    FUZZ_CHECK(format.seen.size() <= expected.size());
    FUZZ_CHECK(std::equal(format.seen.begin(), format.seen.end(), expected.begin()));
  } else {
    FUZZ_CHECK(format.seen == expected);
  }
  catcher.stop = 0;
  FUZZ_CHECK(format.ReadLogLines(&source, nullptr));

  if (in.Bit(3)) times();

  // The samples and line times see the content as one zero-terminated text.
  const std::string text(content);
  const int n = int(std::min(text.size() + 1, size_t(INT32_MAX)));
  (void)format.IsOwnFormat(text.c_str(), n);
  (void)IsLogSample(text.c_str(), n);
  FUZZ_CHECK(std::isfinite(format.GetLineTime(text.c_str())));

  if (in.Bit(1)) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find_first_of(std::string_view("\r\n\0", 3), start);
      if (end == std::string::npos) end = text.size();
      std::string one = text.substr(start, std::min(end - start, size_t(kMaxLineChars)));
      FUZZ_CHECK(std::isfinite(format.GetLineTime(text.c_str() + start)));
      if (!one.empty() && format.ParseLine(one.c_str())) CheckRecord(format);
      start = end + 1;
    }
  }
  return 0;
}

}  // namespace fuzz_logs
