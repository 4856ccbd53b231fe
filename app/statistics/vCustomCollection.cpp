/*
 * Gives a statistic of one 64-bit total and serves as the base the row-holding collections
 * override. Construction sets the translated titles and a starting set of columns. Each figure
 * accessor then reads the same total whatever the position, while text, sorting, merging and
 * deletion do nothing or return empty results until a derived class replaces them.
 */
#include "app/statistics/vCustomCollection.h"

#include "QolnLib/services/vChanFilt.h"

vStatisticsEngine* globalParseHelper = nullptr;

AnsiString RenderStatText(const char* text) {
  // With no filter object the text comes back as given, so a collection can be built while
  // globalChanFilt is null.
  return globalChanFilt ? globalChanFilt->Render(text, false) : AnsiString(text);
}

vCustomCollection::vCustomCollection(vAModule* owner) : module(owner) {
  // The six translated defaults are rendered in this order, as the language
  // recorder sees them.
  firstCountTitle = RenderStatText("Hits");
  secondCountTitle = RenderStatText("Visitors");
  outBytesTitle = RenderStatText("Outgoing traffic,MB");
  inBytesTitle = RenderStatText("Incoming traffic,MB");
  firstCountPercentTitle = "%";
  secondCountPercentTitle = "%";
  outBytesPercentTitle = "%";
  inBytesPercentTitle = "%";
  infoTitle = RenderStatText("Info");
  columns.Add(tcKey);
  columns.Add(tcSecondCount);
  columns.Add(tcSecondCountShare);
  byteUnitName = RenderStatText("MB");
}

vCustomCollection::~vCustomCollection() = default;

bool vCustomCollection::IsAscending() {
  const int n = GetCount();
  if (n <= 0) return true;
  // Only the two end rows are compared, which tells the direction of rows already sorted: counts
  // 3, 7, 9 give 9 > 3, true. Equal ends, a single row included, give false.
  if (sortMode == 1) return GetItemCount2(n - 1) > GetItemCount2(0);
  if (sortMode == 2) return GetItemCount(n - 1) > GetItemCount(0);
  return true;
}

long double vCustomCollection::GetSummaryValue() {
  // A divisor of 0 (never set by the system) shows the plain total instead of
  // an infinite value.
  if (summaryDivisor == 0) return static_cast<long double>(total);
  // Both sides are converted before dividing, so the fraction survives: a total of 3 with divisor
  // 2 gives 1.5.
  return static_cast<long double>(total) / static_cast<long double>(summaryDivisor);
}

int vCustomCollection::GetCount() { return 1; }

AnsiString vCustomCollection::GetItemText(int /*position*/) { return AnsiString(); }

void vCustomCollection::Sort() {}

void vCustomCollection::Clear() { total = 0; }

vCustomCollection* vCustomCollection::CreateInstance() { return nullptr; }

void vCustomCollection::DeleteItems(int /*first*/, int /*last*/) {}

void vCustomCollection::AddItemFrom(vCustomCollection* /*other*/, int /*position*/) {}

bool vCustomCollection::FindItemFrom(vCustomCollection* /*other*/, int /*position*/, int* /*outPosition*/) {
  return false;
}

// Keeps the low 32 bits of the total; the byte accessors below return all 64.
int32_t vCustomCollection::GetItemCount(int /*position*/) { return static_cast<int32_t>(static_cast<uint32_t>(total)); }

int32_t vCustomCollection::GetItemCount2(int /*position*/) { return static_cast<int32_t>(static_cast<uint32_t>(total)); }

int64_t vCustomCollection::GetItemOutBytes(int /*position*/) { return static_cast<int64_t>(total); }

int64_t vCustomCollection::GetItemInBytes(int /*position*/) { return static_cast<int64_t>(total); }

AnsiString vCustomCollection::GetItemInfo(int /*position*/) { return AnsiString(); }
