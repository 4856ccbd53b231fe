/*
 * Copies bytes between files of any kind and wraps a C stdio stream as a disk file. CopyTo uses
 * only the virtual methods, so either side may be any xFile. In the disk file, Create empties the
 * file and passes on to ChSize, which closes the stream and opens it again through Assign; Assign
 * in turn calls Create when the file does not exist. The last kind of transfer is remembered
 * across calls, so that a change between reading and writing gets the positioning call stdio
 * demands.
 */
#include "QolnLib/services/Dfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

BLACKBOXFILE blackBoxFile;

namespace {

// A name the operating system can be given as it is: no embedded zero (which
// would name another file), no Windows drive or server form, not too long.
bool UsableName(const AnsiString& name) {
  return !name.IsEmpty() && name.Length() < PATH_MAX && name.view().find('\0') == std::string_view::npos &&
         !IsWindowsOnlyPath(name.view());
}

FILE* OpenStream(const AnsiString& name, const char* mode) {
  if (!UsableName(name)) return nullptr;
  return fopen(OsPath(name).c_str(), mode);
}

}  // namespace

// ---- xFile ----

int xFile::CopyTo(xFile& dest, uint64_t count) {
  if (count == 0) return 0;
  if (count == UINT64_MAX) {
    const int64_t rest = GetSize() - Tell();
    if (rest == 0) return 0;
    // Also covers a closed dFile, whose GetSize answers -1, and a position beyond the end.
    if (rest < 0) return 1;
    count = uint64_t(rest);
  }
  const uint64_t block = copyBlockSize > 0 ? uint64_t(copyBlockSize) : 32000;
  std::vector<char> buffer(block + 1);
  while (count > 0) {
    // With the default block, 70000 bytes go as 32000, 32000 and 6000.
    const unsigned n = unsigned(std::min(count, block));
    const int64_t before = Tell();
    if (Read(buffer.data(), n, 1) != 1) {
      // Pass on what did arrive, then stop: the rest of the buffer holds no data.
      const int64_t got = std::clamp<int64_t>(Tell() - before, 0, n);
      if (got > 0) dest.Write(buffer.data(), unsigned(got), 1);
      return 1;
    }
    if (dest.Write(buffer.data(), n, 1) != 1) return 1;
    count -= n;
  }
  return 0;
}

// ---- dFile ----

dFile::~dFile() { Close(); }

void dFile::SwitchTo(LastOp op) {
  // A seek by zero keeps the position and meets the stdio rule. None means that the stream was
  // just opened or positioned, so no extra seek is needed; methods that move the position reset
  // lastOp_ to it.
  if (lastOp_ != LastOp::None && lastOp_ != op) fseeko(stream, 0, SEEK_CUR);
  lastOp_ = op;
}

int dFile::Create(const AnsiString& name, int64_t newSize) {
  if (newSize < 0) newSize = 0;
  size = newSize;
  Close();
  fileName = name;
  stream = OpenStream(name, "wb+");
  if (!stream) return 1;
  lastOp_ = LastOp::None;
  // The file exists by now, so the Assign inside ChSize opens it instead of coming back here; it
  // also sets size anew from the real length.
  return ChSize(size);
}

int dFile::Seek(int64_t offset, int origin) {
  if (!stream) return 1;
  lastOp_ = LastOp::None;
  return fseeko(stream, offset, origin);
}

int64_t dFile::Tell() { return stream ? int64_t(ftello(stream)) : 0; }

int64_t dFile::GetSize() {
  if (!stream) return -1;
  const off_t here = ftello(stream);
  if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
  // Seeking to the end writes out buffered bytes first, so data not yet flushed counts in the
  // length.
  const off_t end = ftello(stream);
  fseeko(stream, here, SEEK_SET);
  lastOp_ = LastOp::None;
  return int64_t(end);
}

void dFile::Rewind() {
  if (!stream) return;
  rewind(stream);
  lastOp_ = LastOp::None;
}

int dFile::Close() {
  if (!stream) return 0;
  const int result = fclose(stream);
  // Cleared whatever fclose answered: the stream may not be used again even after a failed close.
  stream = nullptr;
  lastOp_ = LastOp::None;
  return result;
}

int dFile::Assign(const AnsiString& name) {
  Close();
  fileName = name;
  // An unusable name counts as not existing; Create then gets no stream for it and answers 1.
  const bool exists = UsableName(name) && FileExists(name);
  if (exists) {
    stream = OpenStream(name, "rb+");
    if (!stream) stream = OpenStream(name, "rb");
    // A file that exists but cannot be opened is never recreated: that would
    // empty it.
    if (!stream) return 1;
  } else {
    return Create(name, -1);
  }
  lastOp_ = LastOp::None;
  size = GetSize();
  return 0;
}

int dFile::ChSize(int64_t newSize) {
  if (!stream || newSize < 0) return 1;
  // The stream's own descriptor, so a named pipe cannot block a second open.
  bool ok = fflush(stream) == 0;
  struct stat st;
  if (ok && fstat(fileno(stream), &st) == 0 && st.st_size != newSize)
    ok = ftruncate(fileno(stream), off_t(newSize)) == 0;
  // Closed here and not left to Assign, which ignores the result of its Close; a write error that
  // shows only at closing would be lost.
  if (Close() != 0) ok = false;
  const int reopened = Assign(fileName);
  // The file is opened again even after a failure, but the answer then stays 1.
  return ok ? reopened : 1;
}

unsigned dFile::Read(void* buf, unsigned itemSize, unsigned count) {
  if (!stream || itemSize == 0 || count == 0) return 0;
  SwitchTo(LastOp::Read);
  return unsigned(fread(buf, itemSize, count, stream));
}

unsigned dFile::Write(const void* buf, unsigned itemSize, unsigned count) {
  if (!stream) return 0;
  SwitchTo(LastOp::Write);
  return unsigned(fwrite(buf, itemSize, count, stream));
}

int dFile::WriteS(const AnsiString& text) {
  if (text.IsEmpty()) return 0;
  return Write(text.data(), unsigned(text.Length()), 1) == 1 ? 1 : 0;
}

int dFile::Flush() {
  if (!stream) return 0;
  if (fflush(stream) != 0) return 1;
  lastOp_ = LastOp::None;
  // A pipe or terminal has nothing to commit.
  if (fsync(fileno(stream)) != 0 && errno != EINVAL && errno != EROFS) return 1;
  return 0;
}

int dFile::Read2(void* buf, int n) {
  if (!stream || n <= 0) return 0;
  SwitchTo(LastOp::Read);
  // Items of one byte make the answer an exact byte count, unlike LongRead, which asks for one
  // item of n bytes and gets all or nothing.
  return int(fread(buf, 1, size_t(n), stream));
}

int dFile::LongRead(void* buf, uint64_t n) {
  if (!stream) return 0;
  SwitchTo(LastOp::Read);
  return fread(buf, size_t(n), 1, stream) == 1 ? 1 : 0;
}

int dFile::WrLog(const char* text) {
  const size_t n = text ? strlen(text) : 0;
  bool ok = n == 0 || (stream && Write(text, unsigned(n), 1) == 1);
  // The line end is attempted even when the text failed, and either failure gives 1.
  if (WriteS("\r\n") != 1) ok = false;
  return ok ? 0 : 1;
}

int dFile::WrLog(const AnsiString& text) { return text.IsEmpty() || WriteS(text) == 1 ? 0 : 1; }

int dFile::Remove() {
  Close();
  return DeleteFile(fileName) ? 0 : -1;
}
