// A finished day that late lines come back to opens again in part: its
// visits stay packed, and only the visits the late lines go on with and
// those they open are listed beside the store. Finishing it once more
// closes only those; what the closing counts is counted again in one walk
// that reads the stored visits, and their country and host rows change by
// the visits listed alone. No visit is unpacked, and none written anew.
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

// The visit's country and host rows, which hold its closed figures. Their
// records stay in the order the day's finishing made them, that of the
// visits, so the sorting that follows orders them as a finishing afresh.
void CountVisitPlacesOf(vOneTimeIntervalInterest* day, const vOneVisit& v, int sign) {
  const int country = day->module ? day->module->finishCountries.Of(v.ip, CountryOf) : CountryOf(v.ip);
  CountPlace(day->countries, country, country, v, sign);
  CountPlace(day->hosts, int32_t(v.ip), country, v, sign);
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
  if (!day->reopenedBeside) return ReopenInterval(day);
  CountVisitPlacesOf(day, *visit, -1);
  ReopenVisit(visit);
}

void FinishIntervalBeside(vOneTimeIntervalInterest* interval) {
  vVisitCollection* const visits = interval->visitors;
  auto* info = visits ? dynamic_cast<vAInfo*>(visits->spendCollector) : nullptr;
  // What the closing counts (entry and exit pages, robots, the visit
  // extremes) is counted afresh in one walk over the visits in opening
  // order, as a closing walk counts it: the visits listed are closed, the
  // stored ones read. None is written back.
  if (interval->entryPages) interval->entryPages->Clear();
  if (interval->exitPages) interval->exitPages->Clear();
  if (interval->robots) interval->robots->Clear();
  interval->ResetVisitExtremes();
  std::vector<const vOneVisit*> closed;
  // The browsers and systems are counted afresh from the visits' client
  // texts as the walk meets them, which outlive it with the store.
  std::vector<const vOptStr*> clients;
  if (visits) {
    clients.reserve(size_t(visits->GetCount()));
    visits->ForEachInOpeningOrder(
        [&closed, &clients, info](vOneVisit& v) {
          clients.push_back(v.client.get());
          if (v.openHits == 0) {
            if (info) info->CountClosedVisitAgain(&v);
            return;
          }
          UpdateVisitWithin(&v, nullptr, false, 0, kClosingTime, visit_counting_detail::TimeoutOf(&v));
          closed.push_back(&v);
        },
        false, false, true);
  }
  for (const vOneVisit* v : closed) CountVisitPlacesOf(interval, *v, 1);
  CountVisitClients(interval, clients);
  FinishSearchPhrases(interval);
  SortIntervalCollections(interval);
  interval->reopenedBeside = false;
  interval->finished = true;
}
