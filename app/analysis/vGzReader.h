// The reader of gzip-compressed log files named ".gz". Positions and sizes
// are those of the decompressed content. A damaged or cut-off archive ends
// its content with one message line; what was read before the damage stays.
#pragma once

#include <zlib.h>

#include "app/analysis/vCommonTxtSource.h"
#include "platform/rtl/AnsiString.h"

class vGzReader : public vCommonTxtSource {
public:
  gzFile handle = nullptr;

  ~vGzReader() override;
  bool IsValidFile(const char* name) override;
  bool Open(const char* name) override;
  int64_t GetSize() override { return kUnknownLogSize; }
  int Read(void* buffer, int n) override;
  void Seek(int64_t position) override;

  // True once a read of the open file met damaged or missing data.
  bool damaged = false;

private:
  AnsiString openName_;
  bool reported_ = false;  // one message per opened file, however often it is re-read
};
