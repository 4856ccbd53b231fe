// What the FTP and HTTP transfers share: the time-stamp prefix of downloaded
// files and the analysis module's stop flag.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/rtl/AnsiString.h"

// The path with "DD-MM-YYYY_HH-MM_" (the local time now, read once) put in
// front of its file name part; the folder part (up to the last "/" or "\")
// stays as it is.
AnsiString AddTimeStampPrefix(const AnsiString& path);

// The stop flag the transfers look at: the application points it at the
// analysis module's stopRequested; without one only a stop signal (see
// StopSignals.h) stops them.
void SetTransferStopFlag(const std::atomic<uint8_t>* flag);
bool TransferStopRequested();
