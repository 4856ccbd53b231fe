// The reader of plain log files of any name.
#pragma once

#include "QolnLib/services/Dfile.h"
#include "app/analysis/vCommonTxtSource.h"

class vTextReader : public vCommonTxtSource {
public:
  dFile file;

  ~vTextReader() override;
  bool IsValidFile(const char* name) override;
  bool Open(const char* name) override;
  int64_t GetSize() override;
  int Read(void* buffer, int n) override;
  void Seek(int64_t position) override;
};
