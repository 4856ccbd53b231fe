// Apache combined (and common) log lines:
//   host ident user [dd/Mon/yyyy:hh:mm:ss +zzzz] "METHOD uri protocol" status bytes "referrer" "agent"
#pragma once

#include "app/analysis/vFieldProvider.h"

class vApAnalyzer : public vFieldProvider {
public:
  explicit vApAnalyzer(vAModule* owner = nullptr);

  bool ParseLine(const char* line) override;
  bool ParsesIntoOtherRecords() const override;
  // A line's time is read from the line alone.
  bool SpanWaitsForReading() const override;
  bool ParseLineInto(vFieldProvider& record, const char* line) override;
  // The bracketed time of the text's first opening bracket.
  double GetLineTime(const char* text) override;
  bool IsOwnFormat(const char* sample, int n) override;
  void SetApacheCombinedLayout();
};
