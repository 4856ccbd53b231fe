// TZipMaster: the zip component the archive wrapper drives, on libzip.
//
// Every operation opens the archive file, does its one job and closes it
// again, so the file on disk is always complete and the bytes of an added
// entry are needed only for the length of the call. Entry bytes travel
// through ZipStream, an in-memory stream; nothing is extracted to disk.
//
// Entries are encrypted with the traditional PKWARE scheme when AddEncrypt is
// in AddOptions and Password is not empty; reading decrypts with Password.
// Entry names use "/" ("\" is read as "/"); a name that is absolute or holds a
// ".." segment is refused, so no name can leave the folder it is stored in.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/MemoryStream.h"

// AddOptions bits.
constexpr uint32_t AddDirNames = 1u << 0;
constexpr uint32_t AddSeparateDirs = 1u << 1;
constexpr uint32_t AddForceDest = 1u << 2;
constexpr uint32_t AddEncrypt = 1u << 3;

// The DOS attribute of a plain archived file.
constexpr uint32_t kZipArchiveAttribute = 0x20;

class TZipMaster {
public:
  AnsiString ZipFileName;
  AnsiString Password;
  bool Unattended = false;  // no dialogs are ever shown; kept for callers that set it
  uint32_t AddOptions = 0;
  // The entry names (or masks with "*" and "?") that Delete removes.
  std::vector<AnsiString> FSpecArgs;
  // Called after every archive operation when set.
  std::function<void()> OnAfterCallback;
  // The last failure, empty after a successful operation.
  AnsiString ErrMessage;

  TZipMaster() = default;
  TZipMaster(const TZipMaster&) = delete;
  TZipMaster& operator=(const TZipMaster&) = delete;

  // libzip is opened on the first call that needs it; these exist for the
  // set-up sequence and succeed.
  int Load_Zip_Dll() { return 1; }
  int Load_Unz_Dll() { return 1; }
  void Unload_Zip_Dll() {}
  void Unload_Unz_Dll() {}

  TMemoryStream& ZipStream() { return zipStream_; }

  // Empties ZipStream, then fills it with the bytes of the entry. Returns the
  // number of entries extracted: 1, or 0 when the archive or the entry is
  // missing, the name is refused, or the password is wrong (the stream then
  // stays empty).
  int ExtractFileToStream(const AnsiString& entryName);

  // Adds (or replaces) the entry with the bytes of ZipStream, the DOS date
  // and time (date in the high 16 bits) and the DOS attributes. The archive
  // is created when missing. 0 on success, else a libzip error code
  // (ErrMessage says what failed).
  int AddStreamToFile(const AnsiString& entryName, uint32_t dosDateTime, uint32_t attributes);
  // The same with bytes the caller owns; nothing is copied.
  int AddBufferToFile(const AnsiString& entryName, const void* data, size_t size, uint32_t dosDateTime,
                      uint32_t attributes);

  // Removes every entry that one of FSpecArgs names; the count removed.
  int Delete();

  // The names of the archive's entries in archive order; empty when it cannot
  // be read.
  std::vector<AnsiString> EntryNames();

private:
  TMemoryStream zipStream_;
};

// The name as stored: "\" becomes "/".
AnsiString ZipEntryName(std::string_view name);
// False for an empty name, an absolute one ("/...", "X:..."), or one with a
// ".." segment: such a name could leave the folder it is stored in.
bool IsSafeZipEntryName(std::string_view name);
// The DOS packed date (high 16 bits) and time of a local date and time; 0
// outside the years 1980 to 2099.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);
