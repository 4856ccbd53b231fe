/*
 * Checks how vParseHelper turns raw log text into classes: user agents into robot, system and
 * browser numbers, referrers into own site, search engine or other site, and URLs into page,
 * image, file, video or audio. The Shipped tests share one helper with the full configuration, so
 * a test that changes its settings has to set them back. The OneEngine tests get a fresh helper
 * each and add engines by hand, which makes single rules of referrer parsing visible. The
 * remaining tests build small lists of their own. Expected values are mostly names, got by turning
 * a number back into text, so list positions may change freely.
 */
#include <gtest/gtest.h>

#include <string>

#include "ParseHelperTestSupport.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vStrCollection.h"
#include "platform/rtl/TextCase.h"

namespace {

// The shipped configuration, loaded once for the whole file.
class Shipped : public ::testing::Test {
protected:
  // Runs once before the first Shipped test, not before each one, so whatever a test changes in
  // the helper is still there for the next.
  static void SetUpTestSuite() { shipped = new ShippedHelper(); }
  static void TearDownTestSuite() {
    delete shipped;
    shipped = nullptr;
  }
  // Hands out the shared object itself, not a copy. Being static, it can also be called from the
  // lambdas below, which capture nothing.
  static vParseHelper& H() { return shipped->helper; }
  static ShippedHelper* shipped;
};
ShippedHelper* Shipped::shipped = nullptr;

// One user agent and the three names expected for it. "Unknown" stands where the agent should
// match no entry of that list.
struct AgentCase {
  const char* agent;
  const char* robot;
  const char* os;
  const char* browser;
};

// Many of these agents carry the words of several browsers, and the more specific one has to win:
// the second row holds "Chrome", "Safari" and "Edg" and must give Edge. Likewise "MSIE 7.0"
// together with "Trident/7.0" is Internet Explorer 11, while "MSIE 7.0" alone is 7. As the first
// matching entry of a list wins, these rows guard the order of the shipped lists. The three
// answers are independent: a robot may still show a system and a browser.
const AgentCase kAgents[] = {
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
     "Safari/537.36",
     "Unknown", "Windows 10/11", "Chrome"},
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
     "Safari/537.36 Edg/120.0.2210.91",
     "Unknown", "Windows 10/11", "Edge"},
    {"Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", "Unknown", "Linux", "Firefox"},
    {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 "
     "Safari/605.1.15",
     "Unknown", "macOS", "Safari"},
    {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "Version/17.2 Mobile/15E148 Safari/604.1",
     "Unknown", "iOS", "Safari"},
    {"Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 "
     "Mobile/15E148 Safari/604.1",
     "Unknown", "iPadOS", "Safari"},
    {"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile "
     "Safari/537.36",
     "Unknown", "Android", "Chrome"},
    {"Mozilla/5.0 (Linux; Android 13; SM-S908B) AppleWebKit/537.36 (KHTML, like Gecko) SamsungBrowser/23.0 "
     "Chrome/115.0.0.0 Mobile Safari/537.36",
     "Unknown", "Android", "Samsung Internet"},
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
     "Safari/537.36 OPR/106.0.0.0",
     "Unknown", "Windows 10/11", "Opera"},
    {"Opera/9.80 (Android; Opera Mini/36.2.2254/119.132; U; id) Presto/2.12.423 Version/12.16", "Unknown", "Android",
     "Opera Mini"},
    {"Mozilla/5.0 (Linux; U; Android 10; en-US; RMX1911 Build/QKQ1.200209.002) AppleWebKit/537.36 (KHTML, like "
     "Gecko) Version/4.0 Chrome/78.0.3904.108 UCBrowser/13.4.0.1306 Mobile Safari/537.36",
     "Unknown", "Android", "UC Browser"},
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/118.0.0.0 "
     "YaBrowser/23.11.0.0 Safari/537.36",
     "Unknown", "Windows 10/11", "Yandex Browser"},
    {"Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko", "Unknown", "Windows 7",
     "Internet Explorer 11"},
    {"Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 10.0; WOW64; Trident/7.0; .NET4.0C)", "Unknown", "Windows 10/11",
     "Internet Explorer 11"},
    {"Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2; Trident/6.0)", "Unknown", "Windows 8",
     "Internet Explorer 10"},
    {"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)", "Unknown", "Windows 7",
     "Internet Explorer 9"},
    {"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)", "Unknown", "Windows XP",
     "Internet Explorer 8"},
    {"Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)", "Unknown", "Windows Vista", "Internet Explorer 7"},
    {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)", "Unknown", "Windows XP", "Internet Explorer 6"},
    {"Mozilla/5.0 (Windows NT 6.3; Win64; x64; rv:109.0) Gecko/20100101 Firefox/115.0", "Unknown", "Windows 8.1",
     "Firefox"},
    {"Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
     "Safari/537.36",
     "Unknown", "ChromeOS", "Chrome"},
    {"Mozilla/5.0 (Mobile; Windows Phone 8.1; Android 4.0; ARM; Trident/7.0; Touch; rv:11.0; IEMobile/11.0; NOKIA; "
     "Lumia 635) like iPhone OS 7_0_3 Mac OS X AppleWebKit/537 (KHTML, like Gecko) Mobile Safari/537",
     "Unknown", "Windows Phone", "Internet Explorer 11"},
    {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) FxiOS/121.0 "
     "Mobile/15E148 Safari/605.1.15",
     "Unknown", "iOS", "Firefox"},
    {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "CriOS/120.0.6099.119 Mobile/15E148 Safari/604.1",
     "Unknown", "iOS", "Chrome"},
    {"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile "
     "Safari/537.36 EdgA/120.0.2210.115",
     "Unknown", "Android", "Edge"},
    {"Mozilla/5.0 (X11; FreeBSD amd64; rv:120.0) Gecko/20100101 Firefox/120.0", "Unknown", "BSD", "Firefox"},
    // Device and app names that hold robot words are people all the same.
    {"Mozilla/5.0 (Linux; Android 9; CUBOT_X19) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile "
     "Safari/537.36",
     "Unknown", "Android", "Chrome"},
    {"Mozilla/5.0 (Linux; Android 12; SM-G991B Build/SP1A.210812.016; wv) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Version/4.0 Chrome/119.0.6045.163 Mobile Safari/537.36 [Pinterest/Android]",
     "Unknown", "Android", "Chrome"},
    // Robots and tools.
    {"Mozilla/5.0 (compatible; Bytespider; spider-feedback@bytedance.com) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/70.0.0.0 Safari/537.36",
     "Bytespider", "Unknown", "Chrome"},
    {"Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)", "Googlebot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (Linux; Android 6.0.1; Nexus 5X Build/MMB29P) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/120.0.6099.129 Mobile Safari/537.36 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
     "Googlebot", "Android", "Chrome"},
    {"Googlebot-Image/1.0", "Googlebot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)", "bingbot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (compatible; YandexBot/3.0; +http://yandex.com/bots)", "YandexBot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (compatible; Baiduspider/2.0; +http://www.baidu.com/search/spider.html)", "Baiduspider", "Unknown",
     "Unknown"},
    {"DuckDuckBot/1.1; (+http://duckduckgo.com/duckduckbot.html)", "DuckDuckBot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.1.1 "
     "Safari/605.1.15 (Applebot/0.1; +http://www.apple.com/go/applebot)",
     "Applebot", "macOS", "Safari"},
    {"Mozilla/5.0 (compatible; AhrefsBot/7.0; +http://ahrefs.com/robot/)", "AhrefsBot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (compatible; SemrushBot/7~bl; +http://www.semrush.com/bot.html)", "SemrushBot", "Unknown",
     "Unknown"},
    {"Mozilla/5.0 (compatible; MJ12bot/v1.4.8; http://mj12bot.com/)", "MJ12bot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (Linux; Android 7.0;) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36 (compatible; "
     "PetalBot;+https://webmaster.petalsearch.com/site/petalbot)",
     "PetalBot", "Android", "Safari"},
    {"facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)", "facebookexternalhit", "Unknown",
     "Unknown"},
    {"Mozilla/5.0 (compatible; archive.org_bot +http://archive.org/details/archive.org_bot)", "archive.org_bot",
     "Unknown", "Unknown"},
    {"Mozilla/5.0 (compatible; Yahoo! Slurp; http://help.yahoo.com/help/us/ysearch/slurp)", "Yahoo! Slurp",
     "Unknown", "Unknown"},
    {"Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)",
     "OpenAI GPTBot", "Unknown", "Unknown"},
    {"Mozilla/5.0 (compatible; DotBot/1.2; +https://opensiteexplorer.org/dotbot; help@moz.com)", "DotBot", "Unknown",
     "Unknown"},
    {"curl/8.4.0", "curl", "Unknown", "Unknown"},
    {"Wget/1.21.3", "Wget", "Unknown", "Unknown"},
    {"python-requests/2.31.0", "python-requests", "Unknown", "Unknown"},
    {"Go-http-client/1.1", "Go-http-client", "Unknown", "Unknown"},
    {"Mozilla/5.0 (compatible; SomeNewCrawler/1.0; +https://example.org/)", "Other crawler", "Unknown", "Unknown"},
};

TEST_F(Shipped, UserAgentsOfTodaysTrafficAreRecognised) {
  for (const AgentCase& c : kAgents) {
    const vOptStr agent(c.agent);
    // Detection gives a number and the name is looked up from it, so a reordered list passes as
    // long as the same entry is found.
    EXPECT_EQ(H().GetBotName(H().DetectRobot(agent)), c.robot) << c.agent;
    EXPECT_EQ(H().GetOSName(H().DetectOS(agent)), c.os) << c.agent;
    EXPECT_EQ(H().GetBrowserName(H().DetectBrowser(agent)), c.browser) << c.agent;
  }
  // An agent without text is no robot. 0 is also the answer when nothing matches.
  EXPECT_EQ(H().DetectRobot(vOptStr()), 0);
}

TEST_F(Shipped, StatisticsAskNumbersThroughTheEngineInterface) {
  // Calling through the base reference checks that the statistics side's Get...Number methods
  // reach the same lists as the Detect... methods do.
  vStatisticsEngine& e = H();
  EXPECT_EQ(e.GetBotName(e.GetRobotNumber("curl/8.0")), "curl");
  EXPECT_EQ(e.GetOSName(e.GetOSNumber("Mozilla/5.0 (X11; Linux x86_64)")), "Linux");
  EXPECT_EQ(e.GetBrowserName(e.GetBrowserNumber("Firefox/120.0")), "Firefox");
}

TEST_F(Shipped, FilterNamesFindTheirEntriesCaseBlind) {
  // Each lambda goes from name to number and back to name, so the result shows the list's own
  // spelling, whatever the case of the text asked for.
  auto os = [](const char* t) { return H().GetOSName(H().FindOSIdByName(vOptStr(t))); };
  auto br = [](const char* t) { return H().GetBrowserName(H().FindBrowserIdByName(vOptStr(t))); };
  auto bot = [](const char* t) { return H().GetBotName(H().FindBotIdByName(vOptStr(t))); };
  EXPECT_EQ(os("Windows XP"), "Windows XP");
  EXPECT_EQ(os("windows 7"), "Windows 7");
  EXPECT_EQ(os("ANDROID"), "Android");
  EXPECT_EQ(br("firefox"), "Firefox");
  // "IE 8" and "Microsoft Edge" are not the names shown for these entries, yet they must find
  // them: a filter may name a browser by another accepted name.
  EXPECT_EQ(br("IE 8"), "Internet Explorer 8");
  EXPECT_EQ(br("Microsoft Edge"), "Edge");
  EXPECT_EQ(bot("googlebot"), "Googlebot");
  // An empty name and the word "Unknown" both give 0, the number of "no entry", rather than some
  // entry that happens to match.
  EXPECT_EQ(H().FindOSIdByName(vOptStr("")), 0);
  EXPECT_EQ(H().FindOSIdByName(vOptStr("Unknown")), 0);
}

struct EngineCase {
  const char* hostAndPath;  // after the scheme
  const char* engine;
};

// Every row searches for the same phrase, so one expected text serves them all. What varies is the
// host, the query name ("q=", "text=", "p=", "wd=", "query=") and its place: in
// "?client=firefox&q=" the phrase is not the first parameter.
const EngineCase kEngines[] = {
    {"www.google.com/search?q=Hello+World&hl=en", "Google"},
    {"www.google.co.uk/search?client=firefox&q=Hello+World", "Google"},
    {"www.bing.com/search?q=Hello+World&form=QBLH", "Bing"},
    {"yandex.ru/search/?text=Hello+World&lr=213", "Yandex"},
    {"ya.ru/search/?text=Hello+World", "Yandex"},
    {"search.yahoo.com/search?p=Hello+World&fr=yfp", "Yahoo"},
    {"duckduckgo.com/?q=Hello+World&ia=web", "DuckDuckGo"},
    {"www.baidu.com/s?wd=Hello+World&rsv_spt=1", "Baidu"},
    {"www.ecosia.org/search?method=index&q=Hello+World", "Ecosia"},
    {"www.qwant.com/?q=Hello+World&t=web", "Qwant"},
    {"search.seznam.cz/?q=Hello+World", "Seznam"},
    {"search.naver.com/search.naver?where=nexearch&query=Hello+World", "Naver"},
    {"www.ask.com/web?q=Hello+World&qo=homepage", "Ask"},
    {"search.aol.com/aol/search?q=Hello+World", "AOL"},
};

TEST_F(Shipped, SearchReferrersOverHttpAndHttpsGiveEngineAndPhrase) {
  // The rows hold no scheme, so each is run once as http and once as https; both must give the
  // same answer.
  for (const char* scheme : {"http://", "https://"}) {
    for (const EngineCase& c : kEngines) {
      const std::string text = std::string(scheme) + c.hostAndPath;
      // Record and collections are made anew for each row, which is why the counts below are 1 and
      // not a running total.
      vFieldProvider record;
      record.referrer.Assign(text);
      vStrCollection phrases(nullptr);
      vIntCollection2 engines(nullptr);
      EXPECT_EQ(H().ClassifyReferrer(record, &phrases, &engines), kReferrerSearchEngine) << text;
      // This has to be an ASSERT, since the next line reads item 0. The same holds for the engine
      // count and data[0].
      ASSERT_EQ(phrases.GetCount(), 1) << text;
      EXPECT_EQ(phrases.Item(0)->text, "hello+world") << text;
      ASSERT_EQ(engines.keys.count, 1) << text;
      EXPECT_EQ(H().GetSearchEngineName(engines.keys.data[0]), c.engine) << text;
      ASSERT_NE(phrases.Item(0)->subCollection, nullptr);
      // The engine's number is counted twice over: in the list of engines and again under the
      // phrase, so that a phrase can tell which engine it came from.
      EXPECT_EQ(phrases.Item(0)->subCollection->keys.data[0], engines.keys.data[0]);
    }
  }
}

// A phrase is counted folded as FoldCase folds it; the referrer keeps the
// folded bytes where they take the same room, its own bytes where not.
TEST_F(Shipped, SearchPhrasesAreFoldedAsFoldCaseFoldsThem) {
  // The samples cover plain ASCII, text already folded, a "%20" with a closing "&", and letters of
  // more than one byte, among them one whose folded form may take a different number of bytes.
  for (const char* phrase : {"Hello+World", "already+lower", "MiXeD%20Case&", "Gr\u00dc\u00dfe+SCHUHE",
                             "\u0130stanbul+Hotel", "\u00c9T\u00c9"}) {
    const std::string text = std::string("https://www.google.com/search?q=") + phrase;
    // The phrase ends at "&", so "MiXeD%20Case&" is expected as "MiXeD%20Case". Without an "&",
    // find gives npos and substr keeps the whole text.
    const std::string shown = std::string(phrase).substr(0, std::string(phrase).find('&'));
    const std::string folded = FoldCase(shown);
    vFieldProvider record;
    record.referrer.Assign(text);
    vStrCollection phrases(nullptr);
    vIntCollection2 engines(nullptr);
    EXPECT_EQ(H().ClassifyReferrer(record, &phrases, &engines), kReferrerSearchEngine) << phrase;
    ASSERT_EQ(phrases.GetCount(), 1) << phrase;
    EXPECT_EQ(phrases.Item(0)->text.str(), folded) << phrase;
    // "q=" starts at byte 30 of the text, so the phrase starts at 32. The slice is as long as the
    // phrase as written, because folding in place must not move what follows it.
    const std::string_view after = record.referrer.View().substr(text.find("q=") + 2, shown.size());
    EXPECT_EQ(after, folded.size() == shown.size() ? folded : shown) << phrase;
  }
}

TEST_F(Shipped, TodaysGoogleReferrerWithoutQueryCountsTheEngineOnly) {
  vFieldProvider record;
  record.referrer.Assign("https://www.google.com/");
  vStrCollection phrases(nullptr);
  vIntCollection2 engines(nullptr);
  // The host alone makes the referrer a search engine. With no query there is no phrase to count,
  // but the engine itself is still counted once.
  EXPECT_EQ(H().ClassifyReferrer(record, &phrases, &engines), kReferrerSearchEngine);
  EXPECT_EQ(phrases.GetCount(), 0);
  EXPECT_EQ(engines.keys.count, 1);

  // Another host of the same domain is not the engine: the masks have to tell mail from search.
  record.referrer.Assign("https://mail.google.com/mail/u/0/");
  EXPECT_EQ(H().ClassifyReferrer(record, &phrases, &engines), kReferrerOtherSite);
  // A "q=" in the query proves nothing by itself; the host has to match an engine first.
  record.referrer.Assign("https://news.ycombinator.com/item?id=1&q=x");
  EXPECT_EQ(H().ClassifyReferrer(record, &phrases, &engines), kReferrerOtherSite);
}

struct OwnCase {
  const char* referrer;
  int cls;
};

TEST_F(Shipped, OwnSiteReferrersOverHttpAndHttps) {
  vParseHelper& h = H();
  // This changes the helper all Shipped tests share, hence the reset to an empty URL further down.
  h.SetSiteURL("https://www.example.com/");
  const OwnCase cases[] = {
      {"https://www.example.com/page.html", kReferrerOwnSite},
      {"https://example.com/blog/", kReferrerOwnSite},
      {"https://www.example.com", kReferrerOwnSite},
      {"http://www.example.com/", kReferrerOwnSite},
      {"http://example.com/a?b=c", kReferrerOwnSite},
      {"www.example.com/a", kReferrerOwnSite},
      {"https://www2.example.com/", kReferrerOwnSite},
      {"https://other.org/", kReferrerOtherSite},
      {"https://example.org/", kReferrerOtherSite},
      {"-", kReferrerNone},
      {"", kReferrerNone},
  };
  for (const OwnCase& c : cases) {
    vFieldProvider record;
    record.referrer.Assign(c.referrer);
    // Both collections may be null when only the class is wanted.
    EXPECT_EQ(h.ClassifyReferrer(record, nullptr, nullptr), c.cls) << c.referrer;
  }
  // Puts the shared helper back for later tests and sets up the second half: without a site URL
  // nothing is the site's own, not even an empty referrer, which would equal the empty URL in a
  // plain comparison.
  h.SetSiteURL("");
  for (const char* r : {"https://www.example.com/", "", "-"}) {
    vFieldProvider record;
    record.referrer.Assign(r);
    EXPECT_NE(h.ClassifyReferrer(record, nullptr, nullptr), kReferrerOwnSite) << r;
  }
}

// Kept at namespace scope so that the settings hook, a lambda without captures, can reach the
// test's settings.
const vCustomSiteSettings* moduleSite = nullptr;

TEST_F(Shipped, TheRecordsModuleSettingsDecideOwnSiteAndCase) {
  vCustomSiteSettings site;
  site.SetSiteURL("http://www.orvanta.test/");
  site.caseSensitiveKeywords = true;
  moduleSite = &site;
  // From here on the helper asks this hook for the settings of the record's module, so each record
  // can bring its own site URL and case rule.
  H().moduleSettings = [](const vAModule*) { return moduleSite; };
  vFieldProvider record(reinterpret_cast<vAModule*>(&site));
  record.referrer.Assign("https://orvanta.test/x");
  EXPECT_EQ(H().ClassifyReferrer(record, nullptr, nullptr), kReferrerOwnSite);
  vStrCollection phrases(nullptr);
  record.referrer.Assign("https://www.bing.com/search?q=Mixed+Case");
  // Phrases can be collected without engines: the third argument may be null on its own.
  EXPECT_EQ(H().ClassifyReferrer(record, &phrases, nullptr), kReferrerSearchEngine);
  ASSERT_EQ(phrases.GetCount(), 1);
  // "Mixed+Case" keeps its capitals because the module's settings ask for case-sensitive keywords.
  EXPECT_EQ(phrases.Item(0)->text, "Mixed+Case");
  // Set after the record was made, so the value has to be read through the hook at the time of the
  // call. Time-outs are fractions of a day, which makes 0.25 six hours.
  site.maxSessionTime = 0.25;
  EXPECT_DOUBLE_EQ(H().GetMaxSessionTime(record.owner), 0.25);
  // The helper outlives this test while the settings are a local, so the hook has to go before
  // they do.
  H().moduleSettings = nullptr;
  moduleSite = nullptr;
}

// A helper with one engine of given masks and query names.
class OneEngine : public ::testing::Test {
protected:
  // Appends one engine; the first call makes number 0, the next number 1. Both arguments are lists
  // parted by ";", so "q=;query=" gives two query names, in that order.
  void Engine(const char* hosts, const char* qr) {
    auto se = std::make_unique<vSE>();
    se->descr = "E";
    zvar(hosts).SplitByChar(se->hosts, ';');
    zvar(qr).SplitByChar(se->qr, ';');
    h.engineList.Add(se.release());
  }
  // Uses the fixture's one record and its collections, so counts add up over the calls within a
  // test.
  int Classify(const char* referrer) {
    record.referrer.Assign(referrer);
    return h.ClassifyReferrer(record, &phrases, &engines);
  }
  vParseHelper h;
  vFieldProvider record;
  vStrCollection phrases{nullptr};
  vIntCollection2 engines{nullptr};
};

TEST_F(OneEngine, TrailingPlusBeforeAmpersandIsDroppedAndThePhraseLowerCasedInPlace) {
  Engine("*", "q=");
  // The phrase runs up to "&" and then loses its trailing "+": "Foo+Bar++" is counted as
  // "foo+bar".
  EXPECT_EQ(Classify("http://www.g.com/search?q=Foo+Bar++&hl=EN"), kReferrerSearchEngine);
  ASSERT_EQ(phrases.GetCount(), 1);
  EXPECT_EQ(phrases.Item(0)->text, "foo+bar");
  // Only the phrase's own bytes are lowered in the referrer. The two "+" that were not counted
  // stay in the text, and "EN" after the phrase keeps its case.
  EXPECT_EQ(record.referrer.View(), "http://www.g.com/search?q=foo+bar++&hl=EN");
  // Counting the same record again finds the same phrase.
  Classify(record.referrer.View().data());
  EXPECT_EQ(phrases.GetCount(), 1);
  EXPECT_EQ(phrases.Item(0)->count, 2);
  // At the end of the text the "+" stay.
  Classify("http://www.g.com/search?q=Tail++");
  // The lookup takes the text together with its StatTextHash; both have to belong to the same
  // bytes.
  EXPECT_NE(phrases.FindItem("tail++", StatTextHash("tail++")), nullptr);
}

TEST_F(OneEngine, CaseSensitiveKeywordsKeepThePhraseAsWritten) {
  Engine("*", "q=");
  h.caseSensitiveKeywords = true;
  Classify("https://g.com/?q=Foo+Bar++&x");
  ASSERT_EQ(phrases.GetCount(), 1);
  // The case rule does not touch the trimming: the capitals stay, the "+" before "&" still go.
  EXPECT_EQ(phrases.Item(0)->text, "Foo+Bar");
}

TEST_F(OneEngine, UtfEightPhrasesAreFoldedWhole) {
  Engine("*", "q=");
  // Folding has to work on characters, not bytes: "Р" is D0 A0 and "р" is D1 80, so both bytes
  // change, though the length stays at two.
  Classify("https://g.com/?q=Привет+МИР&x=1");
  ASSERT_EQ(phrases.GetCount(), 1);
  EXPECT_EQ(phrases.Item(0)->text, "привет+мир");
}

TEST_F(OneEngine, QueryNamesCountOnlyAfterQuestionMarkOrAmpersand) {
  Engine("*", "q=");
  // Neither "q=" here counts: one follows "x", the other "#". The host still makes it an engine,
  // and the engine is counted without a phrase.
  EXPECT_EQ(Classify("http://g.com/s?xq=a#q=b"), kReferrerSearchEngine);
  EXPECT_EQ(phrases.GetCount(), 0);
  EXPECT_EQ(engines.keys.count, 1);

  char text[] = "q=a&xq=b&q=c";
  // The "q=" at 0 has nothing before it and the one at 5 follows "x"; only the one at 9 follows
  // "&". The result points to the name, not to the value behind it.
  EXPECT_EQ(vParseHelper::FindQueryParam(text, "q="), text + 9);
  char none[] = "?xq=1";
  EXPECT_EQ(vParseHelper::FindQueryParam(none, "q="), nullptr);
}

TEST_F(OneEngine, OnlyTheFirstListedQueryNameIsRead) {
  Engine("*", "q=;query=");
  // "q=" is listed first and present, so it is the one read, though it is empty and "query="
  // stands earlier in the URL. There is no falling back to the next name.
  Classify("http://g.com/s?query=abc&q=&z=1");
  EXPECT_EQ(phrases.GetCount(), 0);
  // Here "q=" is missing altogether, and only then does the second listed name get its turn.
  Classify("http://g.com/s?query=abc");
  ASSERT_EQ(phrases.GetCount(), 1);
  EXPECT_EQ(phrases.Item(0)->text, "abc");
}

TEST_F(OneEngine, AHostWithoutPathIsAnEngineButCountsNothingAndAnEmptyHostIsNone) {
  Engine("*", "q=");
  EXPECT_EQ(Classify("http://foo.bar"), kReferrerSearchEngine);
  EXPECT_EQ(phrases.GetCount(), 0);
  EXPECT_EQ(engines.keys.count, 0);
  // The mask "*" would accept an empty host too, so an empty host has to be turned away whatever
  // the masks say.
  EXPECT_EQ(Classify("http:///search?q=x"), kReferrerOtherSite);
  EXPECT_EQ(Classify("https:///search?q=x"), kReferrerOtherSite);
  EXPECT_EQ(phrases.GetCount(), 0);
}

TEST_F(OneEngine, MasksAreTriedInOrderAndTheReferrerIsRestored) {
  Engine("*.one.com", "q=");
  Engine("two.*", "p=");
  EXPECT_EQ(Classify("https://two.org/find?p=X"), kReferrerSearchEngine);
  // The first mask, "*.one.com", fails and the second matches, so the engine's number is 1, its
  // place in the list.
  EXPECT_EQ(engines.keys.data[0], 1);
  // Host, dots and slashes must be intact after the masks were tried; the only change allowed is
  // the folded phrase.
  EXPECT_EQ(record.referrer.View(), "https://two.org/find?p=x");
  EXPECT_EQ(Classify("https://three.org/find?p=X"), kReferrerOtherSite);
  // Without a matching engine no phrase is taken, so even the capital "X" stays.
  EXPECT_EQ(record.referrer.View(), "https://three.org/find?p=X");
}

TEST(AgentLists, FirstMatchWinsEntryZeroNeverAndEmptyEntriesMatchNothing) {
  vDualList<vAG> list;
  const char* names[] = {"zero", "", "two", "three", "four", "five"};
  for (const char* n : names) {
    auto a = std::make_unique<vAG>();
    a->name = n;
    list.Add(a.release());
  }
  // Only entries 0, 2 and 5 get search strings. The others have just their name, and entry 1 not
  // even that.
  list.itemPtrs.data[0]->str.Add(new zvar("Zero"));
  list.itemPtrs.data[2]->str.Add(new zvar("Two"));
  list.itemPtrs.data[5]->str.Add(new zvar("Five"));
  // The order of the list decides, not the order in the text: "Five" comes first in the agent, but
  // entry 2 is tried before entry 5.
  EXPECT_EQ(vParseHelper::FindAgentBySubstring("x Five Two", list), 2);
  // Entry 0 is passed over even when its string is there, since 0 has to keep meaning "nothing
  // found".
  EXPECT_EQ(vParseHelper::FindAgentBySubstring("x Zero", list), 0);
  // Entry 4 has no strings, so its name is searched for instead. Entry 1 has to be skipped,
  // because its empty name would be found in any text and give 1 here.
  EXPECT_EQ(vParseHelper::FindAgentBySubstring("a four b", list), 4);
  // Entry 2 is named "two", but as it has a string of its own, "Two", only that is searched for,
  // and the case differs.
  EXPECT_EQ(vParseHelper::FindAgentBySubstring("two", list), 0);  // case-sensitive
  EXPECT_EQ(vParseHelper::FindAgentIdByName("THREE", list), 3);
  EXPECT_EQ(vParseHelper::FindAgentIdByName("zero", list), 0);
}

TEST(UrlKinds, SuffixesCompareByteForByteAndTheRecordCachesEachTest) {
  vParseHelper h;
  h.pageExts.Add(new zvar(".html"));
  h.imageExts.Add(new zvar(".png"));
  h.imageExts.Add(new zvar(".webp"));
  // "/" is a page without any listed suffix, while "/a" needs one and has none.
  EXPECT_TRUE(h.IsPageUrl(vOptStr("/")));
  EXPECT_FALSE(h.IsPageUrl(vOptStr("/a")));
  EXPECT_TRUE(h.IsPageUrl(vOptStr("/index.html")));
  EXPECT_FALSE(h.IsPageUrl(vOptStr("/index.HTML")));
  EXPECT_TRUE(h.IsImageUrl(vOptStr("/i/a.webp")));
  EXPECT_FALSE(h.IsImageUrl(vOptStr("png")));
  // A URL may consist of nothing but the suffix; four bytes are just enough.
  EXPECT_TRUE(h.IsImageUrl(vOptStr(".png")));
  EXPECT_TRUE(h.IsImageUrl(vOptStr("a.png")));
  EXPECT_FALSE(h.IsFileUrl(vOptStr("/file.zip")));
  // A suffix list with an empty suffix takes every URL of four bytes or more.
  h.fileExts.Add(new zvar(""));
  EXPECT_TRUE(h.IsFileUrl(vOptStr("/file.zip")));
  EXPECT_FALSE(h.IsFileUrl(vOptStr("/ab")));
  vOptStr empty;
  // EndsWithAny itself has no lower limit on length: an empty text ends with the empty suffix. The
  // limit seen with "/ab" belongs to the URL test, not to this function.
  EXPECT_TRUE(vParseHelper::EndsWithAny(empty, h.fileExts));
  EXPECT_FALSE(vParseHelper::EndsWithAny(empty, h.imageExts));

  // IsPageRequest and IsImageRequest take only a record, so the helper they consult has to be
  // registered first.
  RegisterGlobalParseHelper(&h);
  vFieldProvider record;
  record.uri.Assign("/index.html");
  EXPECT_TRUE(IsPageRequest(record));
  EXPECT_EQ(record.pageTest, kTestYes);
  EXPECT_FALSE(IsImageRequest(record));
  EXPECT_EQ(record.imageTest, kTestNo);
  // Assigning a new URI does not clear the stored results, so the old answers stand for the next
  // two checks.
  record.uri.Assign("/x.png");
  EXPECT_TRUE(IsPageRequest(record));  // cached for the line
  EXPECT_FALSE(IsImageRequest(record));
  // Whoever reuses a record for another URL has to reset these marks; only then is "/x.png" judged
  // by its own suffix.
  record.pageTest = record.imageTest = kTestNotComputed;
  EXPECT_FALSE(IsPageRequest(record));
  EXPECT_TRUE(IsImageRequest(record));
  // The registered helper is a local, so it has to be withdrawn before it goes out of scope.
  ReleaseGlobalParseHelper(&h);
}

TEST_F(Shipped, ShippedSuffixListsKnowTodaysFiles) {
  EXPECT_TRUE(H().IsPageUrl(vOptStr("/blog/")));
  EXPECT_TRUE(H().IsPageUrl(vOptStr("/index.php")));
  EXPECT_TRUE(H().IsImageUrl(vOptStr("/img/hero.webp")));
  EXPECT_TRUE(H().IsImageUrl(vOptStr("/favicon.ico")));
  EXPECT_TRUE(H().IsFileUrl(vOptStr("/dl/setup.exe")));
  EXPECT_TRUE(H().IsVideoUrl(vOptStr("/v/clip.mp4")));
  EXPECT_TRUE(H().IsAudioUrl(vOptStr("/a/song.mp3")));
  EXPECT_FALSE(H().IsImageUrl(vOptStr("/style.css")));
}

}  // namespace

// A run keeps each referrer host's engine; a host asked again, or in another
// case of letters or with another path, gets what the masks answer for it.
TEST_F(OneEngine, AHostsEngineKeptForTheRunAnswersAsTheMasksDo) {
  Engine("*.one.com", "q=");
  Engine("two.*", "p=");
  // Starts empty and is kept over both rounds, so it serves hosts seen for the first time as well
  // as hosts asked again.
  SharedTextTable<int> kept;
  // The list repeats hosts on purpose: two.org with another path and in capitals, and three.org,
  // which no mask matches, so that a host without an engine is asked twice as well.
  const char* referrers[] = {
      "https://two.org/find?p=X", "https://www.one.com/s?q=a", "https://three.org/find?p=X",
      "https://two.org/other",    "https://TWO.org/find?p=y",  "http://www.one.com",
      "https://three.org/",       "-",                         "http:///search?q=x",
  };
  // In the second round every host has been asked before, so a wrong value left by the first round
  // would show here.
  for (int round = 0; round < 2; ++round)
    for (const char* referrer : referrers) {
      SCOPED_TRACE(referrer);
      // Assigned afresh each time, so that no earlier call can have altered the text under test.
      record.referrer.Assign(referrer);
      int engine = 0, pathAt = 0, keptEngine = 0, keptPathAt = 0;
      // The call without the table is the yardstick; the one with it has to agree in class, engine
      // and path position.
      const int kind = h.ReferrerKindOf(record, engine, pathAt);
      EXPECT_EQ(h.ReferrerKindOf(record, keptEngine, keptPathAt, kept), kind);
      EXPECT_EQ(keptEngine, engine);
      EXPECT_EQ(keptPathAt, pathAt);
    }
}
