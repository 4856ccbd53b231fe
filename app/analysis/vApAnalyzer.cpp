#include "app/analysis/vApAnalyzer.h"

#include <cstring>
#include <typeinfo>

vApAnalyzer::vApAnalyzer(vAModule* ownerModule) : vFieldProvider(ownerModule) {
  SetApacheCombinedLayout();
  quotesEscaped = true;
}

void vApAnalyzer::SetApacheCombinedLayout() {
  layout.SetSize(0);
  for (vFields code : kApacheCombinedFields) layout.Add(code);
}

bool vApAnalyzer::ParseLine(const char* text) {
  ParseFields(*this, text);
  return true;
}

// A kind derived from this one may parse its own way; only this kind's lines
// are known to parse the same into another record.
bool vApAnalyzer::ParsesIntoOtherRecords() const { return typeid(*this) == typeid(vApAnalyzer); }

bool vApAnalyzer::SpanWaitsForReading() const { return typeid(*this) == typeid(vApAnalyzer); }

bool vApAnalyzer::ParseLineInto(vFieldProvider& record, const char* text) {
  ParseFields(record, text);
  return true;
}

double vApAnalyzer::GetLineTime(const char* text) {
  if (!text) return 0;
  const char* bracket = std::strchr(text, '[');
  if (!bracket) return 0;
  return ParseApacheTime(bracket);
}

bool vApAnalyzer::IsOwnFormat(const char* sample, int n) { return IsApacheSample(sample, n); }
