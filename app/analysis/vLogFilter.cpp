// The filter object and the record test.
#include "app/analysis/vLogFilter.h"

#include <cstring>

#include "QolnLib/core/Optimum.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vParseHelper.h"
#include "app/statistics/AddressText.h"
#include "app/common/vShellLink.h"
#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"

namespace {

constexpr int kExcludeOrder[] = {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kIncludeOrder[] = {11, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9};

const vOptStr& DefaultRobotsFile() {
  static const vOptStr robots("/robots.txt");
  return robots;
}

bool HasNonAscii(std::string_view s) {
  for (char c : s)
    if (uint8_t(c) >= 0x80) return true;
  return false;
}

// The record copies of kinds 1, 2 and 11 are lower-cased ASCII only; a value
// with other letters is folded like the items were, into a buffer that is
// reused from line to line.
std::string_view FoldedValue(std::string_view value, std::string& buffer) {
  if (!HasNonAscii(value)) return value;
  buffer.clear();
  for (size_t i = 0; i < value.size();) {
    if (uint8_t(value[i]) < 0x80) {  // ASCII is lowered already
      size_t run = i + 1;
      while (run < value.size() && uint8_t(value[run]) < 0x80) ++run;
      buffer.append(value.substr(i, run - i));
      i = run;
      continue;
    }
    const Utf8Char c = DecodeUtf8At(value, i);
    const size_t len = c.len ? c.len : 1;
    const char32_t folded = c.valid ? FoldChar(c.cp) : c.cp;
    if (folded == c.cp) buffer.append(value.substr(i, len));
    else AppendUtf8(buffer, folded);
    i += len;
  }
  return buffer;
}

std::string_view TextValue(vLogFilter& f, vFieldProvider& r, int kind) {
  switch (kind) {
    case kFilterReferrer: return FoldedValue(r.ReferrerLowerView(), f.foldBuffer);
    case kFilterRequest: return FoldedValue(r.UriLowerView(), f.foldBuffer);
    case kFilterUserName: return r.userName.View();
    default: return FoldedValue(r.LineLowerView(), f.foldBuffer);
  }
}

int RecordValue(vParseHelper* h, vFieldProvider& r, int kind) {
  switch (kind) {
    case kFilterStatus: return r.status;
    case kFilterMethod: return r.method;
    // A client of the reserved block is matched by its own address, not by
    // the substitute key it was given.
    case kFilterClientIp: return int(AddressKeyToIPv4(r.ClientAddress()));
    case kFilterOS:
      if (r.osId < 0) r.osId = h ? h->DetectOS(r.userAgent) : 0;
      return r.osId;
    case kFilterBrowser:
      if (r.browserId < 0) r.browserId = h ? h->DetectBrowser(r.userAgent) : 0;
      return r.browserId;
    case kFilterCountry: return h ? h->GetCountryId(r.ClientAddress()) : 0;
    default:
      if (r.robotId < 0) r.robotId = h ? h->DetectRobot(r.userAgent) : 0;
      return r.robotId;
  }
}

bool MatchesItem(vLogFilter& f, vFieldProvider& r, int kind, bool include) {
  const vOneFilter& item = f.Item(kind);
  if (IsTextFilterKind(kind)) {
    const std::string_view value = TextValue(f, r, kind);
    return include ? item.MatchesIncludeText(value) : item.MatchesExcludeText(value);
  }
  const int value = RecordValue(f.Helper(), r, kind);
  return include ? item.HasIncludeValue(value) : item.HasExcludeValue(value);
}

}  // namespace

vLogFilter::vLogFilter() {
  for (int i = 0; i < kFilterItemCount; ++i) filters.Add(new vOneFilter);
  currentKind = 1;
  useFilterEnabFlag = 0;
  detectedLoDate = detectedHiDate = 0;
  LoadFilterFromFile(*this, AnsiString());
}

vLogFilter::~vLogFilter() = default;

void vLogFilter::Clear() {
  for (int i = 0; i < kFilterItemCount; ++i) Item(i).Reset();
}

void vLogFilter::Compile() {
  ShellProgress("...", 0);
  for (int kind = 1; kind < kFilterItemCount; ++kind) Item(kind).Compile(kind, Helper());
}

void vLogFilter::UpdateMasks() {
  excludeMask = 0;
  includeMask = 0;
  for (int kind = 1; kind < kFilterItemCount; ++kind) {
    if (!(useFilterEnabFlag & (1 << kind))) continue;
    const vOneFilter& item = Item(kind);
    if (item.neg.count > 0 || item.negVal.count > 0) excludeMask |= 1 << kind;
    if (item.pos.count > 0 || item.posVal.count > 0) includeMask |= 1 << kind;
  }
}

namespace {

// PassesFilter's test of the switched-on items, apart: without items, as
// most runs are, the test made for every line then needs no registers
// saved and restored.
[[gnu::noinline]] bool PassesItems(vLogFilter& filter, vFieldProvider& record) {
  if (const int mask = filter.excludeMask) {
    for (int kind : kExcludeOrder)
      if ((mask & (1 << kind)) && MatchesItem(filter, record, kind, false)) return false;
  }
  const int mask = filter.includeMask;
  if (mask == 0) return true;
  for (int kind : kIncludeOrder)
    if ((mask & (1 << kind)) && !MatchesItem(filter, record, kind, true)) return false;
  return true;
}

}  // namespace

bool PassesFilter(vLogFilter& filter, vFieldProvider& record) {
  if (!IsBetween(record.recordTime, filter.loDate, filter.hiDate)) return false;
  if (filter.skipRobots) {
    // A robot the agent names already needs no helper.
    if (record.robotId > 0) return false;
    vParseHelper* h = filter.Helper();
    if (record.robotId < 0) record.robotId = h ? h->DetectRobot(record.userAgent) : 0;
    if (record.robotId != 0) return false;
    if (record.uri.Equals(h ? h->robotsFile : DefaultRobotsFile())) return false;
  }
  if (filter.useFilterEnabFlag == 0) return true;
  return PassesItems(filter, record);
}
