// W3C extended log lines. A "#Fields:" directive sets the layout of the data
// lines after it; the layout then holds, over later lines and later files,
// until the next directive.
#pragma once

#include <string_view>

#include "app/analysis/vFieldProvider.h"

class vWAnalyzer : public vFieldProvider {
public:
  explicit vWAnalyzer(vAModule* owner = nullptr);

  // Data lines become records; "#" lines never do, and "#Fields:" sets the layout.
  bool ParseLine(const char* line) override;
  // Lines parse apart from each other once each record has its line's
  // layout: directives are taken in line order when the lines are cut, and a
  // field that a layout leaves out comes from the record before.
  bool ParsesIntoOtherRecords() const override;
  bool ParseLineInto(vFieldProvider& record, const char* line) override;
  bool SplitLine(vFieldProvider& record, const char* line) override;
  bool CarriesFieldsOver() const override { return true; }
  // Directive lines at the start of the text are passed over.
  double GetLineTime(const char* text) override;
  bool IsOwnFormat(const char* sample, int n) override;
  // Reads the times with the layout of the file's own "#Fields:" directive
  // when its head holds one; the parsing layout is left as it was.
  bool ReadFileTimeSpan(vCommonTxtSource* reader, double* first, double* last) override;
  // The codes 1 to 17 in order.
  void SetDefaultFields();

private:
  // While a file's span is read: the layout of its own directive, if any.
  // Compressed files have their spans read side by side, each on a thread.
  static thread_local const vArray<vFields>* timeLayout_;
};

// The code of one W3C field name (exact, case-sensitive); 0 for any other name.
vFields W3CFieldCode(std::string_view name);
// True when the line is a "#Fields:" directive; its codes then replace `codes`.
bool ParseFieldsDirective(const char* line, vArray<vFields>& codes);
