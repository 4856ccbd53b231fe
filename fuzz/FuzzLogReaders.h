// Fuzz entry over the log readers: any bytes as a file on disk, named as a
// plain log or as a gzip log, recognised, opened, read in pieces, sought and
// read again, then read line by line by a line format through the reader.
// Shared by the libFuzzer target and the replay test of the kept inputs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vRunMessages.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogFormats.h"

namespace fuzz_logs {

// Counts the run messages instead of printing them.
class CountingSink : public vRunMessageSink {
public:
  void AddRunMessage(const AnsiString&) override { ++lines; }
  size_t lines = 0;
};

// The input written to a file of this process's own, removed afterwards.
class ScratchFile {
public:
  ScratchFile(std::string_view bytes, const char* extension) {
    path_ = (std::filesystem::temp_directory_path() /
             ("orvanta-fuzz-" + std::to_string(getpid()) + "-sample" + extension))
                .string();
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  const char* name() const { return path_.c_str(); }

private:
  std::string path_;
};

// Enough of a decompressed content to find faults without reading a
// compression bomb to its end.
constexpr size_t kMaxContent = size_t(8) << 20;

// Everything the reader delivers from where it stands, in pieces whose sizes
// come from the input.
inline std::string ReadAll(vCommonTxtSource& reader, std::string_view sizes) {
  static const int kPieces[] = {1, 3, 64, 511, 4096, 65536, 1 << 20};
  std::string out;
  std::vector<char> buffer(1 << 20);
  for (size_t i = 0; out.size() < kMaxContent; ++i) {
    const int n = sizes.empty() ? 4096 : kPieces[uint8_t(sizes[i % sizes.size()]) % 7];
    const int got = reader.Read(buffer.data(), n);
    FUZZ_CHECK(got >= 0 && got <= n);
    if (got == 0) break;
    out.append(buffer.data(), size_t(got));
  }
  return out;
}

// Mode bits: 0 a gzip reader (else the plain one), 1 the extension in
// capitals, 2 the W3C format reads the lines (else Apache), 3 the line
// format sniffs and times the file too.
inline int TestReaderInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  const std::string_view bytes = in.text;
  const bool gz = in.Bit(0);
  CountingSink sink;
  vRunMessageSink* const previous = SetRunMessageSink(&sink);

  {
    const ScratchFile file(bytes, gz ? (in.Bit(1) ? ".GZ" : ".gz") : (in.Bit(1) ? ".LOG" : ".log"));
    std::unique_ptr<vCommonTxtSource> reader;
    if (gz)
      reader = std::make_unique<vGzReader>();
    else
      reader = std::make_unique<vTextReader>();

    const bool valid = reader->IsValidFile(file.name());
    if (!gz) {
      const int n = int(std::min(bytes.size(), size_t(kLogSampleBytes)));
      FUZZ_CHECK(valid == (bytes.size() >= 2 && IsLogSample(bytes.data(), n)));
    }
    FUZZ_CHECK(sink.lines == 0);

    FUZZ_CHECK(reader->Open(file.name()));
    const int64_t size = reader->GetSize();
    if (gz)
      FUZZ_CHECK(size == kUnknownLogSize);
    else
      FUZZ_CHECK(size == int64_t(bytes.size()));

    const std::string content = ReadAll(*reader, bytes.substr(0, 16));
    if (!gz) FUZZ_CHECK(content == bytes);
    FUZZ_CHECK(reader->Read(nullptr, 16) == 0);

    // Again from the start, then from the middle: the same bytes.
    reader->Seek(0);
    const std::string again = ReadAll(*reader, std::string_view());
    if (content.size() < kMaxContent && again.size() < kMaxContent) FUZZ_CHECK(again == content);
    const size_t middle = content.size() / 2;
    reader->Seek(int64_t(middle));
    const std::string tail = ReadAll(*reader, std::string_view());
    if (content.size() < kMaxContent) FUZZ_CHECK(tail == std::string_view(content).substr(middle));

    std::unique_ptr<vFieldProvider> format;
    if (in.Bit(2))
      format = std::make_unique<vWAnalyzer>();
    else
      format = std::make_unique<vApAnalyzer>();
    if (in.Bit(3)) {
      (void)format->ReadFileTimeSpan(reader.get(), nullptr, nullptr);
      double first = 0, last = 0;
      (void)format->ReadFileTimeSpan(reader.get(), &first, &last);
    }
    if (content.size() < kMaxContent) {
      CheckingCatcher catcher(format.get());
      FUZZ_CHECK(format->ReadLogLines(reader.get(), &catcher));
    }

    FUZZ_CHECK(reader->Open(nullptr));
    char probe[8];
    FUZZ_CHECK(reader->Read(probe, 8) == 0);
    // At most one message per opened file, however often it was re-read.
    FUZZ_CHECK(sink.lines <= 1);
    FUZZ_CHECK(gz || sink.lines == 0);
  }
  SetRunMessageSink(previous);
  return 0;
}

}  // namespace fuzz_logs
