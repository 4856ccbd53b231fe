// vVisitCollection: the "Visitors" collection of an interval. It holds the
// visits of the interval's clients in the order they were opened; its rows are
// visits, read through the collection slots by position in the list's pointer
// index, which Sort reorders while the list keeps the opening order.
//
// The analysis opens and extends visits here and hands every visit that closes
// to spendCollector; at the end of a run CalcTotals sums the whole-range
// collection's visits into `totals` for the report's summary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/core/vDualList.h"
#include "app/statistics/FlatIndex.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vSpendCollector.h"

class vOneTimeIntervalInterest;

class vVisitCollection : public vCustomCollection {
public:
  // Set only on the whole-range interval's collection: its closed visits are
  // folded into the whole-range statistics, all others into the current date.
  bool foldSpentVisits = false;
  // Sums over all visits (CalcTotals); only the five sums and the two times
  // are ever given values.
  vOneVisit totals;
  // Receives each visit that closes here; not owned. Null until the builder
  // of the interval links it, and for ever in a CreateInstance copy, so
  // closing code must skip it when null.
  vSpendCollector* spendCollector = nullptr;
  vOneTimeIntervalInterest* interval = nullptr;  // the holder; not owned
  vDualList<vOneVisit> visits;

  explicit vVisitCollection(vAModule* owner);
  ~vVisitCollection() override;

  long double GetSummaryValue() override;
  int GetCount() override;
  AnsiString GetItemText(int position) override;
  // Fewer closed hits first; of equal hits, more closed pages first.
  void Sort() override;
  void Clear() override;
  vCustomCollection* CreateInstance() override;
  // Deletes the visits at list positions first..last; the index follows the list.
  void DeleteItems(int first, int last) override;
  // Appends a deep copy of the other collection's visit, owner included.
  void AddItemFrom(vCustomCollection* other, int position) override;
  // Whether a visit of the other visit's address is here (newest first).
  bool FindItemFrom(vCustomCollection* other, int position, int* outPosition) override;
  int32_t GetItemCount(int position) override;
  int32_t GetItemCount2(int position) override;
  int64_t GetItemOutBytes(int position) override;
  int64_t GetItemInBytes(int position) override;
  // The country name of the visit's address; empty without an engine.
  AnsiString GetItemInfo(int position) override;

  // The visit at an index position, or null outside 0..GetCount()-1.
  vOneVisit* Visit(int position) const {
    if (packed_) Unpack();
    return position >= 0 && position < visits.itemPtrs.count ? visits.itemPtrs.data[position] : nullptr;
  }

  // A finished day's visits are seldom read again (its count is), yet a large
  // log has many: they are packed into a few blocks of bytes, the texts of
  // their click paths kept once each, until something reads them. While
  // packed, `visits` is empty; every operation of the collection unpacks
  // them first, in their list and index order as they were.
  void Pack();
  void Unpack() const;
  bool IsPacked() const { return packed_ != nullptr; }

  // The newest visit of the address whatever its client; its position (or -1)
  // goes to outPosition when given.
  vOneVisit* FindByAddress(uint32_t address, int* outPosition = nullptr) const;
  vOneVisit* FindVisit(uint32_t address, int* outPosition = nullptr) const { return FindByAddress(address, outPosition); }
  // The visit of this address and client key that a request at `time` (days)
  // continues: the client's newest visit, while its last request lies within
  // the visit time-out. Visits stay in opening order, not in order of their
  // last request, so a client's open visit may lie behind long-quiet ones.
  vOneVisit* FindActiveVisit(uint32_t address, int16_t clientKey, int* outPosition, double time) const;
  // Starts loading what FindActiveVisit reads first.
  void PrefetchClient(uint32_t address, int16_t clientKey) const {
    if (!packed_) newestOfClient.Prefetch(ClientOf(address, clientKey));
  }
  // Recomputes the sums of `totals` from every visit.
  void CalcTotals();

  // The visit time-out in days of the module's site settings (30 minutes
  // while no engine is installed).
  double MaxSessionTime() const;

private:
  // Each client's newest visit, so a request finds its visit without a walk
  // over the list. A visit added is keyed at the next search, by the address
  // and client it has then: whoever adds it may fill those in after adding.
  // Any removal marks the index stale and the next search rebuilds it from
  // the list.
  mutable FlatIndex<vOneVisit*> newestOfClient;
  mutable std::vector<vOneVisit*> notKeyedYet;
  mutable bool newestStale = false;

  // The packed visits: their bytes in list order, the index order, the
  // texts of the click paths' pieces and the client texts they name.
  struct Packed {
    std::string bytes;
    std::vector<uint32_t> order;  // index position -> list position
    std::vector<std::string> pieces;
    std::vector<std::shared_ptr<const vOptStr>> clients;
    int32_t count = 0;
  };
  mutable std::unique_ptr<Packed> packed_;

  static uint64_t ClientOf(uint32_t address, int16_t clientKey) {
    return uint64_t(address) << 16 | uint16_t(clientKey);
  }
  void RebuildNewestOfClient() const;
  void KeyNewVisits() const;
  void ZeroTotals();
};
