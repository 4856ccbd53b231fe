// The reader of plain log files of any name.
#pragma once

#include <string>
#include <unordered_set>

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
  void NewRun() override;
  int64_t ContentSizeKnown() const override { return openSize_; }

private:
  // A failing read ends the content where it failed, and says so: the log
  // is not taken as read whole. Once per file and run, though a run reads a
  // file more than once.
  std::unordered_set<std::string> errorsTold_;
  int64_t openSize_ = -1;
};
