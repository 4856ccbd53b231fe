// The include and exclude filters: compiling, the record test over all eleven
// kinds, and the FILTER object read and written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/analysis/vAG.h"
#include "app/analysis/vAddressKeys.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vGeoDataProvider.h"
#include "app/analysis/vLogFilter.h"
#include "app/analysis/vParseHelper.h"
#include "app/common/vShellLink.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

// A day number with the time of day as its fraction. The fixture's range runs from 45728 to 45729
// and a default Rec has 45728.5, so time never decides a result unless a test changes it.
constexpr double kRecordDay = 45728;  // inside the test range

// A template because systems, browsers and robots each have their own entry type, which needs only
// a name and a list str. An entry's id is its position in the list, so the order of the calls sets
// the ids.
template <class T>
void AddAgent(vDualList<T>& list, const char* name, std::initializer_list<const char*> substrings) {
  auto* agent = new T;
  agent->name = name;
  for (const char* s : substrings) agent->str.Add(new zvar(s));
  list.Add(agent);
}

// A small knowledge base: ids count from 1, entry 0 is the "nothing" slot.
struct Helper {
  // Filters keep a bare pointer to this object, so a Helper has to live as long as any filter that
  // uses it.
  vParseHelper helper;
  Helper() {
    // The order is part of the tests: Windows must get id 1 and Linux 2, and Googlebot must be
    // robot 1, because later tests compare osId and robotId with these numbers.
    AddAgent(helper.osList, "", {});
    AddAgent(helper.osList, "Windows", {"Windows NT"});
    AddAgent(helper.osList, "Linux", {"Linux"});
    AddAgent(helper.browserList, "", {});
    AddAgent(helper.browserList, "Firefox", {"Firefox"});
    AddAgent(helper.browserList, "Chrome", {"Chrome"});
    AddAgent(helper.robotList, "", {});
    AddAgent(helper.robotList, "Googlebot", {"Googlebot"});
    // The country cases look real addresses up in this database, so their results depend on the
    // file being there and on what it holds.
    helper.geoData.Open("/usr/share/GeoIP/GeoIP.dat", "");
  }
};

// The raw values of one log record. The defaults pass a filter without items, so a test changes
// just the field it is about. The referrer has a capital letter on purpose, to show that its case
// does not matter.
struct Rec {
  std::string uri = "/img/a.gif";
  std::string referrer = "http://Example.com/page";
  std::string user = "admin";
  int status = 200;
  int8_t method = kMethodGet;
  // The first number of the address sits in the highest byte: 0xC0 is 192, 0xA8 is 168, then 0 and
  // 1.
  uint32_t ip = 0xC0A80001;  // 192.168.0.1
  std::string agent = "Mozilla/5.0 (Windows NT 10.0) Firefox/115.0";
  // Independent of the fields above: a test that changes uri or status leaves this text as it is,
  // and only the line text kind depends on it.
  std::string line = "192.168.0.1 - admin \"GET /img/a.gif HTTP/1.1\" 200 Mozilla/5.0";
  double time = kRecordDay + 0.5;
};

// Moves only A to Z, by 32 ('A' 65 becomes 'a' 97). Bytes of other letters stay, so "/CAFÉ/menu"
// becomes "/cafÉ/menu", and the non-ASCII case can pass only if the filter code folds the É
// itself.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// As the line formats and the module leave a record before the filter runs.
void Fill(vFieldProvider& r, const Rec& rec) {
  // Each text that is matched without regard to case is stored twice, as given and lower-cased.
  // The two must come from the same source, or an include could match a text the record does not
  // have.
  r.recordTime = rec.time;
  r.uri.Assign(rec.uri);
  r.Rare().uriLower.Assign(AsciiLower(rec.uri));
  r.referrer.Assign(rec.referrer);
  r.Rare().referrerLower.Assign(AsciiLower(rec.referrer));
  r.userName.Assign(rec.user);
  r.status = rec.status;
  r.method = rec.method;
  r.SetClientAddress(rec.ip);
  r.userAgent.Assign(rec.agent);
  const std::string lower = AsciiLower(rec.line);
  // The closing zero is copied too, because the record is used again and a shorter line must end
  // before the rest of a longer one. The text has to fit the buffer of lineLower.
  std::memcpy(r.Rare().lineLower.data, lower.c_str(), lower.size() + 1);
  // -1 means not looked up yet. Without this reset a record used again would keep the ids of the
  // previous agent, since a look-up is done once and then kept.
  r.robotId = r.osId = r.browserId = -1;
}

// Holds one filter with a custom time range and one record, both used again by every check within
// a test. A test switches kinds on with Set and asks Passes; settings pile up until the test
// replaces them.
class FilterTest : public ::testing::Test {
protected:
  FilterTest() {
    filter.parseHelper = &h.helper;
    filter.SetTimeRangeMode(kRangeCustom);
    filter.SetRangeStart(kRecordDay);
    filter.SetRangeEnd(kRecordDay + 1);
  }
  // Replaces both lists of the kind, so leaving neg out clears earlier excludes. The kind's bit is
  // added to the flag (kind 2 adds 4), so kinds set before stay on and take part in the next
  // check.
  void Set(int kind, std::initializer_list<std::string_view> pos, std::initializer_list<std::string_view> neg = {}) {
    filter.Item(kind).SetIncludeTexts(pos);
    filter.Item(kind).SetExcludeTexts(neg);
    filter.useFilterEnabFlag |= 1 << kind;
  }
  // The order matters: Compile turns the texts into values, UpdateMasks notes which kinds have
  // something to test, and only then is the record judged. The record is kept afterwards, so a
  // test can see which ids were looked up.
  bool Passes(const Rec& rec) {
    filter.Compile();
    filter.UpdateMasks();
    Fill(record, rec);
    return PassesFilter(filter, record);
  }

  // Declared before filter, so it is destroyed after it; the filter points into it.
  Helper h;
  vLogFilter filter;
  vFieldProvider record;
};

// A default record with one change. The parameter is a plain function pointer, so the lambdas
// passed in cannot capture anything.
Rec With(void (*change)(Rec&)) {
  Rec r;
  change(r);
  return r;
}

// One row of the table below: the texts of a single kind, the record, and whether it should pass.
struct KindCase {
  const char* what;
  int kind;
  std::vector<std::string> pos, neg;
  Rec rec;
  bool passes;
};

// Kinds 1 to 9 and 11. The robot kind has its own test, because by default robots are dropped
// whatever its texts say.
TEST_F(FilterTest, EachKindIncludesAndExcludes) {
  // Several rows fix what an unreadable text turns into: "abc" is status 0, "localhost" is address
  // 0, "Plan9" is system 0 and "delete" has the sign of GET. Such a filter is not ignored; it
  // takes exactly the records that carry this value, so "Plan9" lets curl through and stops
  // Windows.
  const std::vector<KindCase> cases = {
      {"referrer include", 1, {"example.com"}, {}, Rec{}, true},
      {"referrer include misses", 1, {"other.org"}, {}, Rec{}, false},
      {"referrer exclude, any case", 1, {}, {"EXAMPLE"}, Rec{}, false},
      {"pattern covers the whole uri", 2, {"*.gif"}, {}, Rec{}, true},
      {"pattern does not match a longer uri", 2, {"*.gif"}, {}, With([](Rec& r) { r.uri = "/img/a.gif.bak"; }), false},
      {"plain item matches anywhere", 2, {"gif"}, {}, With([](Rec& r) { r.uri = "/img/a.gif.bak"; }), true},
      {"item lower-cased against upper-case uri", 2, {"/Images/"}, {}, With([](Rec& r) { r.uri = "/IMAGES/A.GIF"; }), true},
      {"non-ASCII letters fold both sides", 2, {"/Café"}, {}, With([](Rec& r) { r.uri = "/CAFÉ/menu"; }), true},
      {"? stands for one character", 2, {"/img/?.gif"}, {}, Rec{}, true},
      {"status", 3, {"404"}, {}, With([](Rec& r) { r.status = 404; }), true},
      {"status other", 3, {"404"}, {}, Rec{}, false},
      {"status without digits is 0", 3, {"abc"}, {}, With([](Rec& r) { r.status = 0; }), true},
      {"status without digits misses 200", 3, {"abc"}, {}, Rec{}, false},
      {"method post", 4, {"post"}, {}, With([](Rec& r) { r.method = kMethodPost; }), true},
      {"method post misses GET", 4, {"post"}, {}, Rec{}, false},
      {"delete reads as GET", 4, {"delete"}, {}, Rec{}, true},
      {"method sign 2 never matches", 4, {"GET"}, {}, With([](Rec& r) { r.method = kMethodOther; }), false},
      {"method exclude", 4, {}, {"GET"}, Rec{}, false},
      {"user name as typed", 5, {"Admin"}, {}, Rec{}, false},
      {"user name exact case", 5, {"admin"}, {}, Rec{}, true},
      {"address", 6, {"192.168.0.1"}, {}, Rec{}, true},
      {"other address", 6, {"192.168.0.1"}, {}, With([](Rec& r) { r.ip = 0xC0A80002; }), false},
      {"host name reads as 0.0.0.0", 6, {"localhost"}, {}, With([](Rec& r) { r.ip = 0; }), true},
      {"address exclude", 6, {}, {"192.168.0.1"}, Rec{}, false},
      {"system name trimmed", 7, {" Windows* "}, {}, Rec{}, true},
      {"system other", 7, {"Linux"}, {}, Rec{}, false},
      {"unknown system name takes unrecognised agents", 7, {"Plan9"}, {}, With([](Rec& r) { r.agent = "curl/8.0"; }), true},
      {"unknown system name misses known ones", 7, {"Plan9"}, {}, Rec{}, false},
      {"browser", 8, {"firefox"}, {}, Rec{}, true},
      {"browser exclude", 8, {}, {"Firefox"}, Rec{}, false},
      {"browser other", 8, {"Chrome"}, {}, Rec{}, false},
      {"country", 9, {"United States"}, {}, With([](Rec& r) { r.ip = 0x08080808; }), true},
      {"country of a private address", 9, {"United States"}, {}, Rec{}, false},
      {"country exclude by code", 9, {}, {"US"}, With([](Rec& r) { r.ip = 0x08080808; }), false},
      {"line text any case", 11, {"Mozilla"}, {}, With([](Rec& r) { r.line = "X MOZILLA Y"; }), true},
      {"line text missing", 11, {"Mozilla"}, {}, With([](Rec& r) { r.line = "curl"; }), false},
      {"line text exclude", 11, {}, {"get /img"}, Rec{}, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share the fixture's filter, so texts of earlier rows have to go first.
    for (int k = 0; k < kFilterItemCount; ++k) filter.Item(k).Reset();
    // Assigned, not added as in Set, so that only the kind of this row is on.
    filter.useFilterEnabFlag = 1 << c.kind;
    // Set takes initializer lists, which cannot be made from the vectors of a row, so the texts
    // are added one by one. Passes compiles them afterwards.
    for (const std::string& t : c.pos) filter.Item(c.kind).pos.Add(new zvar(t));
    for (const std::string& t : c.neg) filter.Item(c.kind).neg.Add(new zvar(t));
    EXPECT_EQ(Passes(c.rec), c.passes);
  }
}

// Addresses of the two Koreas and the two Congos in the shipped database.
constexpr uint32_t kNorthKorea = 0xAF2DB001;   // 175.45.176.1
constexpr uint32_t kSouthKorea = 0xD3EA6401;   // 211.234.100.1
constexpr uint32_t kCongoKinshasa = 0x29F30001;  // 41.243.0.1, CD
constexpr uint32_t kCongo = 0x294B4001;          // 41.75.64.1, CG
constexpr uint32_t kUnitedStates = 0x08080808;

// A country filter takes the names the report shows; a name cut before its
// first ",", as the report showed names before, takes every country it
// covered.
TEST_F(FilterTest, CountryNamesAsShownAndOldCutNames) {
  // A row gives the country texts and one address; the loop also tries an address of no country
  // with the same texts.
  struct CountryCase {
    std::vector<std::string> pos, neg;
    uint32_t ip;
    bool passes;
  };
  // A full name means one country, a cut name all that share it, and several texts add up: "United
  // States" with "Korea" takes addresses of both. A code is exact as well, so excluding "KR" still
  // lets North Korea pass.
  const std::vector<CountryCase> cases = {
      {{"Korea, Republic of"}, {}, kSouthKorea, true},
      {{"Korea, Republic of"}, {}, kNorthKorea, false},
      {{"Korea, Democratic People's Republic of"}, {}, kNorthKorea, true},
      {{"Korea, Democratic People's Republic of"}, {}, kSouthKorea, false},
      {{"Korea"}, {}, kNorthKorea, true},
      {{"Korea"}, {}, kSouthKorea, true},
      {{"Korea"}, {}, kUnitedStates, false},
      {{"Congo"}, {}, kCongo, true},
      {{"Congo"}, {}, kCongoKinshasa, true},
      {{"Congo, The Democratic Republic of the"}, {}, kCongoKinshasa, true},
      {{"Congo, The Democratic Republic of the"}, {}, kCongo, false},
      {{"United States", "Korea"}, {}, kSouthKorea, true},
      {{"United States", "Korea"}, {}, kUnitedStates, true},
      {{}, {"Korea"}, kNorthKorea, false},
      {{}, {"Korea"}, kSouthKorea, false},
      {{}, {"Korea"}, kUnitedStates, true},
      {{}, {"KR"}, kNorthKorea, true},
  };
  for (const CountryCase& c : cases) {
    // Names the row in a failure message, since the rows have no label of their own.
    SCOPED_TRACE(testing::PrintToString(c.pos) + testing::PrintToString(c.neg) + " " + std::to_string(c.ip));
    filter.Item(kFilterCountry).Reset();
    filter.useFilterEnabFlag = 1 << kFilterCountry;
    for (const std::string& t : c.pos) filter.Item(kFilterCountry).pos.Add(new zvar(t));
    for (const std::string& t : c.neg) filter.Item(kFilterCountry).neg.Add(new zvar(t));
    // An address of no country passes only where nothing is included.
    EXPECT_EQ(Passes(With([](Rec& r) { r.ip = 0; })), c.pos.empty());
    // This is the second Passes of the row, so the same texts are compiled twice; a repeated
    // Compile must not change the answer.
    Rec rec;
    rec.ip = c.ip;
    EXPECT_EQ(Passes(rec), c.passes);
  }
}

TEST_F(FilterTest, RobotKindNeedsRobotsLetIn) {
  // With skipRobots left on, the record of a robot would be refused before the include could show
  // any effect.
  filter.skipRobots = false;
  Set(kFilterBot, {"Googlebot"});
  EXPECT_TRUE(Passes(With([](Rec& r) { r.agent = "Mozilla/5.0 (compatible; Googlebot/2.1)"; })));
  EXPECT_FALSE(Passes(Rec{}));
  // Clears the include from above, so a default record, refused a moment ago, passes now. The
  // robot's name is found in any case of letters.
  Set(kFilterBot, {}, {"googlebot"});
  EXPECT_FALSE(Passes(With([](Rec& r) { r.agent = "Googlebot/2.1"; })));
  EXPECT_TRUE(Passes(Rec{}));
}

// A client of 240.0.0.0/4 is counted under a substitute key, as IPv6 clients
// are; the address filter still takes it by its own address.
TEST_F(FilterTest, AReservedBlockClientIsFilteredByItsOwnAddress) {
  vAddressKeys keys;
  const uint32_t ipv6 = keys.KeyFor("::1");
  const uint32_t reserved = keys.KeyFor("240.0.0.5");
  // Must come before the filter runs: the key alone does not tell the address, and the filter
  // needs this table to get from one to the other.
  keys.Install();
  Set(kFilterClientIp, {"240.0.0.5"});
  Rec rec;
  rec.ip = reserved;
  EXPECT_TRUE(Passes(rec));
  // The other substitute key must not match, which shows that the filter tells the two clients
  // apart and does not take just any substitute.
  rec.ip = ipv6;
  EXPECT_FALSE(Passes(rec));
  Set(kFilterClientIp, {}, {"240.0.0.5"});
  rec.ip = reserved;
  EXPECT_FALSE(Passes(rec));
}

TEST_F(FilterTest, IncludeInTwoKindsNeedsBoth) {
  // Within a kind one matching text is enough: "/nothing" misses but "*.gif" matches. Between
  // kinds all must agree, so status 404 or the uri "/index.html" alone is enough to refuse.
  Set(kFilterRequest, {"/nothing", "*.gif"});
  Set(kFilterStatus, {"200", "304"});
  EXPECT_TRUE(Passes(Rec{}));
  EXPECT_TRUE(Passes(With([](Rec& r) { r.status = 304; })));
  EXPECT_FALSE(Passes(With([](Rec& r) { r.status = 404; })));
  EXPECT_FALSE(Passes(With([](Rec& r) { r.uri = "/index.html"; })));
}

TEST_F(FilterTest, ExcludeWinsOverInclude) {
  // "/img/a.gif" matches both lists and is refused; "/img/a.png" matches only the include and
  // passes.
  Set(kFilterRequest, {"/img/"}, {"*.gif"});
  EXPECT_FALSE(Passes(Rec{}));
  EXPECT_TRUE(Passes(With([](Rec& r) { r.uri = "/img/a.png"; })));
  // The request kind stays on, so the png still passes its include and is refused for its status
  // 200 alone.
  Set(kFilterStatus, {}, {"200"});
  EXPECT_FALSE(Passes(With([](Rec& r) { r.uri = "/img/a.png"; })));
}

TEST_F(FilterTest, SwitchedOffOrEmptyKindsHaveNoEffect) {
  // Texts are set without Set, so these two kinds have items but no bit in the flag.
  filter.Item(kFilterRequest).SetIncludeTexts({"/nothing"});
  filter.Item(kFilterStatus).SetExcludeTexts({"200"});
  filter.useFilterEnabFlag = 1 << kFilterUserName;  // on, but without items
  EXPECT_TRUE(Passes(Rec{}));
  // A mask has a bit only for a kind that is switched on and has items in the list concerned. Here
  // no kind meets both conditions, so both masks are 0.
  EXPECT_EQ(filter.includeMask, 0);
  EXPECT_EQ(filter.excludeMask, 0);
  filter.useFilterEnabFlag = 0;
  EXPECT_TRUE(Passes(Rec{}));
  // The time range holds even with every kind off: 45730 lies behind the range's end at 45729.
  EXPECT_FALSE(Passes(With([](Rec& r) { r.time = kRecordDay + 2; })));
  // The same texts as above, now switched on. Request has only includes and status only excludes,
  // so each shows up in just one mask.
  filter.useFilterEnabFlag = 1 << kFilterRequest | 1 << kFilterStatus;
  filter.UpdateMasks();
  EXPECT_EQ(filter.includeMask, 1 << kFilterRequest);
  EXPECT_EQ(filter.excludeMask, 1 << kFilterStatus);
}

TEST_F(FilterTest, RobotRules) {
  // The uri must be exactly "/robots.txt": other capitals or a query after it make it an ordinary
  // request.
  EXPECT_FALSE(Passes(With([](Rec& r) { r.uri = "/robots.txt"; })));
  EXPECT_TRUE(Passes(With([](Rec& r) { r.uri = "/Robots.txt"; })));
  EXPECT_TRUE(Passes(With([](Rec& r) { r.uri = "/robots.txt?x=1"; })));
  EXPECT_FALSE(Passes(With([](Rec& r) { r.agent = "Googlebot/2.1"; })));
  // Googlebot's place in the robot list. The look-up made while filtering leaves its result in the
  // record.
  EXPECT_EQ(record.robotId, 1);
  // The one switch lifts both rules, the one on the uri and the one on the agent.
  filter.skipRobots = false;
  EXPECT_TRUE(Passes(With([](Rec& r) { r.uri = "/robots.txt"; })));
  EXPECT_TRUE(Passes(With([](Rec& r) { r.agent = "Googlebot/2.1"; })));
}

// A line passes when its time lies within the range, both ends included,
// whichever way round the range's ends were given.
TEST_F(FilterTest, TimeWithinTheRangeEitherWayRound) {
  filter.skipRobots = false;
  // The ends are written straight into loDate and hiDate, so a reversed pair reaches PassesFilter
  // as it stands. With 45729 and 45728, the time 45728.5 passes and 45729.5 does not; a range
  // whose ends are equal still takes that very moment.
  struct Case {
    double lo, hi, time;
    bool passes;
  } cases[] = {
      {kRecordDay, kRecordDay + 1, kRecordDay, true},         {kRecordDay, kRecordDay + 1, kRecordDay + 1, true},
      {kRecordDay, kRecordDay + 1, kRecordDay - 0.01, false}, {kRecordDay, kRecordDay + 1, kRecordDay + 1.01, false},
      {kRecordDay + 1, kRecordDay, kRecordDay + 0.5, true},   {kRecordDay + 1, kRecordDay, kRecordDay, true},
      {kRecordDay + 1, kRecordDay, kRecordDay + 1.5, false},  {kRecordDay, kRecordDay, kRecordDay, true},
  };
  for (const Case& c : cases) {
    filter.loDate = c.lo;
    filter.hiDate = c.hi;
    Fill(record, Rec{});
    // Set after Fill, which has just stored the default time of the Rec.
    record.recordTime = c.time;
    EXPECT_EQ(PassesFilter(filter, record), c.passes) << c.lo << " " << c.hi << " " << c.time;
  }
}

// The line text is tested first, so a record it excludes costs no agent look-up.
TEST_F(FilterTest, ExcludeOrderStartsWithTheLineText) {
  // With robots let in, only the two excludes set below can refuse the record.
  filter.skipRobots = false;
  Set(kFilterLineText, {}, {"mozilla"});
  Set(kFilterOS, {}, {"Linux"});
  EXPECT_FALSE(Passes(Rec{}));
  // Still -1 from Fill: the line text refused the record before its system was looked up. Looking
  // at the result alone would not show this, since Windows is not excluded either way.
  EXPECT_EQ(record.osId, -1);
  EXPECT_TRUE(Passes(With([](Rec& r) { r.line = "curl"; })));
  EXPECT_EQ(record.osId, 1);  // looked up once and kept for counting
}

// Stands in for the shell and keeps every progress text with its percentage as "text@percent", so
// a test can compare the whole sequence. Log messages are dropped.
class RecordingLink : public vShellLink {
public:
  void SetProgress(const AnsiString& text, int percent) override { progress.push_back(text.str() + "@" + std::to_string(percent)); }
  void AddLogMessage(const AnsiString&) override {}
  std::vector<std::string> progress;
};

TEST_F(FilterTest, CompileReportsUnknownNames) {
  RecordingLink link;
  // The link is a local object, so the former one has to be put back before the test ends;
  // otherwise the shell link would point to an object that is gone.
  vShellLink* old = SetShellLink(&link);
  Set(kFilterOS, {"Plan9"});
  Set(kFilterBrowser, {}, {"Lynx"});
  Set(kFilterCountry, {"Atlantis"});
  Set(kFilterBot, {"Nobot"});
  filter.Compile();
  SetShellLink(old);
  // One message for each unknown name, whether it stands in the include list or, like "Lynx", in
  // the exclude list.
  const std::vector<std::string> expected = {"...@0", "Wrong OS@0", "Wrong browser@0", "Wrong country@0", "Wrong Bot@0"};
  EXPECT_EQ(link.progress, expected);
  // An unknown name still yields a value, 0, the "nothing" entry. The kind therefore does not
  // count as empty, and takes the agents that are not recognised.
  EXPECT_EQ(filter.Item(kFilterOS).posVal.count, 1);
  EXPECT_EQ(filter.Item(kFilterOS).posVal.data[0], 0);
}

TEST(FilterValues, MethodSignsAndAddressKeys) {
  // POST is -1, HEAD is 0 and any other name tried here is 1, in any case of letters. That is why
  // a filter for PUT or DELETE acts like one for GET.
  EXPECT_EQ(MethodSignFromName("POST"), -1);
  EXPECT_EQ(MethodSignFromName("post"), -1);
  EXPECT_EQ(MethodSignFromName("Head"), 0);
  EXPECT_EQ(MethodSignFromName("GET"), 1);
  EXPECT_EQ(MethodSignFromName("PUT"), 1);
  // Keys are signed here, and this address has its highest bit set, so its key is negative; the
  // cast gives the expected value the same sign.
  EXPECT_EQ(AddressKeyFromText("192.168.0.1"), int(0xC0A80001));
  // A number above 255 is not refused but keeps its low eight bits: 300 - 256 = 44, which is 0x2C.
  EXPECT_EQ(AddressKeyFromText("300.1.1.1"), 0x2C010101);
  // Missing numbers count as 0 on the right, so "10.1" is read as 10.1.0.0. A text that does not
  // begin with a digit, even one with a leading space, gives 0.
  EXPECT_EQ(AddressKeyFromText("10.1"), 0x0A010000);
  EXPECT_EQ(AddressKeyFromText("localhost"), 0);
  EXPECT_EQ(AddressKeyFromText(" 1.2.3.4"), 0);
  EXPECT_EQ(AddressKeyFromText(""), 0);
}

TEST(FilterSummary, Cases) {
  vOneFilter item;
  EXPECT_EQ(item.GetSummary(), "");
  // Values alone do not make a summary; it is built from the texts.
  item.posVal.Add(5);
  EXPECT_EQ(item.GetSummary(), "");
  item.SetIncludeTexts({"a", "b"});
  EXPECT_EQ(item.GetSummary(), "+ a,b; - ");
  // The joined texts are cut after 32 bytes, here just at the end of the third text, and "..."
  // marks the cut.
  item.SetIncludeTexts({"abcdefghij", "klmnopqrst", "uvwxyz0123", "456789"});  // 39 with commas
  item.SetExcludeTexts({"x"});
  EXPECT_EQ(item.GetSummary(), "+ abcdefghij,klmnopqrst,uvwxyz0123...; - x");
  // 31 digits and the two bytes of é make 33. A cut at 32 would leave half a letter, so it moves
  // back to 31.
  item.SetIncludeTexts({"0123456789012345678901234567890é"});  // é would straddle the cut
  EXPECT_EQ(item.GetSummary(), "+ 0123456789012345678901234567890...; - x");
}

// ---- the FILTER object ----

class FilterTextTest : public ::testing::Test {
protected:
  // Gives each test an empty directory. The process id in its name keeps test programs that run at
  // the same time out of each other's files.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("orv_filter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Written in binary mode so that line ends and a byte-order mark reach the file unchanged. The
  // stream is a temporary and closes at the end of its statement, so the file is complete when the
  // path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Copies the texts into strings, so that a test can compare a whole list at once, order
  // included.
  static std::vector<std::string> Texts(const vDualList<zvar>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.itemPtrs.count; ++i) out.emplace_back(list.itemPtrs.data[i]->View());
    return out;
  }
  fs::path dir;
};

TEST_F(FilterTextTest, DefaultTextIsExact) {
  // Fixes the length of the text, so that an accidental change to it is noticed.
  EXPECT_EQ(std::string(kDefaultFilterText).size(), 237u);
  vLogFilter f;
  // The filter starts with values that differ from the defaults, so the checks below show that
  // loading replaces or clears them rather than leaving them alone.
  f.zoneText = "GMT";
  f.Item(3).SetIncludeTexts({"x"});
  f.timeRangeInd = 5;
  // An empty path is no failure: the default text is loaded instead.
  EXPECT_TRUE(LoadFilterFromFile(f, ""));
  EXPECT_EQ(f.timeRangeInd, 0);
  EXPECT_TRUE(f.zoneText.IsEmpty());
  EXPECT_EQ(f.Item(3).pos.count, 0);
  EXPECT_TRUE(f.autoDetectTimeRange);
}

TEST_F(FilterTextTest, WrittenForm) {
  vLogFilter f;
  f.name = "filter";
  f.Item(2).SetIncludeTexts({"/a", "/b"});
  // Fills posVal, which is written beside the texts; without it that field would come out empty.
  f.Item(2).Compile(2);
  f.zoneText = "GMT-06:00";
  const std::string text = GetFilterAsText(f).str();
  // The texts are joined with ";" and then encoded as one string. Only the item that has texts is
  // written, and the number in its name, f2, is its kind.
  const std::string item = "OF {pos='" + EncodeMIMEStr("/a;/b").str() + "';\nneg='';\nposVal='" +
                           [&] { vArray<int> v(f.Item(2).posVal); return Array2MIME(v).str(); }() +
                           "';\nnegVal='';\ncaseSens=false;\n;} f2;\n;\n";
  const std::string expected = "FILTER {\n" + item +
                               "timeRangeInd=0;\nuseFilterEnabFlag=0;\nloDate=0;\nhiDate=0;\n"
                               "customLoDate=39146.455191516;\ncustomHiDate=39153.455191516;\n"
                               "nLast0=2;\nnLast1=2;\nnLast2=2;\nnLast3=2;\nzoneText='GMT-06:00';\n"
                               "skipRobots=true;\nautoDetectTimeRange=true;\n} filter;\n";
  // Compared as a whole, because the order of the fields and the line breaks belong to the format
  // as well.
  EXPECT_EQ(text, expected);
}

TEST_F(FilterTextTest, RoundTrip) {
  vLogFilter f;
  f.Item(1).SetIncludeTexts({"google", "*bing*"});
  f.Item(3).SetExcludeTexts({"404", "500"});
  f.Item(6).SetIncludeTexts({"10.0.0.1"});
  f.Item(5).SetIncludeTexts({"Bob"});
  f.Item(5).caseSens = true;
  // Starts at 1, since slot 0 belongs to no filter kind.
  for (int k = 1; k < kFilterItemCount; ++k) f.Item(k).Compile(k);
  // Kind 5 has the text "Bob" but stays off, so it is stored and read back without refusing the
  // record at the end, whose user is "admin".
  f.useFilterEnabFlag = 1 << 1 | 1 << 3 | 1 << 6;
  f.customLoDate = 45000.25;
  f.customHiDate = 45010.75;
  f.nLast0 = 7;
  f.nLast3 = 4;
  // The quotes matter: text fields are enclosed in the same character, so they must come back
  // without ending the field early.
  f.zoneText = "GMT+05:30 'x'";
  f.skipRobots = false;
  f.SetTimeRangeMode(kRangeCustom);
  const AnsiString text = GetFilterAsText(f);

  const std::string path = Write("set.filt", text.str());
  vLogFilter g;
  ASSERT_TRUE(LoadFilterFromFile(g, path));
  EXPECT_EQ(Texts(g.Item(1).pos), (std::vector<std::string>{"google", "*bing*"}));
  EXPECT_EQ(Texts(g.Item(3).neg), (std::vector<std::string>{"404", "500"}));
  EXPECT_EQ(g.Item(3).negVal.count, 2);
  EXPECT_EQ(g.Item(3).negVal.data[1], 500);
  EXPECT_EQ(g.Item(6).posVal.data[0], 0x0A000001);
  EXPECT_TRUE(g.Item(5).caseSens);
  EXPECT_FALSE(g.Item(1).caseSens);
  EXPECT_EQ(g.useFilterEnabFlag, f.useFilterEnabFlag);
  EXPECT_EQ(g.timeRangeInd, kRangeCustom);
  EXPECT_EQ(g.loDate, 45000.25);
  EXPECT_EQ(g.hiDate, 45010.75);
  EXPECT_EQ(g.nLast0, 7);
  EXPECT_EQ(g.nLast3, 4);
  EXPECT_EQ(g.zoneText, "GMT+05:30 'x'");
  EXPECT_FALSE(g.skipRobots);
  EXPECT_FALSE(g.autoDetectTimeRange);
  // Writing the loaded filter again must give the same text, which also covers the fields not
  // checked one by one.
  EXPECT_EQ(GetFilterAsText(g), text);

  // Loaded patterns work before any compile.
  g.skipRobots = false;
  // The masks are not part of the text, so they have to be built after loading. The values are
  // stored, so Compile is not needed.
  g.UpdateMasks();
  vFieldProvider r;
  Rec rec;
  rec.time = 45001;
  rec.referrer = "http://www.Bing.com/search";
  rec.ip = 0x0A000001;
  Fill(r, rec);
  EXPECT_TRUE(PassesFilter(g, r));
}

TEST_F(FilterTextTest, TextWithSemicolonStaysOneText) {
  vLogFilter f;
  // Joined with ";" these two texts read "/a;b;/c", and splitting that would give three. The
  // written form has to keep enough to bring back the two.
  f.Item(2).SetIncludeTexts({"/a;b", "/c"});
  // The extreme case: a text that is nothing but the separator would vanish if the joined form
  // were simply split.
  f.Item(11).SetExcludeTexts({";"});
  f.Item(2).Compile(2);
  f.Item(11).Compile(11);
  vLogFilter g;
  ASSERT_TRUE(LoadFilterTextString(g, GetFilterAsText(f)));
  EXPECT_EQ(Texts(g.Item(2).pos), (std::vector<std::string>{"/a;b", "/c"}));
  EXPECT_EQ(Texts(g.Item(11).neg), (std::vector<std::string>{";"}));
  // Readers that know only "pos" still find the texts, split as before.
  const std::string text = GetFilterAsText(f).str();
  EXPECT_NE(text.find("pos='" + EncodeMIMEStr("/a;b;/c").str() + "'"), std::string::npos);
}

TEST_F(FilterTextTest, OldStyleFileStillReads) {
  vArray<int> values;
  values.Add(7);
  values.Add(9);
  // The number at the end of an object's name picks the slot, whatever the letters before it, so
  // x3 and f3 both fill kind 3 and their texts add up. The empty part in "x;;y" is dropped. The
  // names f12 and f lead to no slot, and their texts are passed over.
  const std::string text = "FILTER {\nOF {pos='" + EncodeMIMEStr("x;;y").str() + "';neg='" + EncodeMIMEStr("Z").str() +
                           "';posVal='" + Array2MIME(values).str() + "';} x3;\n"
                           "OF {pos='" + EncodeMIMEStr("w").str() + "';} f3;\n"
                           "OF {pos='" + EncodeMIMEStr("lost").str() + "';} f12;\n"
                           "OF {pos='" + EncodeMIMEStr("lost").str() + "';} f;\n"
                           "OF {pos='" + EncodeMIMEStr("/IMG/*").str() + "';caseSens=false;} f2;\n"
                           "timeRangeInd=1;customLoDate=45000;customHiDate=45001;useFilterEnabFlag=12;\n"
                           "zoneText='GMT-06:00';skipRobots=True;} filter;";
  vLogFilter f;
  ASSERT_TRUE(LoadFilterFromFile(f, Write("old.filt", text)));
  EXPECT_EQ(Texts(f.Item(3).pos), (std::vector<std::string>{"x", "y", "w"}));
  EXPECT_EQ(Texts(f.Item(3).neg), (std::vector<std::string>{"Z"}));
  EXPECT_EQ(f.Item(3).posVal.count, 2);
  EXPECT_EQ(f.Item(3).posVal.data[1], 9);
  // Without a caseSens field the item is case-sensitive, so "Z" above keeps its capital.
  EXPECT_TRUE(f.Item(3).caseSens);
  EXPECT_FALSE(f.Item(2).caseSens);
  // With caseSens=false the pattern is lower-cased while loading, ready to be compared with the
  // lower-cased uri.
  EXPECT_EQ(Texts(f.Item(2).pos), (std::vector<std::string>{"/img/*"}));
  EXPECT_EQ(f.Item(2).pos.itemPtrs.data[0]->searchPos, 1);
  for (int k = 0; k < kFilterItemCount; ++k)
    if (k != 2 && k != 3) {
      EXPECT_EQ(f.Item(k).pos.count, 0) << k;
    }
  // 12 is 4 + 8, the bits of kinds 2 and 3.
  EXPECT_EQ(f.useFilterEnabFlag, 12);
  EXPECT_EQ(f.loDate, 45000);
  EXPECT_EQ(f.hiDate, 45001);
  EXPECT_EQ(f.zoneText, "GMT-06:00");
  EXPECT_TRUE(f.skipRobots);
  // A count missing from the text is read as 0, not as the 2 a new filter starts with.
  EXPECT_EQ(f.nLast0, 0);
}

// Day numbers below 1 are written without their leading zero (".5").
// A country filter stored while the report cut every name before its first
// "," holds "Korea" and the one value it then found: loaded, it takes both
// Koreas, as its text said.
TEST_F(FilterTextTest, ACountryStoredWithAnOldCutNameTakesEveryCountryItCovered) {
  Helper h;
  vArray<int> stored;
  // The stored value covers North Korea only. If it were taken as it stands, the South Korean
  // address below would be refused.
  stored.Add(vGeoDataProvider::FindCountryId("KP"));
  const std::string text = "FILTER {\nOF {pos='" + EncodeMIMEStr("Korea").str() + "';\nneg='';\nposVal='" +
                           Array2MIME(stored).str() + "';\nnegVal='';\ncaseSens=false;\n;} f9;\n;\n"
                           "timeRangeInd=1;customLoDate=45000;customHiDate=45002;useFilterEnabFlag=512;\n"
                           "skipRobots=false;} filter;";
  vLogFilter f;
  f.parseHelper = &h.helper;
  ASSERT_TRUE(LoadFilterFromFile(f, Write("korea.filt", text)));
  // Compile is deliberately not called: a loaded filter must cover both countries without it. The
  // flag 512 in the text is 1 << 9, the country kind.
  f.UpdateMasks();
  for (const auto& [ip, passes] : {std::pair{kNorthKorea, true}, {kSouthKorea, true}, {kUnitedStates, false}}) {
    vFieldProvider r;
    Rec rec;
    rec.time = 45001;
    rec.ip = ip;
    Fill(r, rec);
    EXPECT_EQ(PassesFilter(f, r), passes) << ip;
  }
  // Written again, the text stays what the user gave.
  EXPECT_EQ(Texts(f.Item(kFilterCountry).pos), (std::vector<std::string>{"Korea"}));
}

TEST_F(FilterTextTest, SmallAndNegativeDayNumbersRoundTrip) {
  vLogFilter f;
  // The reader has to accept a number that begins with a point and one that begins with a minus
  // sign.
  f.customLoDate = 0.5;
  f.customHiDate = -1.25;
  vLogFilter g;
  ASSERT_TRUE(LoadFilterTextString(g, GetFilterAsText(f)));
  EXPECT_EQ(g.customLoDate, 0.5);
  EXPECT_EQ(g.customHiDate, -1.25);
}

TEST_F(FilterTextTest, LaterItemValuesReplaceEarlierOnes) {
  // Unlike texts, which add up over several objects of one slot, values are replaced: after 1 come
  // 2 and 3, and the count is 2, not 3. The empty posVal at the end leaves them in place.
  vArray<int> a, b;
  a.Add(1);
  b.Add(2);
  b.Add(3);
  const std::string text = "FILTER { OF {posVal='" + Array2MIME(a).str() + "';} f4; OF {posVal='" + Array2MIME(b).str() +
                           "';} f4; OF {posVal='';} f4;} filter;";
  vLogFilter f;
  ASSERT_TRUE(LoadFilterTextString(f, text));
  ASSERT_EQ(f.Item(4).posVal.count, 2);
  EXPECT_EQ(f.Item(4).posVal.data[0], 2);
}

// The clock is a plain function without arguments, so the time it should give is kept outside it.
double pinned = 0;
TDateTime PinnedNow() { return TDateTime(pinned); }

TEST_F(FilterTextTest, TodayModeReplacesStoredDates) {
  // A time in the afternoon, to show that the mode takes the whole day: 45728.6 gives the range
  // 45728 to 45729, not one that starts at the present moment.
  pinned = 45728.6;
  ClockFunction old = SetClock(&PinnedNow);
  vLogFilter f;
  ASSERT_TRUE(LoadFilterTextString(f, "FILTER {timeRangeInd=2;loDate=100;hiDate=200;autoDetectTimeRange=true;} f;"));
  SetClock(old);
  EXPECT_EQ(f.loDate, 45728);
  EXPECT_EQ(f.hiDate, 45729);
  // The text says true, but a range fixed by the mode switches detection off.
  EXPECT_FALSE(f.autoDetectTimeRange);
}

// A filter set is the first FILTER object of its file, whatever its name
// and whatever stands before it. A file that gives no filter leaves the
// filter as it was and says why: it cannot be read, is empty or cut, holds
// no FILTER object, or holds include and exclude texts of which none stands
// in a slot of a filter kind (an unfiltered run would pass for a filtered
// one). A set of a time range alone is a filter; a byte-order mark before
// it is passed over.
TEST_F(FilterTextTest, AFileGivesAFilterOnlyWhenItHoldsOne) {
  vLogFilter texts;
  texts.Item(2).SetIncludeTexts({"/index.html"});
  texts.Item(3).SetExcludeTexts({"example.org"});
  std::string misnumbered = GetFilterAsText(texts).str();
  // Both items get names that lead to no slot: 99 is too high and "fx" has no number. The object
  // stays well formed, so only the missing slot can be the reason for refusing it.
  misnumbered.replace(misnumbered.find(";} f2;"), 6, ";} f99;");
  misnumbered.replace(misnumbered.find(";} f3;"), 6, ";} fx;");
  std::string slotZero = GetFilterAsText(texts).str();
  // Slot 0 can be addressed but is no filter kind, so texts there count as little as misnumbered
  // ones.
  slotZero.replace(slotZero.find(";} f2;"), 6, ";} f0;");
  slotZero.replace(slotZero.find(";} f3;"), 6, ";} f0;");
  const std::string whole = GetFilterAsText(texts).str();
  struct Case {
    const char* what;
    std::string text;  // none: no such file
    vLoadFault fault;
  };
  const Case cases[] = {
      {"no file", "", vLoadFault::unreadable},
      {"an empty file", "", vLoadFault::empty},
      {"words", "just some words; x=1;", vLoadFault::holdsNone},
      {"another object", "junk {x=1;} y;", vLoadFault::holdsNone},
      {"a source list", "Disk {\ndiskIncludeSubDirs=false;\n;} s0;\n", vLoadFault::holdsNone},
      {"cut", whole.substr(0, whole.size() / 2), vLoadFault::cut},
      {"texts of no kind's slot", misnumbered, vLoadFault::noValidText},
      {"texts of the unused slot", slotZero, vLoadFault::noValidText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vLogFilter f;
    // Marks the filter beforehand, so that a refused load which had already changed something
    // would be noticed.
    f.Item(2).SetIncludeTexts({"keep"});
    f.timeRangeInd = 4;
    // The label decides here, because the rows for a missing and an empty file both have an empty
    // text.
    const std::string path = std::string(c.what) == "no file" ? (dir / "absent.filt").string() : Write("f.filt", c.text);
    vLoadRefusal refusal;
    EXPECT_FALSE(LoadFilterFromFile(f, path, &refusal));
    // Compared as numbers, so that a failure prints something readable.
    EXPECT_EQ(int(refusal.fault), int(c.fault));
    EXPECT_EQ(Texts(f.Item(2).pos), std::vector<std::string>{"keep"});
    EXPECT_EQ(f.timeRangeInd, 4);
  }

  // A project's filter is a filter, though its source list comes first.
  vLogFilter f;
  EXPECT_TRUE(LoadFilterFromFile(f, Write("project.txt", "LS { item=1; } logSrc; FILTER {timeRangeInd=3;} filter;")));
  EXPECT_EQ(f.timeRangeInd, 3);
  // A time range alone, behind a byte-order mark.
  f.Item(2).SetIncludeTexts({"gone"});
  // The literal is split because a hex escape takes every hex digit that follows: the F of FILTER
  // would otherwise become part of \xBF.
  EXPECT_TRUE(LoadFilterFromFile(f, Write("range.filt", "\xEF\xBB\xBF" "FILTER {timeRangeInd=2;skipRobots=true;} f;")));
  EXPECT_EQ(f.timeRangeInd, 2);
  EXPECT_TRUE(f.skipRobots);
  // A load that succeeds replaces the whole filter, so texts set before are gone even though the
  // file mentions none.
  EXPECT_EQ(f.Item(2).pos.count, 0);
  // Texts in a kind's slot beside misnumbered ones: the usable ones load.
  std::string mixed = GetFilterAsText(texts).str();
  // Only the second item loses its slot. One usable item is enough for the file to be accepted.
  mixed.replace(mixed.find(";} f3;"), 6, ";} f99;");
  EXPECT_TRUE(LoadFilterFromFile(f, Write("mixed.filt", mixed)));
  EXPECT_EQ(Texts(f.Item(2).pos), std::vector<std::string>{"/index.html"});
}

TEST_F(FilterTextTest, SavedSafely) {
  vLogFilter f;
  f.Item(8).SetIncludeTexts({"Firefox"});
  const std::string path = (dir / "saved.filt").string();
  ASSERT_TRUE(SaveFilterToFile(f, path));
  // The file holds exactly the text GetFilterAsText gives, so a saved set can be loaded like any
  // other.
  EXPECT_EQ(testsupport::ReadAll(path), GetFilterAsText(f).str());
  // A first save to a new path must leave no backup file beside it.
  EXPECT_FALSE(fs::exists(path + ".bak"));
}

}  // namespace
