/*
 * Writes the counted figures as text, appended to the caller's string, which is never cleared.
 * DumpStatistics goes from the whole range to the five series; DumpSeries walks a series' linked
 * intervals into DumpInterval, which hands its catalogued collections to DumpCollection. The flags
 * travel down as far as DumpInterval, where collections are left out. The Append helpers fix the
 * form of numbers and texts, so changing one changes every line that uses it.
 */
#include "app/statistics/StatisticsDump.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "app/statistics/vAInfo.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vOneTimeIntervalInterest.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/PlainText.h"

namespace {

void AppendInt(std::string& out, int64_t v) { out += std::to_string(v); }

// std::to_chars ignores the locale, so the decimal point is "." whatever the user's settings. A
// sign, 309 digits, the point and six decimals make 317 characters, which fit the 400; 1.5 is
// written as 1.500000.
void AppendFixed(std::string& out, double v) {
  char buf[400];  // the largest double has 309 digits before the point
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
  out.append(buf, r.ptr);
}

// Log texts may hold anything; one row must stay one line.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  // Read as unsigned: with a signed char, bytes from 0x80 up would be negative, pass the test for
  // less than 0x20 and be escaped. As it is they are copied unchanged, while a newline, 0x0A, is
  // escaped.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      AppendHexByte(out, c);
    } else {
      out += char(c);
    }
  }
  out += '"';
}

enum class CollectionClass { Scalar, Visits, Texts, IntRecords, IntCounts, IntKeys };

// A dynamic_cast also succeeds for a derived class, so the order of the tests decides the answer
// for a collection that matches several. A class matched by no test comes out as Scalar.
CollectionClass ClassOf(vCustomCollection& c) {
  if (dynamic_cast<vVisitCollection*>(&c)) return CollectionClass::Visits;
  if (dynamic_cast<vStrCollection*>(&c) || dynamic_cast<vPathCollection*>(&c)) return CollectionClass::Texts;
  if (dynamic_cast<vIntCollection3*>(&c)) return CollectionClass::IntRecords;
  if (dynamic_cast<vIntCollection2*>(&c)) return CollectionClass::IntCounts;
  if (dynamic_cast<vIntCollection*>(&c)) return CollectionClass::IntKeys;
  return CollectionClass::Scalar;
}

const char* ClassName(CollectionClass k) {
  switch (k) {
    case CollectionClass::Visits: return "visits";
    case CollectionClass::Texts: return "texts";
    case CollectionClass::IntRecords: return "int-records";
    case CollectionClass::IntCounts: return "int-counts";
    case CollectionClass::IntKeys: return "int-keys";
    case CollectionClass::Scalar: break;
  }
  return "scalar";
}

// Points into c, so the result is good only while c lives. Null means the code has no title here,
// which DumpCollection writes as "-"; tcRowNumber is answered there before this is asked.
const AnsiString* ColumnHeader(const vCustomCollection& c, int code) {
  switch (code) {
    case tcKey: return &c.title;
    case tcFirstCount: return &c.firstCountTitle;
    case tcSecondCount: return &c.secondCountTitle;
    case tcOutBytes: return &c.outBytesTitle;
    case tcInBytes: return &c.inBytesTitle;
    case tcFirstCountShare: return &c.firstCountPercentTitle;
    case tcSecondCountShare: return &c.secondCountPercentTitle;
    case tcOutBytesShare: return &c.outBytesPercentTitle;
    case tcInBytesShare: return &c.inBytesPercentTitle;
    case tcInfo: return &c.infoTitle;
    default: return nullptr;
  }
}

// A scalar collection always has its one row; it counts as empty at 0.
bool IsEmptyCollection(vCustomCollection& c) {
  if (c.GetCount() <= 0) return true;
  return ClassOf(c) == CollectionClass::Scalar && c.total == 0;
}

// Writes key:count pairs: keys 3 and 7 with the single count 5 give sub=[3:5,7:0], as a key past
// the end of the counts gets 0. A row without a sub-collection adds nothing, one with an empty
// sub-collection adds sub=[].
void AppendSubKeys(std::string& out, const vOneStrCollectionItem& row) {
  const vIntCollection2* sub = row.subCollection.get();
  if (!sub) return;
  out += " sub=[";
  for (int32_t i = 0; i < sub->keys.count; ++i) {
    if (i) out += ',';
    AppendInt(out, sub->keys.data[i]);
    out += ':';
    AppendInt(out, i < sub->counts.count ? sub->counts.data[i] : 0);
  }
  out += ']';
}

// The parts of a visit that no collection slot shows.
void AppendVisitDetails(std::string& out, const vOneVisit& v) {
  out += "\n     entry=";
  AppendQuoted(out, v.pages.Entry());
  out += " exit=";
  AppendQuoted(out, v.pages.Exit());
  out += " path=";
  AppendQuoted(out, v.pages.Path());
  out += " first=";
  AppendFixed(out, v.firstTime);
  out += " last=";
  AppendFixed(out, v.lastTime);
  out += " length=";
  AppendFixed(out, v.lengthTotal);
  // Four figures in the order hits, pages, out bytes, in bytes, parted by slashes.
  out += " open=";
  AppendInt(out, v.openHits);
  out += '/';
  AppendInt(out, v.openPages);
  out += '/';
  AppendInt(out, v.openOutBytes);
  out += '/';
  AppendInt(out, v.openInBytes);
  out += " robot=";
  AppendInt(out, v.robotId);
}

// periodType must lie in 0..4, as it indexes kSeriesNames unchecked; the loop in DumpStatistics
// keeps to that. A null series still gets its heading, with 0 intervals.
void DumpSeries(vIntervalSeries* series, int periodType, std::string& out, unsigned flags) {
  static const char* const kSeriesNames[kSeriesPeriodTypes] = {"hours", "days of week", "days of month", "months",
                                                               "dates"};
  out += "== series ";
  AppendInt(out, periodType);
  out += ' ';
  out += kSeriesNames[periodType];
  out += ": ";
  AppendInt(out, series ? series->count : 0);
  out += " intervals\n";
  if (!series) return;
  for (auto* node = series->first; node; node = node->next) DumpInterval(*node->item, out, flags);
}

// The four figures of a row or of the totals line, in one fixed form.
void AppendFigures(std::string& out, int64_t count, int64_t count2, int64_t outBytes, int64_t inBytes) {
  out += " count=";
  AppendInt(out, count);
  out += " count2=";
  AppendInt(out, count2);
  out += " out=";
  AppendInt(out, outBytes);
  out += " in=";
  AppendInt(out, inBytes);
}

}  // namespace

void DumpCollection(vCustomCollection& c, std::string& out) {
  out += '[';
  AppendInt(out, c.kind);
  out += "] ";
  AppendQuoted(out, c.title.view());
  out += ' ';
  out += ClassName(ClassOf(c));
  out += " caption=";
  AppendQuoted(out, c.valueCaption.view());
  out += "\n  columns:";
  for (int32_t i = 0; i < c.columns.count; ++i) {
    const int code = c.columns.data[i];
    out += ' ';
    AppendInt(out, code);
    out += '=';
    if (code == tcRowNumber)
      AppendQuoted(out, "N");
    else if (const AnsiString* header = ColumnHeader(c, code))
      AppendQuoted(out, header->view());
    else
      out += '-';
  }
  const int rows = c.GetCount();
  out += "\n  rows=";
  AppendInt(out, rows);
  out += " ascending=";
  out += c.IsAscending() ? '1' : '0';
  out += " summary=";
  // Cast to double, so the summary has six decimals even where it is a whole number: 12 is written
  // as 12.000000.
  AppendFixed(out, double(c.GetSummaryValue()));
  out += '\n';

  auto* texts = dynamic_cast<vStrCollection*>(&c);
  auto* visits = dynamic_cast<vVisitCollection*>(&c);
  // Added up from the rows below rather than taken from the collection, so without rows the totals
  // line shows four zeros.
  int64_t sumCount = 0, sumCount2 = 0, sumOut = 0, sumIn = 0;
  for (int i = 0; i < rows; ++i) {
    const int64_t count = c.GetItemCount(i), count2 = c.GetItemCount2(i);
    const int64_t outBytes = c.GetItemOutBytes(i), inBytes = c.GetItemInBytes(i);
    sumCount += count;
    sumCount2 += count2;
    sumOut += outBytes;
    sumIn += inBytes;
    out += "  #";
    AppendInt(out, i);
    out += ' ';
    AppendQuoted(out, c.GetItemText(i).view());
    AppendFigures(out, count, count2, outBytes, inBytes);
    out += " info=";
    AppendQuoted(out, c.GetItemInfo(i).view());
    if (texts) AppendSubKeys(out, *texts->Item(i));
    if (visits) {
      if (const vOneVisit* v = visits->Visit(i)) AppendVisitDetails(out, *v);
    }
    out += '\n';
  }
  out += "  totals";
  AppendFigures(out, sumCount, sumCount2, sumOut, sumIn);
  out += '\n';
}

void DumpInterval(const vOneTimeIntervalInterest& iv, std::string& out, unsigned flags) {
  out += "interval type=";
  AppendInt(out, iv.periodType);
  out += " index=";
  AppendInt(out, iv.periodIndex);
  out += " start=";
  AppendFixed(out, iv.startTime);
  out += " end=";
  AppendFixed(out, iv.endTime);
  out += " finished=";
  out += iv.finished ? '1' : '0';
  out += " year=";
  AppendInt(out, iv.year);
  out += " minVisitPages=";
  AppendInt(out, iv.minVisitPages);
  out += " maxVisitPages=";
  AppendInt(out, iv.maxVisitPages);
  out += " minVisitLength=";
  AppendFixed(out, iv.minVisitLength);
  out += " maxVisitLength=";
  AppendFixed(out, iv.maxVisitLength);
  // Counts every slot of the catalogue, null and skipped ones too, so fewer collections than this
  // may follow.
  out += " catalogue=";
  AppendInt(out, iv.catalogue.count);
  out += '\n';
  for (int32_t k = 0; k < iv.catalogue.count; ++k) {
    vCustomCollection* c = iv.catalogue.data[k];
    // The null test comes first because IsEmptyCollection takes a reference; without
    // kDumpSkipEmpty, emptiness is not asked at all.
    if (!c || ((flags & kDumpSkipEmpty) && IsEmptyCollection(*c))) continue;
    DumpCollection(*c, out);
  }
}

void DumpStatistics(const vAInfo& info, std::string& out, unsigned flags) {
  out += "statistics linesProcessed=";
  AppendInt(out, info.linesProcessed);
  out += " curDateIndex=";
  AppendInt(out, info.curDateIndex);
  out += "\n== whole range\n";
  DumpInterval(info.wholeRange, out, flags);
  // type runs from 0 to 4 and stops before ptWholeRange, which has no series and was written
  // above.
  for (int type = 0; type < kSeriesPeriodTypes; ++type) DumpSeries(info.SeriesOf(type), type, out, flags);
}
