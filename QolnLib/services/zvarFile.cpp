// zvar's own file output, kept beside the file classes it needs.
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/Dfile.h"

bool zvar::WriteTo(xFile* file, int from, int n) const {
  if (!file) return false;
  const int elements = count;  // the terminator included
  if (n == -1) n = elements;
  // A negative start uses up part of the length: from -2 with n 5 becomes 3 elements from 0.
  if (from < 0) {
    n += from;
    from = 0;
  }
  if (from > elements) return false;
  // Summed in 64 bits so that a huge n cannot overflow.
  if (n < 0 || int64_t(from) + n > elements) n = elements - from;
  if (n == 0) return true;
  return file->Write(data + from, unsigned(n), 1) == 1;
}

bool zvar::SaveToFile(const AnsiString& name, int from, int n) const {
  dFile file;
  if (file.Create(name, -1) != 0) return false;
  const bool written = WriteTo(&file, from, n);
  // Flush and Close run even after a failed write, so the file is closed whenever Create
  // succeeded.
  const bool flushed = file.Flush() == 0;
  const bool closed = file.Close() == 0;
  return written && flushed && closed;
}
