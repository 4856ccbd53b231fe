/*
 * Keeps a file's contents in a memory stream behind the file interface. Create swaps in a fresh
 * stream, and the other calls work on it until Close frees it; reads and writes then transfer
 * nothing. Contents reach disk only through SaveToDisk, which copies them out under the stored
 * name.
 */
#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

#include "QolnLib/services/Dfile.h"
#include "platform/rtl/MemoryStream.h"

mFile::mFile(const char* name) {
  isMemory = 1;
  Create(name ? name : "tempMemoryFile.$$$", -1);
}

mFile::~mFile() { Close(); }

// A negative size, as the constructor and Assign pass, gives an empty stream.
int mFile::Create(const AnsiString& name, int64_t newSize) {
  if (newSize < 0) newSize = 0;
  size = newSize;
  Close();
  fileName = name;
  stream.reset(new (std::nothrow) TMemoryStream);
  if (!stream) return 1;
  ChSize(size);
  return 0;
}

int mFile::Seek(int64_t offset, int origin) {
  if (!stream) return 1;
  stream->Seek(offset, origin);
  return 0;
}

int64_t mFile::Tell() { return stream ? stream->Position() : 1; }

int64_t mFile::GetSize() { return stream ? stream->Size() : 1; }

void mFile::Rewind() { Seek(0, 0); }

int mFile::Close() {
  stream.reset();
  return 0;
}

int mFile::Assign(const AnsiString& name) { return Create(name, -1); }

int mFile::ChSize(int64_t newSize) {
  if (!stream || newSize < 0) return 1;
  try {
    stream->SetSize(newSize);
  } catch (const std::bad_alloc&) {
    return 1;
  } catch (const std::length_error&) {
    return 1;
  }
  return 0;
}

unsigned mFile::Read(void* buf, unsigned itemSize, unsigned count) {
  if (!stream) return 0;
  uint64_t rest = uint64_t(itemSize) * count;
  char* p = static_cast<char*>(buf);
  while (rest > 0) {
    // The stream counts in 32 bits, so a 3 GiB request goes as 2147483647 and then 1073741825
    // bytes.
    const int32_t n = int32_t(std::min<uint64_t>(rest, INT32_MAX));
    const int32_t got = stream->Read(p, n);
    // All or nothing: a short read returns 0 items, though buf may already hold part of the data.
    if (got != n) return 0;
    p += n;
    rest -= uint64_t(n);
  }
  return count;
}

unsigned mFile::Write(const void* buf, unsigned itemSize, unsigned count) {
  if (!stream) return 0;
  uint64_t rest = uint64_t(itemSize) * count;
  const char* p = static_cast<const char*>(buf);
  while (rest > 0) {
    const int32_t n = int32_t(std::min<uint64_t>(rest, INT32_MAX));
    if (stream->Write(p, n) != n) return 0;
    p += n;
    rest -= uint64_t(n);
  }
  return count;
}

// The whole text is one item, so an empty text also returns 1 while a stream is open.
int mFile::WriteS(const AnsiString& text) { return Write(text.data(), unsigned(text.Length()), 1) == 1 ? 1 : 0; }

int mFile::Remove() { return Close(); }

bool mFile::SaveToDisk() {
  if (!stream) return false;
  dFile disk;
  if (disk.Create(fileName, -1) != 0) return false;
  const int64_t here = Tell();
  Rewind();
  const bool copied = CopyTo(disk, UINT64_MAX) == 0;
  Seek(here, 0);
  // Flush and Close run even after a failed copy, and the stream position is put back either way.
  const bool flushed = disk.Flush() == 0;
  const bool closed = disk.Close() == 0;
  return copied && flushed && closed;
}
