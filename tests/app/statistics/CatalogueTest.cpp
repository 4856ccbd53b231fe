/*
 * Checks how a collection gets its identity from its place in the catalogue. RegisterCollection
 * appends the collection, takes the position as its kind and applies the titles, columns and
 * settings of that kind. The tests compare this with a table of expected values, both on
 * registered collections and on what KindSettings returns, then cover positions past the last
 * kind, repeated registration and a catalogue filled again after a reset. Titles are translated
 * while registering, so the language table has to be active at that moment and not later.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "QolnLib/services/vChanFilt.h"
#include "app/statistics/CollectionCatalogue.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vVisitCollection.h"

namespace {

// Copies the column codes so that a failed comparison prints both lists. Order counts as well as
// content: {1, 2} and {2, 1} differ.
std::vector<int> Columns(const vCustomCollection& c) { return std::vector<int>(c.columns.data, c.columns.data + c.columns.count); }

// One row of expected values. The table is indexed by kind as well as looped over, so row n must
// describe kind n, without gaps.
struct KindCase {
  int kind;
  const char* title;
  const char* caption;
  const char* firstCount;   // code-2 header after registration
  const char* secondCount;  // code-3 header
  const char* info;         // code-10 header
  std::vector<int> columns;
  int bars;
  int divisor;
  int labels;
  int sortMode;
};

// Every kind as the report expects it; headers a kind leaves alone keep the
// class defaults "Hits", "Visitors" and "Info".
const std::vector<KindCase> kKinds = {
    {0, "Pages", "Hits count", "Hits", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {1, "Files", "Downloads count", "Downloads count", "Visitors", "Info", {11, 1, 2, 6, 4}, 1, 1, 0, 0},
    {2, "Images", "Visits count", "Hits", "Visitors", "Info", {11, 1, 2, 6, 4}, 1, 1, 0, 0},
    {3, "Folders", "Hits count", "Hits", "Visitors", "Info", {11, 1, 2, 6, 4}, 1, 1, 0, 0},
    {4, "Entry pages", "Visits count", "Visits count", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {5, "Exit pages", "Visits count", "Visits count", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {6, "Referring urls", "Visitors", "Hits", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {7, "Referring sites", "Visitors", "Hits", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {8, "Search engines", "Visitors", "Hits", "Visitors", "Info", {11, 1, 2, 6}, 0, 1, 0, 0},
    {9, "Search phrases", "Searches", "Hits", "Visitors", "Info", {11, 1, 2, 6, 10}, 1, 1, 0, 2},
    {10, "Search keywords", "Searches", "Hits", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {11, "Robots", "Visits count", "Visits count", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {12, "Countries", "Visits count", "Hits", "Visitors", "Info", {11, 1, 3, 7, 4, 8}, 0, 1, 1, 0},
    {13, "Operating systems", "Count", "Hits", "Visitors", "Info", {11, 1, 3, 7}, 0, 1, 1, 0},
    {14, "Browsers", "Count", "Hits", "Visitors", "Info", {11, 1, 3, 7}, 0, 1, 1, 0},
    {15, "Paths thru site", "Count", "Count", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {16, "File types", "Count", "Hits", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {17, "Visitors", "Count", "Hits", "Pageviews", "Country", {11, 1, 2, 3, 4, 10}, 0, 1048576, 0, 0},
    {18, "Hits", "Count", "Hits", "Visitors", "Info", {1, 2, 6}, 0, 1, 0, 0},
    {19, "Direct requests", "Count", "Count", "Visitors", "Info", {1, 2, 6}, 0, 1, 0, 0},
    {20, "Outgoing traffic", "MBytes", "MBytes", "Visitors", "Info", {1, 4, 8}, 0, 1048576, 0, 0},
    {21, "Incoming traffic", "MBytes", "MBytes", "Visitors", "Info", {1, 5, 9}, 0, 1048576, 0, 0},
    {22, "Missing Files", "", "Hits", "Visitors", "Info", {11, 1, 2, 10}, 1, 1, 0, 0},
    {23, "Page referring URLs", "", "Hits", "Visitors", "Page", {11, 1, 2, 6, 10}, 1, 1, 0, 0},
    {24, "Site root referring URLs", "", "Hits", "Visitors", "Info", {11, 1, 2, 6}, 1, 1, 0, 0},
    {25, "File referring URLs", "", "Hits", "Visitors", "File", {11, 1, 2, 6, 10}, 1, 1, 0, 0},
    {26, "Image referring URLs", "", "Hits", "Visitors", "Image", {11, 1, 2, 6, 10}, 1, 1, 0, 0},
    {27, "Icon referring URLs", "", "Hits", "Visitors", "Icon", {11, 1, 2, 6, 10}, 1, 1, 0, 0},
    {28, "Video referring URLs", "", "Hits", "Visitors", "Video", {11, 1, 2, 6, 10}, 1, 1, 0, 0},
    {29, "Audio referring URLs", "", "Hits", "Visitors", "Audio", {11, 1, 2, 6, 10}, 1, 1, 0, 0},
    {30, "Hosts", "Count", "Hits", "Visitors", "Country", {11, 1, 2, 3, 4, 10}, 0, 1048576, 0, 0},
};

// Fresh collections registered in kind order into one catalogue.
struct Registered {
  // Keeps the collections alive; the catalogue below holds only plain pointers to them.
  std::vector<std::unique_ptr<vCustomCollection>> owned;
  vArray<vCustomCollection*> catalogue;

  // Kinds follow from the order of the loop: the first collection becomes kind 0 and the last n -
  // 1, so reaching kind 22 takes n = 23.
  explicit Registered(int n) {
    for (int i = 0; i < n; ++i) {
      // The plain base class is enough, since registration works through vCustomCollection.
      // Starting from a new object each time means that whatever differs from the class defaults
      // was set by registration.
      owned.push_back(std::make_unique<vCustomCollection>(nullptr));
      RegisterCollection(catalogue, owned.back().get());
    }
  }
};

}  // namespace

TEST(CatalogueTest, EveryKindGetsItsTitlesColumnsAndSettings) {
  // Fatal because the table tests index kKinds by every kind up to the count; a new kind needs a
  // new row first.
  ASSERT_EQ(int(kKinds.size()), kCollectionKindCount);
  Registered r(kCollectionKindCount);
  ASSERT_EQ(r.catalogue.count, 31);
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(k.kind));
    const vCustomCollection& c = *r.catalogue.data[k.kind];
    // Registration must store the collection itself at the position of its kind, not another
    // object with the same settings.
    EXPECT_EQ(&c, r.owned[size_t(k.kind)].get());
    EXPECT_EQ(c.kind, k.kind);
    EXPECT_EQ(c.title, k.title);
    EXPECT_EQ(c.valueCaption, k.caption);
    EXPECT_EQ(c.firstCountTitle, k.firstCount);
    EXPECT_EQ(c.secondCountTitle, k.secondCount);
    EXPECT_EQ(c.infoTitle, k.info);
    // Countries is the only kind with percent headers of its own; the other kinds keep the "%" the
    // constructor set.
    EXPECT_EQ(c.secondCountPercentTitle, k.kind == 12 ? "% of Visitors" : "%");
    EXPECT_EQ(c.outBytesPercentTitle, k.kind == 12 ? "Outgoing, %" : "%");
    EXPECT_EQ(c.firstCountPercentTitle, "%");
    EXPECT_EQ(c.inBytesPercentTitle, "%");
    EXPECT_EQ(Columns(c), k.columns);
    EXPECT_EQ(c.topChartBars, k.bars);
    // Byte totals are shown in megabytes through this divisor: 1048576 for kinds 20 and 21.
    // Visitors and hosts, 17 and 30, carry it too, and the remaining kinds use 1.
    EXPECT_EQ(c.summaryDivisor, k.divisor);
    EXPECT_EQ(c.chartLabelFlags, k.labels);
    EXPECT_EQ(c.sortMode, k.sortMode);
    EXPECT_EQ(c.fullKeyInLegend, 1);
    const char* periods[5] = {"Hour", "Day of Week", "Day of month", "Month", "Date"};
    // The constructor leaves these names empty, so they come from registration and are the same
    // for every kind.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(c.periodNames[p], periods[p]);
    // What no kind touches.
    EXPECT_EQ(c.byteUnit, 1048576);
    EXPECT_EQ(c.maxTableRows, 50);
    EXPECT_EQ(c.topChartItems, 6);
    EXPECT_EQ(c.summaryChart, 1);
    EXPECT_EQ(c.outBytesTitle, "Outgoing traffic,MB");
    EXPECT_EQ(c.inBytesTitle, "Incoming traffic,MB");
    EXPECT_TRUE(c.headerLine.IsEmpty());
  }
}

// The test above looks at registered collections and this one at the settings table itself. Held
// against the same expected rows, the two cannot drift apart unnoticed.
TEST(CatalogueTest, TheTableAgreesWithWhatRegistrationDoes) {
  for (int kind = 0; kind < kCollectionKindCount; ++kind) {
    const vKindSettings* s = KindSettings(kind);
    // Fatal, because the next lines read through the pointer.
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->title, kKinds[size_t(kind)].title);
    EXPECT_EQ(std::vector<int>(s->columns, s->columns + s->columnCount), kKinds[size_t(kind)].columns);
  }
  // Valid kinds run from 0 to 30. One step outside on either side gives null, not a neighbouring
  // entry.
  EXPECT_EQ(KindSettings(-1), nullptr);
  EXPECT_EQ(KindSettings(31), nullptr);
}

TEST(CatalogueTest, APositionPastTheLastKindIsAnUnknownObjectWithoutColumns) {
  // Collections 0 to 30 use up the known kinds, so the last two of the 33 land on positions 31 and
  // 32.
  Registered r(33);
  for (int kind : {31, 32}) {
    const vCustomCollection& c = *r.catalogue.data[kind];
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.title, "unknown object");
    // The columns are emptied even without settings for the kind: a new collection starts with 1,
    // 3 and 7, and none of them remains.
    EXPECT_EQ(c.columns.count, 0);
    EXPECT_TRUE(c.valueCaption.IsEmpty());
    EXPECT_EQ(c.firstCountTitle, "Hits");
    EXPECT_EQ(c.topChartBars, 0);
    EXPECT_EQ(c.summaryDivisor, 1);
    // The period names are set for an unknown kind as well, unlike the value caption, which stays
    // empty.
    EXPECT_EQ(c.periodNames[4], "Date");
  }
}

TEST(CatalogueTest, RegisteringTwiceAppendsTwiceAndKeepsTheLaterKind) {
  vArray<vCustomCollection*> catalogue;
  vCustomCollection a(nullptr), b(nullptr);
  RegisterCollection(catalogue, &a);
  RegisterCollection(catalogue, &b);
  // The same object now stands at positions 0 and 2 but has room for one kind only. The later call
  // wins, so slot 0 holds a collection that says it is kind 2, and position and kind no longer
  // agree there.
  RegisterCollection(catalogue, &a);
  ASSERT_EQ(catalogue.count, 3);
  EXPECT_EQ(catalogue.data[0], &a);
  EXPECT_EQ(catalogue.data[2], &a);
  EXPECT_EQ(a.kind, 2);
  EXPECT_EQ(a.title, "Images");
  EXPECT_EQ(b.kind, 1);
  // A null collection is skipped without using up a position, so the kinds of later ones do not
  // shift.
  RegisterCollection(catalogue, nullptr);
  EXPECT_EQ(catalogue.count, 3);
}

// A reset registers the same collections into an emptied catalogue: their
// columns are replaced, and settings of an earlier kind that the new kind does
// not name stay.
TEST(CatalogueTest, ColumnsAreReplacedAndUnnamedSettingsKept) {
  vArray<vCustomCollection*> catalogue;
  vVisitCollection visitors(nullptr);
  // Filled with Add directly, because RegisterCollection ignores null. The 17 empty places make
  // the next registration land on position 17, the visitors.
  for (int i = 0; i < 17; ++i) catalogue.Add(nullptr);
  RegisterCollection(catalogue, &visitors);
  EXPECT_EQ(visitors.kind, 17);
  EXPECT_EQ(Columns(visitors), (std::vector<int>{11, 1, 2, 3, 4, 10}));
  RegisterCollection(catalogue, &visitors);  // kind 18 now
  EXPECT_EQ(Columns(visitors), (std::vector<int>{1, 2, 6}));
  EXPECT_EQ(visitors.title, "Hits");
  // A new collection registered as kind 18 would have divisor 1 and "Visitors" here. Kind 18 names
  // neither setting, so the values of kind 17 remain. Whoever registers one object under changing
  // kinds has to expect such leftovers.
  EXPECT_EQ(visitors.summaryDivisor, 1048576);
  EXPECT_EQ(visitors.secondCountTitle, "Pageviews");

  // Emptying the catalogue drops the pointers only; the collection lives on the stack and keeps
  // its settings. Registered at position 17 again, it gets back the six columns and the title that
  // kind 18 had replaced.
  catalogue.SetSize(0);
  for (int i = 0; i < 17; ++i) catalogue.Add(nullptr);
  RegisterCollection(catalogue, &visitors);
  EXPECT_EQ(Columns(visitors), (std::vector<int>{11, 1, 2, 3, 4, 10}));
  EXPECT_EQ(visitors.title, "Visitors");
}

TEST(CatalogueTest, LabelFormatsNameTheShareAndTheCount) {
  AnsiString s;
  // One decimal is kept, so 12.345 prints as 12.3, and the percent sign has to be escaped in the
  // format. The first argument is passed as a C string.
  s.sprintf(kChartLabelPercentFormat, "Linux", 12.345);
  EXPECT_EQ(s, "Linux (12.3%)");
  s.sprintf(kChartLabelCountFormat, "Linux", 42);
  EXPECT_EQ(s, "Linux ( 42 )");
}

TEST(CatalogueTest, TitlesFollowTheActiveLanguageAndEmptyCaptionsStayEmpty) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orvt_catalogue_lang_" + std::to_string(getpid()));
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "deutsch.txt", std::ios::binary);
    // Each line maps the English text before "%=" to its translation. "Day of Week" is left out on
    // purpose, to show the fallback.
    f << "<stringSection>\nPages%=<de>Seiten</de>\nHits count%=<de>Zugriffe</de>\nHour%=<de>Stunde</de>\n"
         "Visits count%=<de>Besuche</de>\nMissing Files%=<de>Fehlende Dateien</de>\n"
         "</stringSection>\n";
  }
  {
    vChanFilt table;
    table.RendFolder = dir.string();
    table.LoadRend("deutsch");
    table.PrepareStringSection();
    vChanFilt* saved = globalChanFilt;
    globalChanFilt = &table;
    // 23 is the smallest number that includes kind 22, the first one with an empty caption.
    Registered r(23);
    // The language can be switched back at once, because the collections store the texts they were
    // given. The checks below read those stored texts and look nothing up.
    globalChanFilt = saved;
    EXPECT_EQ(r.owned[0]->title, "Seiten");
    EXPECT_EQ(r.owned[0]->valueCaption, "Zugriffe");
    EXPECT_EQ(r.owned[0]->periodNames[0], "Stunde");
    EXPECT_EQ(r.owned[0]->periodNames[1], "Day of Week");
    // Kinds whose code-2 header is their caption carry the translated caption.
    EXPECT_EQ(r.owned[4]->firstCountTitle, "Besuche");
    EXPECT_EQ(r.owned[4]->valueCaption, "Besuche");
    EXPECT_EQ(r.owned[22]->title, "Fehlende Dateien");
    EXPECT_TRUE(r.owned[22]->valueCaption.IsEmpty());
    // The empty caption is set as it is, never looked up.
    bool askedEmpty = false;
    // Unrendered lists the texts that were asked for and had no translation, so a lookup of the
    // empty caption would leave an empty entry here.
    for (int i = 0; i < table.Unrendered.count; ++i) askedEmpty |= table.Unrendered.GetItem(i)->View().empty();
    EXPECT_FALSE(askedEmpty);
    // Without this the check before it would also pass on a table that records nothing.
    EXPECT_GT(table.Unrendered.count, 0);
    table.CollectUnrendered = false;
  }
  // Done after the inner block, when the table that read from this folder is gone.
  std::filesystem::remove_all(dir);
}
