/*
 * Holds the display settings of the collection kinds as a constant table and applies them to
 * collections as they are registered. RegisterCollection takes the catalogue's length as the new
 * collection's kind, appends it and fetches that kind's row through KindSettings. The order of
 * registration therefore decides what a collection becomes: leaving one out gives those after it a
 * different kind. Texts go through RenderStatText at that moment and the results are stored in the
 * collection.
 */
#include "app/statistics/CollectionCatalogue.h"

namespace {

// Position matters: entry i goes to periodNames[i], so index 1 is the weekday, and the length must
// match the bound of the loop in RegisterCollection.
constexpr const char* kPeriodNames[5] = {"Hour", "Day of Week", "Day of month", "Month", "Date"};

// Shorthands for the table below.
constexpr bool Y = true;
constexpr bool N = false;

// title, count caption, code-2 header, code-3 header, code-7 header, code-8
// header, code-10 header; columns and their number; bars, MB, label flags,
// sort mode, full legend keys.
constexpr vKindSettings kKinds[kCollectionKindCount] = {
    {"Pages", "Hits count", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, N},
    {"Files", "Downloads count", "Downloads count", nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6, 4}, 5, Y, N, 0, 0, N},
    {"Images", "Visits count", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6, 4}, 5, Y, N, 0, 0, N},
    {"Folders", "Hits count", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6, 4}, 5, Y, N, 0, 0, N},
    {"Entry pages", "Visits count", "Visits count", nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, N},
    {"Exit pages", "Visits count", "Visits count", nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, N},
    {"Referring urls", "Visitors", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, Y},
    {"Referring sites", "Visitors", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, Y},
    {"Search engines", "Visitors", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, N, N, 0, 0, Y},
    {"Search phrases", "Searches", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6, 10}, 5, Y, N, 0, 2, Y},
    {"Search keywords", "Searches", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, Y},
    {"Robots", "Visits count", "Visits count", nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, N},
    {"Countries", "Visits count", nullptr, nullptr, "% of Visitors", "Outgoing, %", nullptr, {11, 1, 3, 7, 4, 8}, 6, N, N,
     kChartLabelPercent, 0, N},
    {"Operating systems", "Count", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 3, 7}, 4, N, N, kChartLabelPercent, 0, N},
    {"Browsers", "Count", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 3, 7}, 4, N, N, kChartLabelPercent, 0, N},
    {"Paths thru site", "Count", "Count", nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, N},
    {"File types", "Count", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, N},
    {"Visitors", "Count", "Hits", "Pageviews", nullptr, nullptr, "Country", {11, 1, 2, 3, 4, 10}, 6, N, Y, 0, 0, N},
    {"Hits", "Count", "Hits", nullptr, nullptr, nullptr, nullptr, {1, 2, 6}, 3, N, N, 0, 0, N},
    {"Direct requests", "Count", "Count", nullptr, nullptr, nullptr, nullptr, {1, 2, 6}, 3, N, N, 0, 0, N},
    {"Outgoing traffic", "MBytes", "MBytes", nullptr, nullptr, nullptr, nullptr, {1, 4, 8}, 3, N, Y, 0, 0, N},
    {"Incoming traffic", "MBytes", "MBytes", nullptr, nullptr, nullptr, nullptr, {1, 5, 9}, 3, N, Y, 0, 0, N},
    {"Missing Files", "", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 10}, 4, Y, N, 0, 0, N},
    {"Page referring URLs", "", nullptr, nullptr, nullptr, nullptr, "Page", {11, 1, 2, 6, 10}, 5, Y, N, 0, 0, N},
    {"Site root referring URLs", "", nullptr, nullptr, nullptr, nullptr, nullptr, {11, 1, 2, 6}, 4, Y, N, 0, 0, N},
    {"File referring URLs", "", nullptr, nullptr, nullptr, nullptr, "File", {11, 1, 2, 6, 10}, 5, Y, N, 0, 0, N},
    {"Image referring URLs", "", nullptr, nullptr, nullptr, nullptr, "Image", {11, 1, 2, 6, 10}, 5, Y, N, 0, 0, N},
    {"Icon referring URLs", "", nullptr, nullptr, nullptr, nullptr, "Icon", {11, 1, 2, 6, 10}, 5, Y, N, 0, 0, N},
    {"Video referring URLs", "", nullptr, nullptr, nullptr, nullptr, "Video", {11, 1, 2, 6, 10}, 5, Y, N, 0, 0, N},
    {"Audio referring URLs", "", nullptr, nullptr, nullptr, nullptr, "Audio", {11, 1, 2, 6, 10}, 5, Y, N, 0, 0, N},
    {"Hosts", "Count", "Hits", "Visitors", nullptr, nullptr, "Country", {11, 1, 2, 3, 4, 10}, 6, N, Y, 0, 0, N},
};

void SetRendered(AnsiString& field, const char* text) {
  if (text) field = RenderStatText(text);
}

}  // namespace

// The kind is the row number, so the rows must keep the order of vCollectionKind: 17 gives
// "Visitors", 30 gives "Hosts". A table with too few rows still compiles, leaving rows whose title
// and valueCaption are null, and RegisterCollection dereferences valueCaption.
const vKindSettings* KindSettings(int kind) {
  return kind >= 0 && kind < kCollectionKindCount ? &kKinds[kind] : nullptr;
}

void RegisterCollection(vArray<vCustomCollection*>& catalogue, vCustomCollection* collection) {
  // A null takes up no position, so the next collection gets the kind.
  if (!collection) return;
  // Read before Add, so the first collection gets 0 and the eighteenth 17; read afterwards, the
  // kinds would be one too high.
  collection->kind = catalogue.count;
  catalogue.Add(collection);
  for (int i = 0; i < 5; ++i) collection->periodNames[i] = RenderStatText(kPeriodNames[i]);
  // Cleared because Add below appends; a collection registered again would otherwise keep its
  // former columns in front. A kind past the table ends up with none.
  collection->columns.SetSize(0);

  const vKindSettings* k = KindSettings(collection->kind);
  if (!k) {
    collection->title = RenderStatText(kUnknownKindTitle);
    return;
  }
  collection->title = RenderStatText(k->title);
  // The empty captions stay empty in every language.
  collection->valueCaption = *k->valueCaption ? RenderStatText(k->valueCaption) : AnsiString();
  // Kind 12 shows the use of null: its two percent headers are replaced, while the other three
  // fields keep what they held.
  SetRendered(collection->firstCountTitle, k->firstCountTitle);
  SetRendered(collection->secondCountTitle, k->secondCountTitle);
  SetRendered(collection->secondCountPercentTitle, k->secondCountPercentTitle);
  SetRendered(collection->outBytesPercentTitle, k->outBytesPercentTitle);
  SetRendered(collection->infoTitle, k->infoTitle);
  // Bounded by columnCount because the array has six places and the unused ones hold 0, as after
  // the three codes of kind 18.
  for (int i = 0; i < k->columnCount; ++i) collection->columns.Add(k->columns[i]);
  // The settings from here on are switched on but not off: a collection registered first as kind 0
  // and later as kind 8 still has topChartBars 1.
  if (k->bars) collection->topChartBars = 1;
  if (k->megabytes) collection->summaryDivisor = kMegabyte;
  if (k->chartLabelFlags) collection->chartLabelFlags = k->chartLabelFlags;
  if (k->sortMode) collection->sortMode = k->sortMode;
  if (k->fullKeyInLegend) collection->fullKeyInLegend = 1;
}
