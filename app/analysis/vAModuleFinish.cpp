#include <string>
#include <string_view>
#include <unordered_map>

#include "QolnLib/core/zvar.h"
#include "app/analysis/VisitCounting.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vShellLink.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/TextCase.h"

namespace {

// At most this many search engines are named in a phrase's info.
constexpr int kListedEngines = 5;

template <class F>
void ForEachVisit(vVisitCollection* visits, F f) {
  if (!visits) return;
  // List order is opening order, whatever a sort did to the index.
  for (auto* node = visits->visits.first; node; node = node->next)
    if (node->item) f(node->item);
}

bool KeepsPhraseCase(const vOneTimeIntervalInterest* interval) {
  if (interval->module) return interval->module->siteSettings.caseSensitiveKeywords;
  vParseHelper* helper = GetGlobalParseHelper();
  return helper && helper->caseSensitiveKeywords;
}

// The stored phrase: decoded, case-folded unless the site keeps case, and
// with '+' and TAB as blanks.
std::string StoredPhrase(const AnsiString& raw, bool keepCase) {
  std::string text = AnsiString(DecodeUrlText(raw)).str();
  if (!keepCase) text = FoldCase(text);
  for (char& c : text)
    if (c == '+' || c == '\t') c = ' ';
  return text;
}

void ListEngines(vOneStrCollectionItem* row) {
  row->info = std::make_unique<AnsiString>();
  vIntCollection2* engines = row->subCollection.get();
  if (!engines) return;
  engines->kind = 8;
  const int n = engines->GetCount();
  if (n == 1) {
    *row->info = engines->GetItemText(0);
    return;
  }
  // Largest counts first; the sort is ascending.
  for (int i = n - 1; i >= 0 && i >= n - kListedEngines; --i) {
    if (!row->info->IsEmpty()) *row->info += ",";
    *row->info += engines->GetItemText(i);
    row->info->cat_sprintf("(%d)", engines->GetItemCount(i));
  }
}

void CountKeywords(vStrCollection* keywords, const vOneStrCollectionItem* row) {
  const std::string& text = row->text.str();
  if (text.find(' ') != std::string::npos) {
    FOBJLIST<zvar> words;
    zvar(text.c_str()).SplitByCharQuoted(words, ' ');
    for (auto* node = words.first; node; node = node->next)
      if (node->item && !node->item->IsEmpty()) keywords->CountItem(node->item->View());
  } else if (vOneStrCollectionItem* word = keywords->CountItem(text)) {
    word->count += row->count - 1;
  }
}

}  // namespace

void CloseAllVisits(vVisitCollection* visits) {
  ForEachVisit(visits, [](vOneVisit* v) {
    // A visit closed before keeps no open request; closing it again would
    // count it twice.
    if (v->openHits != 0) UpdateVisit(v, nullptr, 0, kClosingTime);
  });
}

void FinishSearchPhrases(vOneTimeIntervalInterest* interval) {
  vStrCollection* phrases = interval->searchPhrases;
  vStrCollection* keywords = interval->searchKeywords;
  if (!phrases || !keywords) return;
  const bool keepCase = KeepsPhraseCase(interval);
  // Keywords follow from the phrases; a day finished again recounts them.
  keywords->Clear();
  bool renamed = false;
  for (int i = 0; i < phrases->rows.itemPtrs.count; ++i) {
    vOneStrCollectionItem* row = phrases->rows.itemPtrs.data[i];
    // Decoded rows carry an info text; counting never gives a raw row one.
    if (!row->info) {
      const std::string stored = StoredPhrase(row->text, keepCase);
      row->text = AnsiString(stored);
      row->hash = int16_t(StatTextHash(stored));
      renamed = true;
    }
    row->SortSubCollection();
    ListEngines(row);
    if (!row->text.IsEmpty()) CountKeywords(keywords, row);
  }
  if (renamed) phrases->RowsChanged();
}

namespace {

// The collection is filled afresh, so its records are made here with a hash
// map of positions: hosts are as many as visits, and the collection's own
// look-up scans its keys.
template <class Key>
void CountVisitStats(vOneTimeIntervalInterest* interval, vIntCollection3* target, Key key) {
  if (!target) return;
  target->Clear();
  std::unordered_map<int32_t, int32_t> positions;
  ForEachVisit(interval->visitors, [&](vOneVisit* v) {
    const int country = globalParseHelper ? globalParseHelper->GetCountryId(v->ip) : 0;
    const int32_t k = key(v, country);
    auto [at, added] = positions.try_emplace(k, target->keys.count);
    if (added) {
      target->keys.Add(k);
      target->stats.Add(vIntMultiStat{});
    }
    vIntMultiStat* stat = &target->stats.data[at->second];
    ++stat->visitors;
    stat->hits += v->hitsTotal;
    stat->outBytes += v->outBytesTotal;
    stat->inBytes += v->inBytesTotal;
    stat->countryId = country;
  });
}

template <class Lookup>
void CountVisitIds(vOneTimeIntervalInterest* interval, vIntCollection2* target, Lookup lookup) {
  if (!target) return;
  target->Clear();
  // Visits far outnumber the distinct client texts, and each lookup scans the
  // whole agent list; the texts stay with their visits for this walk.
  std::unordered_map<std::string_view, int32_t> known;
  ForEachVisit(interval->visitors, [&](vOneVisit* v) {
    const std::string_view client = v->client ? v->client->View() : std::string_view();
    if (!globalParseHelper) {
      target->AddKey(0);
      return;
    }
    auto [at, isNew] = known.try_emplace(client, 0);
    if (isNew) at->second = lookup(client);
    target->AddKey(at->second);
  });
}

}  // namespace

void CountVisitCountries(vOneTimeIntervalInterest* interval) {
  CountVisitStats(interval, interval->countries, [](vOneVisit*, int country) { return int32_t(country); });
}

void CountVisitHosts(vOneTimeIntervalInterest* interval) {
  CountVisitStats(interval, interval->hosts, [](vOneVisit* v, int) { return int32_t(v->ip); });
}

void CountVisitBrowsers(vOneTimeIntervalInterest* interval) {
  CountVisitIds(interval, interval->browsers, [](std::string_view c) { return globalParseHelper->GetBrowserNumber(c); });
}

void CountVisitSystems(vOneTimeIntervalInterest* interval) {
  CountVisitIds(interval, interval->operatingSystems,
                [](std::string_view c) { return globalParseHelper->GetOSNumber(c); });
}

void SortIntervalCollections(vOneTimeIntervalInterest* interval) {
  for (int k = 0; k < interval->catalogue.count; ++k)
    if (vCustomCollection* c = interval->catalogue.data[k]) c->Sort();
}

void SortIntervalRobots(vOneTimeIntervalInterest* interval) {
  if (interval->robots) interval->robots->Sort();
}

// Every step recounts what it derives, so a day that overlapping files
// opened again after it was finished is finished once more without counting
// anything twice.
void FinishInterval(vOneTimeIntervalInterest* interval) {
  if (!interval || interval->finished) return;
  CloseAllVisits(interval->visitors);
  FinishSearchPhrases(interval);
  CountVisitCountries(interval);
  CountVisitHosts(interval);
  CountVisitBrowsers(interval);
  CountVisitSystems(interval);
  SortIntervalCollections(interval);
  interval->finished = true;
}

void FinishStatistics(vAInfo* info) {
  if (!info) return;
  // Every day is finished, the last one read included, and so is a day that
  // files revisited after it had been finished.
  for (int i = 0; i < info->dates.itemPtrs.count; ++i) {
    ShellProgress(AnsiString(), -1);
    FinishInterval(info->dates.itemPtrs.data[i]);
  }
  FinishInterval(&info->wholeRange);
  for (int i = 0; i < info->dates.itemPtrs.count; ++i) SortIntervalRobots(info->dates.itemPtrs.data[i]);
  if (info->wholeRange.visitors) info->wholeRange.visitors->CalcTotals();
}

void vAModule::Finish() { FinishStatistics(&info); }
