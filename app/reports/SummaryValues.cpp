/*
 * Takes one number from a module's analysis and returns it as text for a report.
 * RenderSummaryValue first finds the whole-range collection the request names, then reads the
 * number from the visit totals for "vis" or from that collection otherwise, and formats it last. A
 * missing module or collection gives an empty text, while a number that cannot be shown gives "0".
 */
#include "app/reports/SummaryValues.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "QolnLib/services/CheckedFormat.h"
#include "QolnLib/services/Vformat.h"
#include "app/analysis/vAModule.h"
#include "app/reports/RepUtils.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vOneTimeIntervalInterest.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/LeadingInt32.h"

namespace {

// An unknown calc gives 0, and a subCalc other than "avg" or "avgDay" leaves the total as it is.
// The length total is turned from days into minutes: 0.5 gives 720.
long double VisitValue(vAModule* module, vCustomCollection* collection, const SummaryRequest& r) {
  vVisitCollection* visits = module->info.wholeRange.visitors;
  if (!visits) return 0;
  const long double n = visits->GetCount();
  const vOneVisit& t = visits->totals;
  // A byte unit of 0 counts as 1, so the traffic divisions below never divide by zero.
  const long double unit = collection->byteUnit ? collection->byteUnit : 1;
  long double value = 0;
  if (r.calc == "count") value = n;
  else if (r.calc == "hits") value = t.hitsTotal;
  else if (r.calc == "pageviews") value = t.pagesTotal;
  else if (r.calc == "outg") value = static_cast<long double>(static_cast<uint64_t>(t.outBytesTotal)) / unit;
  else if (r.calc == "ing") value = static_cast<long double>(static_cast<uint64_t>(t.inBytesTotal)) / unit;
  else if (r.calc == "timeLen") value = static_cast<long double>(t.lengthTotal) * 86400 / 60;

  if (r.subCalc == "avg") {
    if (n != 0) value /= n;
  } else if (r.subCalc == "avgDay") {
    const int days = CountDaysWithHits(&module->info);
    if (days != 0) value /= days;
  }
  return value;
}

// The daily average counts only days whose value is above 0, unlike the visit one, which divides
// by CountDaysWithHits: days of 10, 0 and 20 give 15, not 10.
long double CollectionValue(vAModule* module, vCustomCollection* collection, const SummaryRequest& r) {
  if (r.calc == "val") return collection->GetSummaryValue();
  if (r.calc == "count") return collection->GetCount();
  if (r.calc != "avgDay") return 0;
  long double sum = 0;
  int counted = 0;
  const vIntervalSeries& days = module->info.dates;
  for (int32_t i = 0; i < days.itemPtrs.count; ++i) {
    vCustomCollection* day = days.itemPtrs.data[i]->CollectionOfKind(collection->kind);
    if (!day) continue;
    const long double v = day->GetSummaryValue();
    if (v > 0) {
      sum += v;
      ++counted;
    }
  }
  return counted ? sum / counted : 0;
}

}  // namespace

AnsiString RenderSummaryValue(vAModule* module, const SummaryRequest& request) {
  if (!module) return AnsiString();
  // A number beyond 32 bits names no collection, whatever its low bits say.
  const std::optional<int32_t> kind = LeadingInt32(request.coll.view());
  if (!kind) return AnsiString();
  vCustomCollection* collection = module->info.wholeRange.CollectionOfKind(*kind);
  if (!collection) return AnsiString();

  const long double value = request.coll == "vis" ? VisitValue(module, collection, request)
                                                  : CollectionValue(module, collection, request);
  // Checked after narrowing, since a finite long double can still be too large for a double.
  const double shown = static_cast<double>(value);
  if (!std::isfinite(shown)) return AnsiString("0");
  // The format is text from the request, so it is used only when IsOneConversionFormat accepts it
  // for a floating value; otherwise 12.6 is shown as 13.
  const AnsiString format =
      !request.frmt.IsEmpty() && IsOneConversionFormat(request.frmt.view(), fcFloating) ? request.frmt
                                                                                : AnsiString("%.0f");
  AnsiString text = DoubleToStr(shown, format);
  const std::string_view v(text.c_str(), size_t(text.Length()));
  if (v.find("NAN") != std::string_view::npos || v.find("INF") != std::string_view::npos) return AnsiString("0");
  return text;
}
