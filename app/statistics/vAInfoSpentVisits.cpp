
#include "app/statistics/StatisticsEngine.h"
#include "app/statistics/vAInfo.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"

namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

void CountPage(vStrCollection* rows, std::string_view page, uint32_t address, bool withAddress) {
  if (!rows || page.empty()) return;
  vOneStrCollectionItem* row = rows->CountItem(page);
  if (row && withAddress && address != kNoAddress) row->AddSubKey(int32_t(address));
}

// CountPage of a page the store numbered `piece`: its row is looked up by
// text once in a walk, then found by the number.
void CountNumberedPage(vStrCollection* rows, std::string_view page, uint32_t piece,
                       std::vector<vOneStrCollectionItem*>& found) {
  if (!rows || page.empty()) return;
  if (piece < found.size() && found[piece]) {
    ++found[piece]->count;
    return;
  }
  vOneStrCollectionItem* row = rows->CountItem(page);
  if (piece >= found.size()) found.resize(size_t(piece) + 1, nullptr);
  found[piece] = row;
}

int RobotOf(const vOneVisit& visit) {
  if (visit.robotId != -1) return visit.robotId;
  return globalParseHelper && visit.client ? globalParseHelper->GetRobotNumber(visit.client->View()) : 0;
}

}  // namespace

void vAInfo::CountClosedVisitAgain(vOneVisit* visit) {
  if (visit && visit->openHits == 0) CountSpentVisit(visit, visit->pagesTotal);
}

void vAInfo::AddSpentVisit(vOneVisit* visit) {
  if (visit) CountSpentVisit(visit, visit->openPages);
}

void vAInfo::CountSpentVisit(vOneVisit* visit, int32_t pages) {
  vVisitCollection* owner = visit->owner;
  const bool wholeRangeVisit = owner && owner->foldSpentVisits;
  // A day's visit belongs to its own day even when it is closed after the run
  // has moved on (files that overlap, the closing pass at the end).
  vOneTimeIntervalInterest* target = wholeRangeVisit ? &wholeRange : (owner && owner->interval ? owner->interval : curDate);

  if (target) {
    // A visit's length as its totals take it.
    target->FoldVisitExtremes(pages, visit->OpenLength());
    // A walk over its owner's visits may hold the visit's pages for it.
    const vVisitCollection::WalkedPath* walking = owner ? owner->WalkedPathOf(visit) : nullptr;
    const std::string_view entry = walking ? walking->Entry() : visit->pages.Entry();
    const std::string_view exit = walking ? walking->Exit() : visit->pages.Exit();
    // The whole range's closing walk hands over visits whose pages the store
    // has numbered: a page's rows are then found by its number.
    const vVisitCollection::WalkedPath* walked = wholeRangeVisit && target == &wholeRange ? walking : nullptr;
    if (walked && walked->walk != walkedPages_.walk) walkedPages_ = WalkedPages{walked->walk, {}, {}, {}};
    if (entry != exit) {
      if (walked && walked->entryIsFirst)
        CountNumberedPage(target->entryPages, entry, walked->pieces.front(), walkedPages_.entries);
      else
        CountPage(target->entryPages, entry, visit->ip, !wholeRangeVisit);
      if (walked && walked->exitIsLast)
        CountNumberedPage(target->exitPages, exit, walked->pieces.back(), walkedPages_.exits);
      else
        CountPage(target->exitPages, exit, visit->ip, !wholeRangeVisit);
    }
    const size_t pathLength = walking ? walking->PathLength() : visit->pages.Path().size();
    const bool joinsPages = walking ? walking->PathJoinsPages()
                                    : visit->pages.Path().find('*') != std::string_view::npos;
    if (wholeRangeVisit && pathLength >= 2 && joinsPages) {
      if (pathsAside && target == &wholeRange && walking && walking->pagesHere)
        pathsAside->Add(walking->pieces, *walking->numbering);
      else if (pathsAside && target == &wholeRange)
        pathsAside->Add(visit->pages.Path());
      else if (walked && target->visitPaths)
        target->visitPaths->CountItem(pathLength, walked->pieces, *walked->numbering, walkedPages_.pathPages);
      else
        target->visitPaths->CountItem(walking ? walking->Path() : visit->pages.Path());
    }
  }

  if (const int robot = RobotOf(*visit); robot != 0) {
    vOneTimeIntervalInterest* robotsOf = wholeRangeVisit ? &wholeRange : (owner ? owner->interval : nullptr);
    if (robotsOf && robotsOf->robots) robotsOf->robots->AddKey(robot);
  }
}
