/*
 * Builds time-stamped file names and answers whether a transfer should stop, from a flag shared
 * through one file-wide pointer.
 */
#include "app/transfer/vTransferShared.h"

#include <cstdio>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StopSignals.h"

namespace {
// Borrowed, not owned: the flag must outlive every later stop check; null leaves only the signal
// check.
const std::atomic<uint8_t>* stopFlag = nullptr;
}

AnsiString AddTimeStampPrefix(const AnsiString& path) {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  const TDateTime now = Now();
  DecodeDate(now, year, month, day);
  DecodeTime(now, hour, minute, second, msec);
  char prefix[40];
  snprintf(prefix, sizeof prefix, "%02d-%02d-%04d_%02d-%02d_", int(day), int(month), int(year),
           int(hour), int(minute));
  const std::string& text = path.str();
  const size_t cut = text.find_last_of("/\\");
  // Without a separator the name starts at 0; "logs/a.gz" cuts at 4, so the prefix goes in at 5:
  // "logs/05-03-2024_14-07_a.gz".
  const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  return AnsiString(text.substr(0, nameStart) + prefix + text.substr(nameStart));
}

void SetTransferStopFlag(const std::atomic<uint8_t>* flag) { stopFlag = flag; }

// A stop signal counts even when the byte was cleared since.
bool TransferStopRequested() { return (stopFlag && stopFlag->load() != 0) || StopSignalCaught() != 0; }
