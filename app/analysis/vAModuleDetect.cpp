// The files of a run and the times their lines span. A compressed log must
// be decompressed whole to reach its last line; several such logs are read
// side by side, each on a thread of its own, while what each file says goes
// out in the lister's order. The one that starts last may instead wait for
// its reading, which then tells its last line (vAModule::ParseFiles).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/LogCopies.h"
#include "app/analysis/Processors.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vDetectedFile.h"
#include "app/analysis/vFieldProvider.h"
#include "app/transfer/vSourceFilesLister.h"
#include "platform/rtl/PlainText.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// Closes the reader whatever way the detection of one file ends.
struct ReaderCloser {
  vCommonTxtSource* reader;
  ~ReaderCloser() { reader->Open(nullptr); }
};

// A compressed log whose format finds a line's time without any state of
// its own (its lines parse apart from each other) has its span read by a
// reader of its own, beside the others.
bool SpanReadsAside(vCommonTxtSource* reader, vFieldProvider* format) {
  if (reader->GetSize() != kUnknownLogSize || !format->ParsesIntoOtherRecords()) return false;
  char tail[kTimeSpanHeadBytes];
  return reader->RememberedTail(tail, kTimeSpanHeadBytes) < 0;
}

// A compressed log that no run has read to its end, in a format that tells
// its span from its ends alone, may wait for its reading to find its span:
// its head is read now, and the time that starts it. False (nothing read)
// for any other.
bool SpanMayWaitFor(vCommonTxtSource* reader, vFieldProvider* format, vDetectedFile& file) {
  if (reader->GetSize() != kUnknownLogSize || !format->SpanWaitsForReading()) return false;
  char head[kTimeSpanHeadBytes + 1] = {};
  if (reader->RememberedTail(head, kTimeSpanHeadBytes) >= 0) return false;
  reader->Seek(0);
  const int count = std::max(0, reader->Read(head, kTimeSpanHeadBytes));
  head[count] = 0;
  const double first = format->HeadFirstTime(head, count);
  if (first == 0) return false;
  const double start = format->StartNotAhead(reader, first);
  file.first = start != 0 ? start : first;
  file.head.assign(head, size_t(count));
  file.spanLater = true;
  return true;
}

// Of the files whose span may wait, only the one that starts last does (the
// order of the others needs their ends); the others are read side by side.
// None does unless every file reads the same however often it is read
// again: a parsing made again reads them all once more.
void KeepOneSpanWaiting(std::vector<vDetectedFile>& detected) {
  vDetectedFile* latest = nullptr;
  bool again = true;
  for (vDetectedFile& file : detected) {
    if (file.format && !file.format->SpanWaitsForReading()) again = false;
    if (file.spanLater && (!latest || file.first > latest->first)) latest = &file;
  }
  if (!again) latest = nullptr;
  for (vDetectedFile& file : detected) {
    if (!file.spanLater || &file == latest) continue;
    file.spanLater = false;
    file.head.clear();
    file.first = 0;
    file.asideReader = file.reader->NewSibling();
  }
}

// The span of a file that was to wait, read now where the order of the
// files needs its end (it does not start after every other file), or where
// the range, a year at most, would not reach it from the earliest start.
void ReadWaitingSpanNow(std::vector<vDetectedFile>& detected) {
  for (vDetectedFile& file : detected) {
    if (!file.spanLater) continue;
    bool last = true;
    for (const vDetectedFile& other : detected) {
      if (&other == &file || !other.format) continue;
      if (other.first >= file.first || (other.first != 0 && file.first - other.first > kMaxAutoRangeDays)) last = false;
    }
    if (last) return;
    file.spanLater = false;
    file.head.clear();
    file.first = 0;
    vRunMessageQueue::Capture capture(*file.messages);
    std::unique_ptr<vCommonTxtSource> own = file.reader->NewSibling();
    vCommonTxtSource* reader = own ? own.get() : file.reader;
    ReaderCloser closer{reader};
    if (reader->Open(file.name.c_str())) file.format->ReadFileTimeSpan(reader, &file.first, &file.last);
  }
}

AnsiString NotARegularFile() { return Tr("not a regular file"); }

// A pipe, a device or a socket: there, and neither a file nor a folder.
bool IsSpecialFile(const AnsiString& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

AnsiString WhyNoLogIn(const AnsiString& name) {
  // Not blocking: a pipe among the logs must not stop the run.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return AnsiString(std::strerror(errno));
  int error = 0;
  bool empty = false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    char byte;
    const ssize_t got = ::read(fd, &byte, 1);
    if (got < 0) error = errno;
    empty = got == 0;
  } else {
    ::close(fd);
    return NotARegularFile();
  }
  ::close(fd);
  if (error != 0) return AnsiString(std::strerror(error));
  return empty ? Tr("the file is empty") : Tr("not a log format this program reads");
}

AnsiString ShownLogName(const AnsiString& name) { return AnsiString(PrintableName(name.view())); }

AnsiString SkippedLogLine(const AnsiString& name, const AnsiString& why) {
  return Tr("Log file skipped: ") + ShownLogName(name) + " (" + why + ")";
}

std::vector<vDetectedFile> vAModule::DetectFiles(vSourceFilesLister* lister, bool spanMayWait) {
  std::vector<vDetectedFile> detected;
  for (int i = 0; i < lister->GetFileCount() && !stopRequested; ++i) {
    const AnsiString name = lister->GetFileName(i);
    if (name.LowerCase().Pos("error_log") > 0) continue;
    vDetectedFile& file = detected.emplace_back();
    file.name = name;
    vRunMessageQueue::Capture capture(*file.messages);
    // A pipe, a device or a socket is no log, and opening one may wait for
    // ever: it is left out before any reader opens it.
    if (IsSpecialFile(name)) {
      AddRunMessage(SkippedLogLine(name, NotARegularFile()));
      continue;
    }
    // A file left out says why, or the report would miss its hits unsaid.
    vCommonTxtSource* reader = ChooseReader(name.c_str());
    if (!reader) {
      AddRunMessage(SkippedLogLine(name, WhyNoLogIn(name)));
      continue;
    }
    ReaderCloser closer{reader};
    if (!reader->Open(name.c_str())) {
      AddRunMessage(SkippedLogLine(name, WhyNoLogIn(name)));
      continue;
    }
    vFieldProvider* format = ChooseLineFormat(reader);
    if (!format) {
      AddRunMessage(SkippedLogLine(name, Tr("not a log format this program reads")));
      continue;
    }
    file.reader = reader;
    file.format = format;
    if (spanMayWait && SpanMayWaitFor(reader, format, file)) continue;
    if (SpanReadsAside(reader, format)) file.asideReader = reader->NewSibling();
    if (!file.asideReader) format->ReadFileTimeSpan(reader, &file.first, &file.last);
  }

  if (spanMayWait) KeepOneSpanWaiting(detected);
  std::vector<vDetectedFile*> aside;
  for (vDetectedFile& file : detected)
    if (file.asideReader) aside.push_back(&file);
  if (aside.empty()) {
    if (spanMayWait) ReadWaitingSpanNow(detected);
    return detected;
  }
  // The logs about to be read whole take in passing what telling copies of
  // one log apart will ask of them.
  std::vector<LogCopies::File> logs;
  for (vDetectedFile& file : detected)
    if (file.format) logs.push_back({file.reader, file.name, file.messages.get()});
  LogCopies::Foresee(logs);
  std::atomic<size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto work = [&] {
    try {
      for (size_t k; (k = next.fetch_add(1)) < aside.size();) {
        vDetectedFile& file = *aside[k];
        vRunMessageQueue::Capture capture(*file.messages);
        vCommonTxtSource* reader = file.asideReader.get();
        ReaderCloser closer{reader};
        if (reader->Open(file.name.c_str())) file.format->ReadFileTimeSpan(reader, &file.first, &file.last);
      }
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  const int wanted = runOptions.detectionThreads >= 0 ? runOptions.detectionThreads : UsableProcessors();
  const size_t threads = std::min(aside.size(), size_t(std::max(1, wanted)));
  std::vector<std::thread> helpers;
  try {
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads read the rest; this one always does.
  }
  work();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
  if (spanMayWait) ReadWaitingSpanNow(detected);
  return detected;
}
