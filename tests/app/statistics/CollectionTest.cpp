/*
 * Checks the collection classes on their own, without a catalogue. The base class is a scalar with
 * one row: its single total answers every counter, and the row operations do nothing. The string
 * and integer collections stand in where real rows are needed, for the sort direction and for
 * CreateInstance. The last test builds collections under a loaded language, since the default
 * titles are looked up in the constructor.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "QolnLib/services/vChanFilt.h"
#include "app/statistics/vCustomCollection.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vStrCollection.h"

namespace {

// Only passed on and compared; there is no module at this address, so nothing may read through it.
vAModule* const kModule = reinterpret_cast<vAModule*>(0x1000);

std::vector<int> Columns(const vCustomCollection& c) { return std::vector<int>(c.columns.data, c.columns.data + c.columns.count); }

}  // namespace

TEST(CollectionTest, FreshScalarCollectionHasTheDefaults) {
  vCustomCollection c(kModule);
  EXPECT_EQ(c.module, kModule);
  EXPECT_EQ(c.kind, 0);
  EXPECT_EQ(c.sortMode, 0);
  // The scalar counts as one row even with a total of 0, while a new string or integer collection
  // reports 0 rows.
  EXPECT_EQ(c.GetCount(), 1);
  EXPECT_EQ(c.GetSummaryValue(), 0.0L);
  EXPECT_TRUE(c.IsAscending());
  EXPECT_TRUE(c.GetItemText(0).IsEmpty());
  EXPECT_TRUE(c.GetItemInfo(0).IsEmpty());
  // These columns hold only until registration, which replaces them with those of the kind.
  EXPECT_EQ(Columns(c), (std::vector<int>{1, 3, 7}));
  EXPECT_EQ(c.firstCountTitle, "Hits");
  EXPECT_EQ(c.secondCountTitle, "Visitors");
  EXPECT_EQ(c.outBytesTitle, "Outgoing traffic,MB");
  EXPECT_EQ(c.inBytesTitle, "Incoming traffic,MB");
  EXPECT_EQ(c.firstCountPercentTitle, "%");
  EXPECT_EQ(c.secondCountPercentTitle, "%");
  EXPECT_EQ(c.outBytesPercentTitle, "%");
  EXPECT_EQ(c.inBytesPercentTitle, "%");
  EXPECT_EQ(c.infoTitle, "Info");
  EXPECT_TRUE(c.title.IsEmpty());
  EXPECT_TRUE(c.valueCaption.IsEmpty());
  EXPECT_TRUE(c.headerLine.IsEmpty());
  // The period names are filled by registration, not by the constructor.
  for (const AnsiString& p : c.periodNames) EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(c.byteUnitName, "MB");
  EXPECT_EQ(c.byteUnit, 1048576);
  EXPECT_EQ(c.summaryDivisor, 1);
  EXPECT_EQ(c.summaryChart, 1);
  EXPECT_EQ(c.maxTableRows, 50);
  EXPECT_EQ(c.topChartBars, 0);
  EXPECT_EQ(c.topChartItems, 6);
  EXPECT_EQ(c.chartLabelFlags, 0);
  EXPECT_EQ(c.fullKeyInLegend, 1);
  EXPECT_EQ(c.total, 0u);
}

TEST(CollectionTest, CountersTakeTheLow32BitsAndBytesTheWholeTotal) {
  vCustomCollection c(nullptr);
  // 2^32 + 5 does not fit in 32 bits. The two counters keep the low half, which is 5, and the byte
  // getters return the full 4294967301, so large byte totals must be read through the latter.
  c.total = (uint64_t(1) << 32) + 5;
  EXPECT_EQ(c.GetItemCount(0), 5);
  EXPECT_EQ(c.GetItemCount2(0), 5);
  EXPECT_EQ(c.GetItemOutBytes(0), int64_t((uint64_t(1) << 32) + 5));
  EXPECT_EQ(c.GetItemInBytes(0), int64_t((uint64_t(1) << 32) + 5));
  EXPECT_EQ(c.GetSummaryValue(), static_cast<long double>((uint64_t(1) << 32) + 5));
}

TEST(CollectionTest, SummaryValueDividesByTheSummaryDivisor) {
  vCustomCollection traffic(nullptr);
  traffic.summaryDivisor = 1048576;
  traffic.total = 3 * 1048576;
  EXPECT_EQ(traffic.GetSummaryValue(), 3.0L);
  // 1572864 / 1048576 is 1.5, so the division must be done in floating point; an integer one would
  // give 1. The value is exact in binary, which allows the comparison with EXPECT_EQ.
  traffic.total = 1048576 + 524288;
  EXPECT_EQ(traffic.GetSummaryValue(), 1.5L);

  vCustomCollection hits(nullptr);
  hits.total = 7;
  EXPECT_EQ(hits.GetSummaryValue(), 7.0L);

  // The total is unsigned: a huge one stays positive.
  hits.total = uint64_t(1) << 63;
  EXPECT_GT(hits.GetSummaryValue(), 0.0L);
}

TEST(CollectionTest, ClearZeroesOnlyTheTotal) {
  vCustomCollection c(nullptr);
  c.kind = 20;
  c.title = "Outgoing traffic";
  c.summaryDivisor = 1048576;
  c.columns.SetSize(0);
  c.columns.Add(1);
  c.columns.Add(4);
  c.total = 99;
  // Clear is for counting again with the same collection: the result goes, and whatever
  // registration or the caller set up stays.
  c.Clear();
  EXPECT_EQ(c.total, 0u);
  EXPECT_EQ(c.kind, 20);
  EXPECT_EQ(c.title, "Outgoing traffic");
  EXPECT_EQ(c.summaryDivisor, 1048576);
  EXPECT_EQ(Columns(c), (std::vector<int>{1, 4}));
}

TEST(CollectionTest, ScalarRowOperationsChangeNothing) {
  vCustomCollection a(nullptr), b(nullptr);
  a.total = 5;
  b.total = 8;
  a.AddItemFrom(&b, 0);
  a.DeleteItems(0, 0);
  a.Sort();
  EXPECT_EQ(a.total, 5u);
  int out = 42;
  // A failed search leaves the output untouched, so 42 survives. The caller has to look at the
  // return value, not at the index.
  EXPECT_FALSE(a.FindItemFrom(&b, 0, &out));
  EXPECT_EQ(out, 42);
  // The base class gives null, unlike the derived classes further down, so code that works through
  // the base pointer has to check.
  EXPECT_EQ(a.CreateInstance(), nullptr);
}

// IsAscending compares the first and the last row by the sortMode counter.
struct AscendingCase {
  uint8_t sortMode;
  // A repeated key raises its counter and adds no row: {1, 2, 2} gives two rows with the counts 1
  // and 2.
  std::vector<int> keysAdded;  // into a vIntCollection2, whose counters are the key counts
  bool expected;
};

// One test instance is made for each case in the list below.
class IsAscendingTest : public ::testing::TestWithParam<AscendingCase> {};

TEST_P(IsAscendingTest, FollowsTheSortModeCounter) {
  const AscendingCase& p = GetParam();
  vIntCollection2 c(nullptr);
  c.sortMode = p.sortMode;
  for (int k : p.keysAdded) c.AddKey(k);
  EXPECT_EQ(c.IsAscending(), p.expected);
}

// In modes 1 and 2 the last count must be strictly greater than the first, so equal counts are not
// ascending. Without rows the answer is true, and modes 0 and 7 say true even for the counts 2, 1,
// where mode 1 says false.
INSTANTIATE_TEST_SUITE_P(Cases, IsAscendingTest,
                         ::testing::Values(AscendingCase{0, {}, true}, AscendingCase{1, {}, true},
                                           AscendingCase{2, {}, true}, AscendingCase{0, {1, 2, 2}, true},
                                           AscendingCase{1, {1, 2, 2}, true},   // counts 1, 2
                                           AscendingCase{2, {1, 2, 2}, true},
                                           AscendingCase{1, {1, 1, 2}, false},  // counts 2, 1
                                           AscendingCase{2, {1, 1, 2}, false},
                                           AscendingCase{1, {1, 2}, false},  // equal counts
                                           AscendingCase{2, {1, 2}, false},
                                           AscendingCase{7, {1, 1, 2}, true}),
                         [](const ::testing::TestParamInfo<AscendingCase>& info) {
                           // The name has to be unique within the suite and may hold only letters,
                           // digits and underscores. Mode 1 with the keys 1, 2, 2 becomes
                           // Mode1Keys1_2_2.
                           std::string name = "Mode" + std::to_string(info.param.sortMode);
                           // Returns early because there is no trailing underscore to drop; the
                           // pop_back below would cut a letter off "Keys".
                           if (info.param.keysAdded.empty()) return name + "NoKeys";
                           name += "Keys";
                           for (const int k : info.param.keysAdded) name += std::to_string(k) + "_";
                           name.pop_back();
                           return name;
                         });

TEST(CollectionTest, StringCollectionWithEqualCountsIsNotAscendingUnderModeTwo) {
  vStrCollection c(nullptr);
  c.sortMode = 2;
  c.CountItem("a");
  c.CountItem("b");
  // Both strings have the count 1, and a tie is not ascending. Counting "b" once more gives 1 and
  // 2, which turns the answer.
  EXPECT_FALSE(c.IsAscending());
  c.CountItem("b");
  EXPECT_TRUE(c.IsAscending());
}

// Every collection made by CreateInstance can be deleted through the base.
TEST(CollectionTest, CreateInstanceGivesAnEmptyCollectionOfTheSameClassModuleAndKind) {
  vStrCollection s(kModule);
  vIntCollection i1(kModule);
  vIntCollection2 i2(kModule);
  vIntCollection3 i3(kModule);
  vCustomCollection* sources[] = {&s, &i1, &i2, &i3};
  s.CountItem("x");
  i1.AddKey(1);
  i2.AddKey(2);
  i3.AddKey(3);
  for (vCustomCollection* src : sources) {
    // Changed after construction, so that the checks can tell what CreateInstance carries over
    // from what the constructor sets anew.
    src->kind = 13;
    src->title = "Operating systems";
    src->columns.SetSize(0);
    src->columns.Add(11);
    std::unique_ptr<vCustomCollection> made(src->CreateInstance());
    ASSERT_NE(made, nullptr);
    // On a dereferenced pointer to a polymorphic class typeid gives the dynamic type, so a class
    // that inherited CreateInstance without overriding it would fail here.
    EXPECT_EQ(typeid(*made), typeid(*src));
    EXPECT_EQ(made->module, kModule);
    EXPECT_EQ(made->kind, 13);
    EXPECT_EQ(made->GetCount(), 0);
    // Only module and kind are carried over. Title, columns and rows start from the constructor,
    // so a caller that wants the same look has to set it up again.
    EXPECT_TRUE(made->title.IsEmpty());
    EXPECT_EQ(Columns(*made), (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(made->summaryChart, src->summaryChart);
  }
}

TEST(CollectionTest, SummaryChartByClass) {
  // Temporaries are enough, as the flag is set during construction. It is 0 for vStrCollection and
  // vIntCollection2 and 1 for the others.
  EXPECT_EQ(vCustomCollection(nullptr).summaryChart, 1);
  EXPECT_EQ(vStrCollection(nullptr).summaryChart, 0);
  EXPECT_EQ(vIntCollection(nullptr).summaryChart, 1);
  EXPECT_EQ(vIntCollection2(nullptr).summaryChart, 0);
  EXPECT_EQ(vIntCollection3(nullptr).summaryChart, 1);
}

// The default titles come from the active language when the collection is
// built; "%" is never translated.
TEST(CollectionTest, DefaultTitlesPassThroughTheActiveLanguage) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orvt_stat_lang_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "deutsch.txt", std::ios::binary);
    // The entry "%%=" is the key "%" followed by the separator. It offers a translation for the
    // percent sign, so the "%" found below proves that this title is never looked up.
    f << "<stringSection>\nHits%=<de>Zugriffe</de>\nInfo%=<de>Angaben</de>\nMB%=<de>MByte</de>\n%%=<de>Prozent</de>\n"
         "</stringSection>\n";
  }
  {
    vChanFilt table;
    table.RendFolder = dir.string();
    table.LoadRend("deutsch");
    table.PrepareStringSection();
    vChanFilt* saved = globalChanFilt;
    globalChanFilt = &table;
    // Two collections ask for the same texts, so that the list of missing translations can show
    // that repeats are not recorded.
    vCustomCollection a(nullptr), b(nullptr);
    // The titles are stored by now, so the global goes back before the checks and well before the
    // table is destroyed.
    globalChanFilt = saved;
    EXPECT_EQ(a.firstCountTitle, "Zugriffe");
    EXPECT_EQ(a.infoTitle, "Angaben");
    EXPECT_EQ(a.byteUnitName, "MByte");
    EXPECT_EQ(a.secondCountTitle, "Visitors");
    EXPECT_EQ(a.firstCountPercentTitle, "%");
    EXPECT_EQ(b.inBytesTitle, "Incoming traffic,MB");
    // The texts without a translation are recorded once each, in the order asked.
    std::vector<std::string> unrendered;
    for (int i = 0; i < table.Unrendered.count; ++i) unrendered.push_back(std::string(table.Unrendered.GetItem(i)->View()));
    // "Hits", "Info" and "MB" are absent because they were translated. The three left over appear
    // once although both constructors asked for them.
    EXPECT_EQ(unrendered, (std::vector<std::string>{"Visitors", "Outgoing traffic,MB", "Incoming traffic,MB"}));
    table.CollectUnrendered = false;
  }
  std::filesystem::remove_all(dir);
}
