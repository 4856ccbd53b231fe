/*
 * Reads, adds, deletes and lists entries of a zip file through short-lived libzip handles.
 * Extraction first tries ReadZipEntryDirectly and opens libzip only when that declines. Adding
 * hands libzip a callback source over the caller's bytes, which libzip reads while the archive is
 * being closed. Changes reach the file only through ZipHandle::Commit; each earlier return
 * discards them. Extracting, adding and deleting run their work in a lambda, so that
 * OnAfterCallback is still reached after an early return.
 */
#include "platform/zip/ZipMaster.h"

#include <fnmatch.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/zip/ZipEntryRead.h"

namespace {

// An open archive that is discarded unless Commit succeeds.
class ZipHandle {
public:
  // On failure libzip gives only a code and no archive to ask, so a temporary error object turns
  // the code into text. The message has to be taken before zip_error_fini, which may free that
  // text.
  ZipHandle(const AnsiString& path, int flags) {
    int code = 0;
    archive_ = zip_open(path.c_str(), flags, &code);
    if (!archive_) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      message_ = AnsiString(zip_error_strerror(&error));
      zip_error_fini(&error);
      code_ = code;
    }
  }
  ~ZipHandle() {
    if (archive_) zip_discard(archive_);
  }
  ZipHandle(const ZipHandle&) = delete;
  ZipHandle& operator=(const ZipHandle&) = delete;

  zip_t* get() const { return archive_; }
  explicit operator bool() const { return archive_ != nullptr; }

  // Writes the changes to the file.
  bool Commit() {
    // zip_close frees the archive only when it succeeds, so the pointer is cleared to keep the
    // destructor from discarding it again. On failure the archive stays open, which lets Fail read
    // its error and leaves the discarding to the destructor.
    if (zip_close(archive_) == 0) {
      archive_ = nullptr;
      return true;
    }
    Fail();
    return false;
  }
  // Takes libzip's error of the open archive.
  void Fail() {
    // Needs an open archive: after a failed open or a successful Commit there is none to ask.
    zip_error_t* error = zip_get_error(archive_);
    code_ = zip_error_code_zip(error);
    message_ = AnsiString(zip_error_strerror(error));
  }
  // Never 0, because AddBufferToFile returns this value and 0 means success there.
  int code() const { return code_ ? code_ : ZIP_ER_INTERNAL; }
  const AnsiString& message() const { return message_; }

private:
  zip_t* archive_ = nullptr;
  int code_ = 0;
  AnsiString message_;
};

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The caller's bytes as a libzip source whose time is the entry's DOS time.
// libzip derives the check byte of a traditionally encrypted entry from the
// source's time, so the entry's time must come from the source, not be set on
// the entry afterwards: a changed time would make the entry unreadable.
struct BufferSource {
  // Borrowed, not copied: the bytes must stay valid until Commit returns, since libzip reads them
  // only then.
  const uint8_t* data = nullptr;
  zip_uint64_t size = 0;
  zip_uint64_t offset = 0;
  time_t mtime = 0;
  zip_error_t error;
};

// Libzip calls this for each step of reading the source; state is the BufferSource given to
// zip_source_function. A negative result reports failure, and libzip then asks for the details
// with ZIP_SOURCE_ERROR.
zip_int64_t BufferSourceCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<BufferSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Limits the read to what is left; with 10 bytes and a length of 4 the calls give 4, 4, 2
      // and then 0, which libzip takes as the end.
      const zip_uint64_t n = std::min(length, source->size - source->offset);
      if (n) std::memcpy(data, source->data + source->offset, n);
      source->offset += n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->mtime = source->mtime;
      st->size = source->size;
      st->comp_size = source->size;
      st->comp_method = ZIP_CM_STORE;
      st->encryption_method = ZIP_EM_NONE;
      // Libzip looks only at fields flagged here, so a field filled above without its flag would
      // be ignored.
      st->valid = ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                  ZIP_STAT_ENCRYPTION_METHOD;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      // Comes when libzip drops its last reference to the source. From a successful
      // zip_source_function on, this is the only place that deletes the state.
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // The -1 ends the variadic list; without it the loop that collects the commands would read
      // past the arguments.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The local time of a DOS date and time; 0 stands for the earliest DOS time.
time_t DosToTimeT(uint32_t dosDateTime) {
  // DosDateTime also returns 0 for a year it cannot hold, so such dates end up here as 1 January
  // 1980.
  if (dosDateTime == 0) dosDateTime = DosDateTime(1980, 1, 1, 0, 0, 0);
  const uint32_t date = dosDateTime >> 16;
  const uint32_t time = dosDateTime & 0xFFFF;
  std::tm tm{};
  // DOS years count from 1980 and tm_year from 1900, hence 80; tm_mon starts at 0, hence the -1
  // below. The date 0x5A21 holds 45, 1 and 1: tm_year 125, tm_mon 0, day 1, which is 1 January
  // 2025.
  tm.tm_year = int(date >> 9) + 80;
  tm.tm_mon = int((date >> 5) & 15) - 1;
  tm.tm_mday = int(date & 31);
  tm.tm_hour = int(time >> 11);
  tm.tm_min = int((time >> 5) & 63);
  tm.tm_sec = int(time & 31) * 2;
  // Lets mktime work out whether daylight saving time applies; 0 would shift summer times by an
  // hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace

AnsiString ZipEntryName(std::string_view name) {
  std::string stored(name);
  for (char& c : stored)
    if (c == '\\') c = '/';
  return AnsiString(std::move(stored));
}

bool IsSafeZipEntryName(std::string_view name) {
  if (name.empty()) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  // Refuses a colon in second place whatever precedes it, which covers drive names such as "C:x".
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  // Compares whole segments, so "a..b" passes while "a/.." is refused: the segments are "a" from 0
  // and ".." from 2. The last segment sets end to the size, and start then passes it and ends the
  // loop.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980 || year > 2099) return 0;
  // Seven bits of year, four of month, five of day. Only the year is checked, so the other values
  // must already be in their calendar ranges or they would spill into neighbouring bits.
  const uint32_t date = uint32_t((year - 1980) << 9 | month << 5 | day);
  // Five bits are left for the seconds, so they are stored halved and odd ones round down:
  // 13:45:31 gives 26624 + 1440 + 15 = 28079, which reads back as 13:45:30.
  const uint32_t time = uint32_t(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

int TZipMaster::ExtractFileToStream(const AnsiString& entryName) {
  zipStream_.Clear();
  ErrMessage = AnsiString();
  int extracted = 0;
  [&] {
    const AnsiString name = ZipEntryName(entryName.view());
    if (!IsSafeZipEntryName(name.view())) {
      ErrMessage = "Refused entry name: " + entryName;
      return;
    }
    const char* password = Password.IsEmpty() ? nullptr : Password.c_str();
    // A small archive of plain entries needs no libzip; anything else, and
    // every failure with its message, goes to libzip.
    std::string direct;
    // The size limit is tested before the cast to int32_t below. A longer entry goes on to libzip,
    // whose loop reports it as too large.
    if (ReadZipEntryDirectly(ZipFileName.c_str(), name.view(), password, direct) &&
        direct.size() <= size_t(TMemoryStream::MaxSize)) {
      if (!direct.empty()) zipStream_.Write(direct.data(), int32_t(direct.size()));
      // Writing leaves the position at the end; the caller is to read from the first byte.
      zipStream_.SetPosition(0);
      extracted = 1;
      return;
    }
    ZipHandle archive(ZipFileName, ZIP_RDONLY);
    if (!archive) {
      ErrMessage = archive.message();
      return;
    }
    const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), 0);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0) {
      ErrMessage = "Entry not found: " + name;
      return;
    }
    // Declared after archive, so it is destroyed first and the entry is closed before its archive
    // is discarded.
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index_encrypted(archive.get(), zip_uint64_t(index), 0, password));
    if (!file) {
      archive.Fail();
      ErrMessage = archive.message();
      return;
    }
    // The stored size may lie; the bytes are read until libzip reports the end
    // (it checks the CRC there, which is what catches most wrong passwords).
    char block[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), block, sizeof block);
      if (n < 0) {
        ErrMessage = AnsiString(zip_error_strerror(zip_file_get_error(file.get())));
        zipStream_.Clear();
        return;
      }
      if (n == 0) break;
      // Tested before the write, so the stream never grows past its limit however much the entry
      // inflates to.
      if (zipStream_.Size() + n > TMemoryStream::MaxSize) {
        ErrMessage = "Entry too large: " + name;
        zipStream_.Clear();
        return;
      }
      zipStream_.Write(block, int32_t(n));
    }
    zipStream_.SetPosition(0);
    extracted = 1;
  }();
  if (OnAfterCallback) OnAfterCallback();
  return extracted;
}

int TZipMaster::AddStreamToFile(const AnsiString& entryName, uint32_t dosDateTime, uint32_t attributes) {
  return AddBufferToFile(entryName, zipStream_.Memory(), size_t(zipStream_.Size()), dosDateTime, attributes);
}

int TZipMaster::AddBufferToFile(const AnsiString& entryName, const void* data, size_t size, uint32_t dosDateTime,
                                uint32_t attributes) {
  ErrMessage = AnsiString();
  // The lambda's result is the libzip code, with 0 for success; the handle inside it is already
  // closed when OnAfterCallback runs.
  const int result = [&]() -> int {
    const AnsiString name = ZipEntryName(entryName.view());
    if (!IsSafeZipEntryName(name.view())) {
      ErrMessage = "Refused entry name: " + entryName;
      return ZIP_ER_INVAL;
    }
    ZipHandle archive(ZipFileName, ZIP_CREATE);
    if (!archive) {
      ErrMessage = archive.message();
      return archive.code();
    }
    // Allocated on the heap because libzip keeps the pointer and releases it through
    // ZIP_SOURCE_FREE.
    auto* state = new BufferSource;
    state->data = static_cast<const uint8_t*>(data);
    state->size = size;
    state->mtime = DosToTimeT(dosDateTime);
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive.get(), BufferSourceCall, state);
    if (!source) {
      // No source exists, so ZIP_SOURCE_FREE will never come and the state is released by hand.
      zip_error_fini(&state->error);
      delete state;
      archive.Fail();
      ErrMessage = archive.message();
      return archive.code();
    }
    // On success the archive takes over the source. On failure it still belongs to this method,
    // and zip_source_free deletes the state through the callback, so deleting it here as well
    // would free it twice.
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      archive.Fail();
      ErrMessage = archive.message();
      return archive.code();
    }
    const auto entry = zip_uint64_t(index);
    const bool encrypt = (AddOptions & AddEncrypt) && !Password.IsEmpty();
    // Order matters: the attributes and the encryption are recorded on the entry first, and Commit
    // then writes it with both. The first failure skips the rest, so a failed encryption setting
    // never leads to an unencrypted entry being written.
    if (zip_file_set_external_attributes(archive.get(), entry, 0, ZIP_OPSYS_DOS, attributes) != 0 ||
        (encrypt && zip_file_set_encryption(archive.get(), entry, ZIP_EM_TRAD_PKWARE, Password.c_str()) != 0) ||
        !archive.Commit()) {
      if (archive) archive.Fail();
      ErrMessage = archive.message();
      return archive.code();
    }
    return 0;
  }();
  if (OnAfterCallback) OnAfterCallback();
  return result;
}

int TZipMaster::Delete() {
  ErrMessage = AnsiString();
  int deleted = 0;
  [&] {
    ZipHandle archive(ZipFileName, 0);
    if (!archive) {
      ErrMessage = archive.message();
      return;
    }
    std::vector<AnsiString> specs;
    // Masks get the same "/" as stored names; this also leaves no "\" that fnmatch would take as
    // an escape.
    for (const AnsiString& spec : FSpecArgs) specs.push_back(ZipEntryName(spec.view()));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // zip_delete only marks an entry until the archive is closed, so the later indexes do not
    // shift during the loop.
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(archive.get(), zip_uint64_t(i), 0);
      if (!name) continue;
      for (const AnsiString& spec : specs) {
        if (fnmatch(spec.c_str(), name, 0) == 0) {
          if (zip_delete(archive.get(), zip_uint64_t(i)) == 0) ++deleted;
          // An entry matched by two masks is deleted and counted once.
          break;
        }
      }
    }
    // When nothing matched there is nothing to write and the handle is simply discarded. After a
    // failed Commit the deletions did not reach the file, so the count goes back to 0.
    if (deleted && !archive.Commit()) {
      ErrMessage = archive.message();
      deleted = 0;
    }
  }();
  if (OnAfterCallback) OnAfterCallback();
  return deleted;
}

std::vector<AnsiString> TZipMaster::EntryNames() {
  std::vector<AnsiString> names;
  ZipHandle archive(ZipFileName, ZIP_RDONLY);
  if (!archive) return names;
  // A failure gives -1, so the loop does not run and the list stays empty. This method leaves
  // ErrMessage as it was and does not call OnAfterCallback.
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(archive.get(), zip_uint64_t(i), 0)) names.emplace_back(name);
  return names;
}
