// A finished day that late lines come back to opens again in part: its
// visits stay packed, and only the visits the late lines go on with (taken
// back from what the day's finishing counted) and those they open are
// listed, closed and counted when the day is finished once more. The cost
// follows the late lines, not the day's size. Whatever cannot be taken back
// exactly opens the day whole, as a day whose visits are not packed opens.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/analysis/VisitCounting.h"
#include "app/analysis/vAModule.h"
#include "app/statistics/StatisticsEngine.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"

namespace {

int CountryOfVisit(const vOneVisit& v) { return globalParseHelper ? globalParseHelper->GetCountryId(v.ip) : 0; }

// The visit's figures added to (sign 1) or taken from (-1) its row.
void CountPlace(vIntCollection3* rows, int32_t key, int country, const vOneVisit& v, int sign) {
  if (!rows) return;
  vIntMultiStat* stat = nullptr;
  if (sign > 0) {
    stat = rows->AddKeyStat(key);
  } else if (const int at = rows->FindKey(key); at >= 0) {
    stat = &rows->stats.data[at];
  }
  if (!stat) return;
  stat->visitors += sign;
  stat->hits += sign * v.hitsTotal;
  stat->outBytes += sign * v.outBytesTotal;
  stat->inBytes += sign * v.inBytesTotal;
  stat->countryId = country;
}

void CountClient(vIntCollection2* rows, int32_t key, int sign) {
  if (!rows) return;
  if (sign > 0) {
    rows->AddKey(key);
  } else if (const int at = rows->FindKey(key); at >= 0) {
    --rows->counts.data[at];
  }
}

// What the day's finishing derives from one closed visit apart from its
// closing: its country, host, browser and system rows.
void CountVisitRows(vOneTimeIntervalInterest* day, const vOneVisit& v, int sign) {
  const int country = CountryOfVisit(v);
  CountPlace(day->countries, country, country, v, sign);
  CountPlace(day->hosts, int32_t(v.ip), country, v, sign);
  int32_t browser = 0, system = 0;
  if (globalParseHelper) {
    const std::string_view client = v.client ? v.client->View() : std::string_view();
    if (day->browsers) browser = globalParseHelper->GetBrowserNumber(client);
    if (day->operatingSystems) system = globalParseHelper->GetOSNumber(client);
  }
  CountClient(day->browsers, browser, sign);
  CountClient(day->operatingSystems, system, sign);
}

// Page rows, and addresses of a row, that taking visits back left at none
// go; the rest stand in the order they were made, as a closing walk counting
// them afresh would have made them, for the sorting that follows.
void SettlePageRows(vStrCollection* rows) {
  if (!rows) return;
  for (int i = rows->rows.itemPtrs.count - 1; i >= 0; --i) {
    vOneStrCollectionItem* row = rows->rows.itemPtrs.data[i];
    if (row->count <= 0) {
      rows->DeleteItems(i, i);
      continue;
    }
    if (vIntCollection2* addresses = row->subCollection.get())
      for (int k = addresses->counts.count - 1; k >= 0; --k)
        if (addresses->counts.data[k] <= 0) addresses->DeleteItems(k, k);
  }
  rows->rows.UpdateIndex(rows->rows.itemPtrs);
  rows->RowsChanged();
}

}  // namespace

void ReopenIntervalBeside(vOneTimeIntervalInterest* interval) {
  if (!interval || !interval->finished) return;
  if (!interval->visitors || !interval->visitors->ListBesideStore()) return ReopenInterval(interval);
  interval->finished = false;
  interval->reopenedBeside = true;
}

void TakeBackFinishedVisit(vOneVisit* visit) {
  vVisitCollection* const owner = visit ? visit->owner : nullptr;
  vOneTimeIntervalInterest* const day = owner ? owner->interval : nullptr;
  if (!day || visit->openHits != 0) return;
  auto* info = dynamic_cast<vAInfo*>(owner->spendCollector);
  if (!day->reopenedBeside || !info || !info->TakeBackSpentVisit(*visit)) return ReopenInterval(day);
  CountVisitRows(day, *visit, -1);
  ReopenVisit(visit);
}

void FinishIntervalBeside(vOneTimeIntervalInterest* interval) {
  vVisitCollection* const visits = interval->visitors;
  // The visits listed are those taken back and those opened since; the
  // others stay closed and counted. In opening order, as a closing walk.
  std::vector<vOneVisit*> open;
  if (visits)
    for (auto* node = visits->visits.first; node; node = node->next)
      if (node->item->openHits != 0) open.push_back(node->item);
  std::sort(open.begin(), open.end(), [](const vOneVisit* a, const vOneVisit* b) { return a->opened < b->opened; });
  // The extremes may have been a visit's that changed since: told again
  // from the closed visits, then from those closed below.
  interval->ResetVisitExtremes();
  if (visits) {
    visits->ForEachStoredSpan([interval](int32_t pages, double first, double last) {
      interval->FoldVisitExtremes(pages, std::fabs(last - first));
    });
    for (auto* node = visits->visits.first; node; node = node->next)
      if (const vOneVisit* v = node->item; v->openHits == 0)
        interval->FoldVisitExtremes(v->pagesTotal, std::fabs(v->lastTime - v->firstTime));
  }
  for (vOneVisit* v : open) UpdateVisitWithin(v, nullptr, false, 0, kClosingTime, visit_counting_detail::TimeoutOf(v));
  SettlePageRows(interval->entryPages);
  SettlePageRows(interval->exitPages);
  for (const vOneVisit* v : open) CountVisitRows(interval, *v, 1);
  FinishSearchPhrases(interval);
  SortIntervalCollections(interval);
  interval->reopenedBeside = false;
  interval->finished = true;
}
