#include "app/analysis/vWAnalyzer.h"

#include <cstring>
#include <typeinfo>

namespace {

// More names than any real directive holds; a hostile line cannot grow the layout beyond it.
constexpr int kMaxLayoutFields = 256;

struct W3CName {
  std::string_view name;
  vFields code;
};

constexpr W3CName kW3CNames[] = {
    {"date", kFieldDate},         {"time", kFieldTime},          {"c-ip", kFieldClientIp},
    {"cs-username", kFieldUserName}, {"s-ip", kFieldServerIp},   {"cs-method", kFieldMethod},
    {"cs-uri-stem", kFieldUriStem}, {"cs-uri-query", kFieldUriQuery}, {"sc-status", kFieldStatus},
    {"sc-bytes", kFieldBytesSent}, {"cs-bytes", kFieldBytesReceived}, {"time-taken", kFieldTimeTaken},
    {"cs-version", kFieldVersion}, {"cs-host", kFieldHost},      {"cs(User-Agent)", kFieldUserAgent},
    {"cs(Cookie)", kFieldCookie},  {"cs(Referer)", kFieldReferrer},
};

inline bool IsLineEndByte(char c) { return c == '\n' || c == '\r' || c == 0; }

// Walks the layout over one line for its date and time only.
double LineTime(const vArray<vFields>& codes, const char* text) {
  // The text may run on into later lines; only its first line is read.
  char one[kLineBufferBytes];
  int n = 0;
  while (n < kMaxLineChars && !IsLineEndByte(text[n])) {
    one[n] = text[n];
    ++n;
  }
  one[n] = 0;
  double acc = 0;
  const char* c = one;
  for (int32_t i = 0; i < codes.count; ++i) {
    const vFields code = codes.data[i];
    if (code == kFieldDate) {
      ParseW3CDate(c, acc);
    } else if (code == kFieldTime) {
      ParseW3CTime(c, acc);
    } else {
      while (*c && *c != ' ' && *c != '"') ++c;
    }
    SkipSpaces(c);
  }
  return acc;
}

}  // namespace

vFields W3CFieldCode(std::string_view name) {
  for (const W3CName& entry : kW3CNames)
    if (entry.name == name) return entry.code;
  return kFieldSkip;
}

bool ParseFieldsDirective(const char* text, vArray<vFields>& codes) {
  if (!text || strnlen(text, 8) < 8 || text[0] != '#' || text[1] != 'F' || text[7] != ':') return false;
  codes.SetSize(0);
  const char* p = text + 8;
  for (;;) {
    while (*p == ' ') ++p;
    if (IsLineEndByte(*p)) break;
    const char* start = p;
    while (*p != ' ' && !IsLineEndByte(*p)) ++p;
    if (codes.count < kMaxLayoutFields) codes.Add(W3CFieldCode(std::string_view(start, size_t(p - start))));
  }
  return true;
}

thread_local const vArray<vFields>* vWAnalyzer::timeLayout_ = nullptr;

vWAnalyzer::vWAnalyzer(vAModule* ownerModule) : vFieldProvider(ownerModule) { SetDefaultFields(); }

void vWAnalyzer::SetDefaultFields() {
  layout.SetSize(0);
  for (vFields code = kFieldDate; code <= kFieldReferrer; ++code) layout.Add(code);
}

bool vWAnalyzer::ParseLine(const char* text) {
  if (!text) return false;
  if (text[0] != '#') {
    ParseFields(*this, text);
    return true;
  }
  ParseFieldsDirective(text, layout);
  return false;
}

// A kind derived from this one may parse its own way.
bool vWAnalyzer::ParsesIntoOtherRecords() const { return typeid(*this) == typeid(vWAnalyzer); }

bool vWAnalyzer::SplitLine(vFieldProvider& record, const char* text) {
  if (text[0] == '#') {
    ParseFieldsDirective(text, layout);
    return false;
  }
  if (GiveLayoutTo(record) || record.layout.count == 0)
    record.carryMask = kCarriedFields & ~WrittenFields(record.layout);
  return true;
}

bool vWAnalyzer::ParseLineInto(vFieldProvider& record, const char* text) {
  if (!text || text[0] == '#') return false;
  ParseFields(record, text);
  return true;
}

double vWAnalyzer::GetLineTime(const char* text) {
  if (!text) return 0;
  const vArray<vFields>* codes = timeLayout_ ? timeLayout_ : &layout;
  vArray<vFields> directive;
  while (text[0] == '#') {
    // A directive met on the way says how the lines after it are laid out.
    if (ParseFieldsDirective(text, directive)) codes = &directive;
    const char* lf = std::strchr(text, '\n');
    if (!lf) return 0;
    text = lf + 1;
    if (*text == '\r') ++text;
  }
  return LineTime(*codes, text);
}

bool vWAnalyzer::ReadFileTimeSpan(vCommonTxtSource* reader, double* first, double* last) {
  if (!first || !reader) return vFieldProvider::ReadFileTimeSpan(reader, first, last);
  // The file's own directive decides how its first and last lines read; its
  // lines are parsed later, when ParseLine meets the directive.
  char head[kTimeSpanHeadBytes + 1] = {};
  reader->Seek(0);
  int count = reader->Read(head, kTimeSpanHeadBytes);
  if (count < 0) count = 0;
  head[count] = 0;
  vArray<vFields> own;
  bool found = false;
  for (const char* p = head; *p;) {
    if (ParseFieldsDirective(p, own)) found = true;
    while (*p && *p != '\n' && *p != '\r') ++p;
    while (*p == '\n' || *p == '\r') ++p;
  }
  timeLayout_ = found ? &own : nullptr;
  const bool result = vFieldProvider::ReadFileTimeSpan(reader, first, last);
  timeLayout_ = nullptr;
  return result;
}

bool vWAnalyzer::IsOwnFormat(const char* sample, int n) { return IsW3CSample(sample, n); }
