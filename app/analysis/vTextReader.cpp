/*
 * Reads plain logs through one dFile at a time: Open swaps the file and records its size, and Read
 * and Seek then work on that file. A read error becomes one message per file name until NewRun
 * clears the names told. IsValidFile samples a file through a handle of its own, so the log being
 * read keeps its position.
 */
#include "app/analysis/vTextReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/analysis/vRunMessages.h"
#include "platform/rtl/FileSystem.h"

namespace {

// Logs are only ever read: a missing file must not be created, and only a
// regular file is a log (a pipe would keep the run waiting for a writer).
FILE* OpenForReading(const char* name) {
  if (!name || !*name) return nullptr;
  const int fd = OpenRegularFile(AnsiString(name));
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "rb");
  // When fdopen fails the descriptor still belongs to this function and would leak without the
  // close.
  if (!stream) close(fd);
  return stream;
}

}  // namespace

vTextReader::~vTextReader() { file.Close(); }

bool vTextReader::IsValidFile(const char* name) {
  dFile probe;
  probe.stream = OpenForReading(name);
  if (!probe.stream) return false;
  const int64_t size = probe.GetSize();
  if (size < 2) return false;
  const int n = size < kLogSampleBytes ? int(size) : kLogSampleBytes;
  std::string sample(size_t(n), '\0');
  const int got = probe.Read2(sample.data(), n);
  if (got <= 0) return false;
  sample.resize(size_t(got));
  if (IsLogSample(sample.data(), got)) return true;
  // A full sample means that the file may go on, so more can be read; the + 1 counts the string's
  // closing zero into the sample.
  return StretchLogSample(sample, got == kLogSampleBytes,
                          [&](char* more, int count) { return probe.Read2(more, count); }) &&
         IsLogSample(sample.c_str(), int(sample.size()) + 1);
}

bool vTextReader::Open(const char* name) {
  openSize_ = -1;
  if (!name) {
    file.Close();
    return true;
  }
  file.Close();
  file.stream = OpenForReading(name);
  if (!file.stream) return false;
  file.fileName = name;
  openSize_ = file.size = file.GetSize();
  return true;
}

int64_t vTextReader::GetSize() { return file.GetSize(); }

int vTextReader::Read(void* buffer, int n) {
  if (!buffer) return 0;
  // Cleared so that an older error is not reported; if it is still 0 after a failure, EIO is told
  // instead.
  errno = 0;
  const int got = file.Read2(buffer, n);
  if (got > 0) CountLogFileBytes(got);
  // A short count alone is just the end of the file; ferror tells the two apart.
  if (got < n && file.stream && std::ferror(file.stream)) {
    const int error = errno;
    std::clearerr(file.stream);
    if (errorsTold_.insert(file.fileName.str()).second)
      AddRunMessage("Read error in log file, read up to the error: " + file.fileName + " (" +
                    AnsiString(std::strerror(error ? error : EIO)) + ")");
  }
  return got;
}

void vTextReader::Seek(int64_t position) { file.Seek(position, SEEK_SET); }

void vTextReader::NewRun() { errorsTold_.clear(); }
