// Files the system reads and writes byte for byte: the abstract file xFile,
// the disk file dFile on a C stdio stream, the memory file mFile that can be
// saved under its name, and TMEM, an owned byte buffer.
//
// Results: 0 for success and 1 for failure where an operation answers int,
// unless said otherwise. Nothing here throws or shows a message.
//
// Saving a whole file (TMEM::SaveTo with a name, mFile::SaveToDisk,
// zvar::SaveToFile) replaces the file's contents: an old longer file leaves no
// tail behind. Those saves answer whether the write, the flush to disk and the
// close all succeeded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

class TMemoryStream;

class xFile {
public:
  // Owner's own text and number; the file classes never read them.
  AnsiString spareText;
  int32_t spareNumber = 0;
  // The name given to Create or Assign. Owners may set it directly (the report
  // renderer names a memory file before saving it).
  AnsiString fileName;
  int32_t copyBlockSize = 32000;
  // The size asked of Create (a negative one stored as 0), or found by dFile::Assign.
  int64_t size = 0;
  uint8_t isMemory = 0;

  xFile(const xFile&) = delete;
  xFile& operator=(const xFile&) = delete;
  virtual ~xFile() = default;

  // Seek origins 0 (start), 1 (current position), 2 (end).
  virtual int Create(const AnsiString& name, int64_t size) = 0;
  virtual int Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t GetSize() = 0;
  virtual void Rewind() = 0;
  virtual int Close() { return 0; }
  virtual int Assign(const AnsiString& name) = 0;
  virtual int ChSize(int64_t size) = 0;
  // Items of `size` bytes.
  virtual unsigned Read(void* buf, unsigned size, unsigned count) = 0;
  virtual unsigned Write(const void* buf, unsigned size, unsigned count) = 0;
  virtual int WriteS(const AnsiString& /*text*/) { return 0; }
  virtual int Flush() = 0;

  // Copies count bytes (all bits set, as -1 gives: up to the end) from this
  // file's position to dest's position, in blocks of copyBlockSize. 0 when every
  // byte was read and written; 1 otherwise. A short read writes only the bytes
  // that were read, and a short read or write ends the copy.
  int CopyTo(xFile& dest, uint64_t count);

protected:
  xFile() = default;
};

// Modification time of a file, as dFile::GetStatus gives it.
struct dFileStatus {
  TDateTime modified = 0.0;  // 0 when the file is missing
  int64_t unixTime = -1;     // -1 when the file is missing
};

class dFile : public xFile {
public:
  FILE* stream = nullptr;

  dFile() = default;
  ~dFile() override;

  // Creates the file, or empties an existing one, then gives it size zero
  // bytes (0 for -1); open for reading and writing at position 0.
  int Create(const AnsiString& name, int64_t size) override;
  int Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  int64_t GetSize() override;  // -1 when closed; the position is kept
  void Rewind() override;
  int Close() override;        // the fclose result; 0 when closed already
  // Opens an existing file for update (read-only when that is refused) without
  // shortening it, or creates a missing one; position 0, `size` its length.
  int Assign(const AnsiString& name) override;
  // Cuts or extends (with zeros) the file; it is opened again through Assign,
  // at position 0.
  int ChSize(int64_t size) override;
  unsigned Read(void* buf, unsigned size, unsigned count) override;
  unsigned Write(const void* buf, unsigned size, unsigned count) override;
  int WriteS(const AnsiString& text) override;  // 1 when written whole; 0 for an empty text
  // Flushes the stream and commits the file's data to disk.
  int Flush() override;

  // Up to n bytes; the count read.
  int Read2(void* buf, int n);
  // 1 when all n bytes were read, else 0.
  int LongRead(void* buf, uint64_t n);
  // The text and CR LF (a null text counts as empty). 0 when written, 1 otherwise.
  int WrLog(const char* text);
  // The text alone, no line end. 0 when written (or empty), 1 otherwise.
  int WrLog(const AnsiString& text);

  static dFileStatus GetStatus(const AnsiString& name);
  // Closes and deletes the file: 0, or -1 when it could not be deleted.
  int Remove();

private:
  enum class LastOp : uint8_t { None, Read, Write };
  // A stdio update stream needs a positioning call between reading and writing.
  void SwitchTo(LastOp op);
  LastOp lastOp_ = LastOp::None;
};

class mFile : public xFile {
public:
  std::unique_ptr<TMemoryStream> stream;

  // A null name is "tempMemoryFile.$$$".
  explicit mFile(const char* name = nullptr);
  ~mFile() override;

  int Create(const AnsiString& name, int64_t size) override;
  int Seek(int64_t offset, int origin) override;  // 1 without a stream
  int64_t Tell() override;                        // 1 without a stream
  int64_t GetSize() override;                     // 1 without a stream
  void Rewind() override;
  int Close() override;  // drops the stream and its contents
  // A new empty memory file of that name: the disk file is not read.
  int Assign(const AnsiString& name) override;
  int ChSize(int64_t size) override;
  // count when all size x count bytes were transferred, else 0.
  unsigned Read(void* buf, unsigned size, unsigned count) override;
  unsigned Write(const void* buf, unsigned size, unsigned count) override;
  int WriteS(const AnsiString& text) override;  // 1 when written; an empty text counts as written
  int Flush() override { return 0; }
  int Remove();  // like Close; nothing on disk is touched

  // Writes the whole contents to the disk file named fileName, replacing it;
  // the memory position is kept. False when there is no stream or the disk file
  // could not be written, flushed and closed.
  bool SaveToDisk();
};

// An owned byte buffer and its size.
class TMEM {
public:
  uint32_t spareWord = 0;
  char* data = nullptr;  // null when there are no bytes
  int32_t size = 0;

  // n >= 0: a buffer of n bytes, not cleared.
  explicit TMEM(int64_t n = -1);
  TMEM(const TMEM& src);
  TMEM& operator=(const TMEM& src);
  TMEM(TMEM&& src) noexcept;
  TMEM& operator=(TMEM&& src) noexcept;
  ~TMEM();

  // n <= 0 frees the buffer; otherwise a new buffer of n bytes (the old bytes
  // are not kept), every byte set to fill unless fill is -1. False, with no
  // buffer, when n exceeds the 32-bit size or the memory is not there.
  bool Set(int64_t n, int fill = -1);
  // The text's bytes and a terminating zero.
  void Assign(const AnsiString& text);

  // Reads the file from its current position to the end of its size; with
  // addZero a zero follows the bytes. False for a missing, empty or short file.
  bool LoadFrom(xFile* file, bool addZero);
  bool LoadFrom(const AnsiString& name, bool addZero);
  // True when the bytes were written (nothing to write counts as written).
  bool SaveTo(xFile* file);
  // Replaces the named file's contents with the bytes; true when written,
  // flushed to disk and closed.
  bool SaveTo(const AnsiString& name);
};

// The unit's one record of this kind; nothing reads it.
struct BLACKBOXFILE {
  AnsiString name;
  int32_t number = 1000;
};
extern BLACKBOXFILE blackBoxFile;
