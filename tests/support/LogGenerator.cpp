/*
 * Builds a made-up web server log from a seed and counts what a correct analysis of it should
 * find. The constructor draws the clients and their sessions as events, moves or restamps some of
 * them as the settings ask, and then walks the finished events in written order to fill truth_.
 * The writers format those same events as Apache or W3C text through a sink for a string, a file
 * or a gzip file, and change nothing in the object. Extra stray lines are added while formatting,
 * so the truth does not count them.
 */
#include "tests/support/LogGenerator.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace testsupport {

namespace {

const char* const kBrowserAgents[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 "
    "Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4_1) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4.1 "
    "Safari/605.1.15",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 "
    "Safari/537.36 Edg/124.0.2478.80",
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.6367.113 Mobile "
    "Safari/537.36",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.4.1 Mobile/15E148 Safari/604.1",
};
const char* const kRobotAgents[] = {
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
    "Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)",
    "Mozilla/5.0 (compatible; YandexBot/3.0; +http://yandex.com/bots)",
    "DuckDuckBot/1.1; (+http://duckduckgo.com/duckduckbot.html)",
};
constexpr int kBrowserAgentCount = int(std::size(kBrowserAgents));
constexpr int kRobotAgentCount = int(std::size(kRobotAgents));

// As typed into the search box; the truth holds them in lower case.
const char* const kPhrases[] = {
    "cheap flights",    "Web Log Analyzer", "orvanta download",   "café au lait",     "Über uns",
    "погода москва",    "東京 ホテル",      "naïve bayes",        "apache log format", "garden furniture sale",
    "ελληνικά νέα",     "zürich hotels",    "log file statistics", "привет мир",        "données de trafic",
};
constexpr int kPhraseCount = int(std::size(kPhrases));
// Each entry holds one %s and no other percent sign, because ReferrerText uses it as a printf
// format.
const char* const kEngines[] = {
    "https://www.google.com/search?q=%s&hl=en",
    "https://www.bing.com/search?q=%s&form=QBLH",
    "https://duckduckgo.com/?q=%s&t=h_",
    "https://yandex.ru/search/?text=%s&lr=213",
};
constexpr int kEngineCount = int(std::size(kEngines));
const char* const kOtherSites[] = {
    "https://news.ycombinator.com/item?id=40123456",
    "https://www.reddit.com/r/webdev/comments/abc123/log_analysis/",
    "https://forum.example.org/thread/123",
    "http://blog.partner.net/links.html",
};
constexpr int kOtherSiteCount = int(std::size(kOtherSites));

// An event's referrer is one number: negative for none, below this base a phrase and engine pair,
// from this base a path id of the site, from the next base an index into kOtherSites. Path ids are
// 16 bits wide, so the highest own referrer is 165535 and the ranges cannot meet.
constexpr int32_t kOwnReferrerBase = 100000;
constexpr int32_t kOtherReferrerBase = 200000;
const char* const kOwnSite = "https://www.example.com";
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// SplitMix64: the state moves on by a fixed step and the result is a mix of its bits, so a seed
// gives the same numbers with any compiler or standard library.
uint64_t Next(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// 0 .. n-1.
int Below(uint64_t& s, int n) { return int(Next(s) % uint64_t(n)); }
// Both ends can come up, and lo must not exceed hi, since Below divides by the number of values.
int Between(uint64_t& s, int lo, int hi) { return lo + Below(s, hi - lo + 1); }
// Uses one draw whatever the percentage is, so changing a percentage does not by itself shift the
// draws that follow; 0 is never true and 100 always is.
bool Chance(uint64_t& s, int percent) { return Below(s, 100) < percent; }
// Skewed towards small numbers: a few are picked often, most now and then.
int Skewed(uint64_t& s, int n) {
  // The top 53 bits fit a double exactly, so u runs from 0 to just under 1. Squaring it sends half
  // the draws into the first quarter: with n = 60, u = 0.5 gives 15.
  const double u = double(Next(s) >> 11) / double(1ull << 53);
  return std::min(n - 1, int(double(n) * u * u));
}

// Works byte by byte, so a UTF-8 letter becomes several escapes: "é" turns into %C3%A9. The test
// for c < 0x80 keeps a locale from passing such bytes as letters.
std::string UrlEncode(const std::string& text) {
  std::string out;
  char hex[4];
  for (unsigned char c : text) {
    if (c == ' ') {
      out += '+';
    } else if (c < 0x80 && (std::isalnum(c) || c == '-' || c == '_' || c == '.')) {
      out += char(c);
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Lower case of the ASCII letters and of the few other letters the phrases use.
std::string LowerPhrase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  // Both forms of each pair take two bytes in UTF-8, which is why two bytes are replaced. A new
  // phrase with another non-ASCII capital needs a pair here, or the expected phrase keeps the
  // capital.
  const std::pair<const char*, const char*> pairs[] = {{"Ü", "ü"}, {"É", "é"}};
  for (const auto& [up, low] : pairs)
    for (size_t p = text.find(up); p != std::string::npos; p = text.find(up)) text.replace(p, 2, low);
  return text;
}

// The civil date of a day number (days since 30 December 1899).
void CivilFromDay(int32_t day, int& y, int& m, int& d) {
  // Counting years from 1 March puts the leap day at a year's end. Day 25569, for example, gives z
  // = 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January 1970.
  int64_t z = int64_t(day) - 25569 + 719468;  // days since 0000-03-01
  // Division truncates towards zero, so a negative z is first lowered to make the result round
  // down and keep doe within 0 to 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next calendar year.
  y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

enum PathKind : uint8_t { kPage, kImage, kIcon, kDownload, kMissing, kRobotsTxt, kForm };

// The site's addresses, each known by its index in paths; kinds runs parallel to it, and the lists
// hold the indexes of one kind each. The order of the Add calls matters: Skewed favours the front
// of a list, and any change here alters the log a seed gives.
struct SiteMap {
  std::vector<std::string> paths;
  std::vector<PathKind> kinds;
  std::vector<uint16_t> pages, images, icons, downloads, missing;
  uint16_t robotsTxt = 0, form = 0;

  // The id is taken before the push, so it is the new entry's index. It must fit 16 bits, the
  // width of the ids in the lists.
  uint16_t Add(std::string path, PathKind kind) {
    const auto id = uint16_t(paths.size());
    paths.push_back(std::move(path));
    kinds.push_back(kind);
    switch (kind) {
      case kPage: pages.push_back(id); break;
      case kImage: images.push_back(id); break;
      case kIcon: icons.push_back(id); break;
      case kDownload: downloads.push_back(id); break;
      case kMissing: missing.push_back(id); break;
      case kRobotsTxt: robotsTxt = id; break;
      case kForm: form = id; break;
    }
    return id;
  }
  SiteMap() {
    char b[128];
    Add("/", kPage);
    Add("/index.html", kPage);
    Add("/about.html", kPage);
    Add("/products/", kPage);
    // The comma expression fills b and then yields it; Add's string parameter copies the text
    // before the next round overwrites the buffer.
    for (int i = 1; i <= 60; ++i) Add((std::snprintf(b, sizeof b, "/products/item-%03d.html", i), b), kPage);
    for (int i = 1; i <= 40; ++i)
      Add((std::snprintf(b, sizeof b, "/blog/2024/%02d/post-%d.html", 1 + i % 5, i), b), kPage);
    // These differ in their query alone. The truth cuts the query off, so all ten count as the one
    // page /search.php.
    for (int i = 1; i <= 10; ++i) Add((std::snprintf(b, sizeof b, "/search.php?q=term%d&page=2", i), b), kPage);
    Add("/img/logo.png", kImage);
    Add("/img/banner.jpg", kImage);
    for (int i = 1; i <= 60; ++i) Add((std::snprintf(b, sizeof b, "/img/products/item-%03d.jpg", i), b), kImage);
    Add("/favicon.ico", kIcon);
    for (int i = 1; i <= 20; ++i) Add((std::snprintf(b, sizeof b, "/img/icons/icon-%d.gif", i), b), kIcon);
    Add("/files/catalog-2024.pdf", kDownload);
    for (int i = 1; i <= 5; ++i) Add((std::snprintf(b, sizeof b, "/files/manual-%d.zip", i), b), kDownload);
    for (int i = 1; i <= 20; ++i) Add((std::snprintf(b, sizeof b, "/old/page-%d.html", i), b), kMissing);
    Add("/wp-login.php", kMissing);
    for (int i = 1; i <= 10; ++i) Add((std::snprintf(b, sizeof b, "/img/missing-%d.png", i), b), kMissing);
    Add("/robots.txt", kRobotsTxt);
    Add("/contact.php", kForm);
  }
};

const SiteMap& Site() {
  static const SiteMap site;
  return site;
}

// Hours of the day weighted as a site's visitors come: few at night.
const int kHourWeights[24] = {2, 1, 1, 1, 1, 2, 3, 5, 7, 9, 10, 10, 9, 9, 10, 10, 9, 8, 8, 9, 9, 7, 5, 3};

// Remembers a failed write until Close, which also reports a failed flush of buffered data. Close
// on a file that never opened finds no failure, so callers must ask Ok first. Clearing f_ makes
// the destructor's second Close do nothing.
class FileSink {
public:
  explicit FileSink(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {}
  ~FileSink() { Close(); }
  bool Ok() const { return f_ != nullptr; }
  void Put(const std::string& s) {
    if (f_ && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) failed_ = true;
  }
  bool Close() {
    if (f_ && std::fclose(f_) != 0) failed_ = true;
    f_ = nullptr;
    return !failed_;
  }

private:
  FILE* f_;
  bool failed_ = false;
};

class GzSink {
public:
  explicit GzSink(const std::string& path) : f_(gzopen(path.c_str(), "wb6")) {}
  ~GzSink() { Close(); }
  bool Ok() const { return f_ != nullptr; }
  void Put(const std::string& s) {
    // gzwrite returns the byte count as an int, so a chunk must stay below 2 GiB; WriteAll passes
    // its text on once it exceeds 1 MiB.
    if (f_ && !s.empty() && gzwrite(f_, s.data(), unsigned(s.size())) != int(s.size())) failed_ = true;
  }
  bool Close() {
    if (f_ && gzclose(f_) != Z_OK) failed_ = true;
    f_ = nullptr;
    return !failed_;
  }

private:
  gzFile f_;
  bool failed_ = false;
};

// WriteAll asks nothing of a sink but Put, so this one has no Close.
struct StringSink {
  std::string text;
  bool Ok() const { return true; }
  void Put(const std::string& s) { text += s; }
};

}  // namespace

LogGenerator::LogGenerator(const LogGenSettings& settings) : settings_(settings) {
  Generate();
  ComputeTruth();
}

void LogGenerator::Generate() {
  // One state feeds the clients and then the sessions, in a fixed order. A draw added or removed
  // anywhere shifts all later ones and changes the log for the same seed.
  uint64_t state = settings_.seed * 0x2545F4914F6CDD1Dull + 17;
  clients_.reserve(size_t(settings_.clients));
  std::set<std::string> used;
  while (int(clients_.size()) < settings_.clients) {
    Client c;
    c.ipv6 = Chance(state, settings_.ipv6Percent);
    c.robot = Chance(state, settings_.robotPercent);
    char b[64];
    // The IPv6 form stays within 2001:db8::/32, the prefix set aside for documentation. The IPv4
    // form starts at 223 at most, below the multicast range.
    if (c.ipv6)
      std::snprintf(b, sizeof b, "2001:db8:%x:%x::%x", Below(state, 4096) + 1, Below(state, 65536),
                    Below(state, 65535) + 1);
    else
      std::snprintf(b, sizeof b, "%d.%d.%d.%d", Between(state, 11, 223), Below(state, 256), Below(state, 256),
                    Between(state, 1, 254));
    c.address = b;
    // The truth tells clients apart by index, but a log shows just their addresses, so a repeated
    // address is thrown away and the loop draws another client.
    if (!used.insert(c.address).second) continue;
    c.agent = uint16_t(c.robot ? Below(state, kRobotAgentCount) : Below(state, kBrowserAgentCount));
    clients_.push_back(std::move(c));
  }
  // A session's first request lies inside the span and so is added, which means each call makes
  // progress. The budget stops a session at the count still wanted, so the loop ends with exactly
  // settings_.lines events. At least one client and one day are needed for the draws.
  events_.reserve(size_t(settings_.lines));
  while (int64_t(events_.size()) < settings_.lines) AddSession(state, settings_.lines - int64_t(events_.size()));
  // Sessions were added one after another and overlap in time. The stable sort keeps requests of
  // the same second as they were made, so a page still comes before its own images.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Event& a, const Event& b) { return a.second < b.second; });
  // These steps leave the events alone unless their settings ask for them. The stamping follows
  // the two late-line steps because those find their lines by time, which it changes.
  WriteInCompletionOrder();
  WriteLinesLate();
  WriteLinesLateAtEnd();
  StampLinesADayEarly();
  WriteEarlyCopy();
  // Sorting last takes in the changed times and the early copy, so the same lines can be had in
  // time order.
  if (settings_.timeOrdered)
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.second < b.second; });
}

void LogGenerator::WriteInCompletionOrder() {
  if (!settings_.completionOrder) return;
  // Drawn apart from the requests, so the same settings in time order give
  // the same requests.
  uint64_t state = settings_.seed * 0x9E3779B97F4A7C15ull + 29;
  std::vector<std::pair<uint32_t, size_t>> ends(events_.size());
  for (size_t i = 0; i < events_.size(); ++i) {
    // One request in a hundred takes up to 900 seconds, the others at most 4. The line keeps its
    // start time and is placed by its end: one from second 100 that takes 900 ends at 1000 and is
    // written after one from 995 that takes 4.
    const int took = Chance(state, 1) ? Below(state, 901) : Below(state, 5);
    ends[i] = {events_[i].second + uint32_t(took), i};
  }
  std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Event> written;
  written.reserve(events_.size());
  for (const auto& end : ends) written.push_back(events_[end.second]);
  events_ = std::move(written);
}

// With a step of 10 the events 5, 15, 25 and so on are moved back. Those of the first day stay as
// they are, because the unsigned time would wrap below zero.
void LogGenerator::StampLinesADayEarly() {
  if (settings_.dayEarlyEvery <= 0) return;
  const auto every = size_t(settings_.dayEarlyEvery);
  for (size_t i = every / 2; i < events_.size(); i += every)
    if (events_[i].second >= 86400u) events_[i].second -= 86400u;
}

void LogGenerator::WriteEarlyCopy() {
  // The copy is stamped two seconds earlier, so the first event must be at second 2 or later.
  // earlyCopyAfter must be positive even when earlyCopyFirst puts the copy at the front.
  if (settings_.earlyCopyAfter <= 0 || events_.empty() || events_.front().second < 2) return;
  Event early = events_.front();
  early.second -= 2;
  const size_t at = settings_.earlyCopyFirst ? 0 : std::min(events_.size(), size_t(settings_.earlyCopyAfter));
  // This makes one event more than settings_.lines, and the truth counts it like the rest.
  events_.insert(events_.begin() + std::ptrdiff_t(at), early);
}

void LogGenerator::WriteLinesLateAtEnd() {
  if (settings_.endLateLines <= 0 || events_.empty()) return;
  const uint32_t last = events_.back().second;
  // A shorter log is left alone; it also keeps the subtraction of four days below from wrapping.
  if (last < 4u * 86400u) return;
  std::vector<size_t> candidates;
  for (size_t i = 0; i < events_.size(); ++i)
    if (events_[i].second >= last - 4u * 86400u && events_[i].second <= last - 86400u) candidates.push_back(i);
  const size_t n = std::min(candidates.size(), size_t(settings_.endLateLines));
  std::vector<bool> late(events_.size(), false);
  // Spreads the chosen lines evenly over the candidates: 3 out of 10 takes numbers 0, 3 and 6. As
  // n is no larger than the number of candidates, none is chosen twice.
  for (size_t k = 0; k < n; ++k) late[candidates[k * candidates.size() / n]] = true;
  std::vector<Event> kept, moved;
  // Both groups keep their own order, so the moved lines stand at the end in the order they had
  // before.
  for (size_t i = 0; i < events_.size(); ++i) (late[i] ? moved : kept).push_back(events_[i]);
  kept.insert(kept.end(), moved.begin(), moved.end());
  events_ = std::move(kept);
}

void LogGenerator::WriteLinesLate() {
  if (settings_.lateLines <= 0 || settings_.lateBy <= 0) return;
  const auto late = size_t(settings_.lateLines), by = size_t(settings_.lateBy);
  // Treats the midnights between two days, so a one-day log stays as it is.
  for (int day = 1; day < settings_.days; ++day) {
    const uint32_t midnight = uint32_t(day) * 86400u;
    const size_t next = size_t(std::partition_point(events_.begin(), events_.end(),
                                                    [midnight](const Event& e) { return e.second < midnight; }) -
                               events_.begin());
    // A midnight with too few lines on either side is passed over. With late = 2 and by = 3, lines
    // a b before midnight and c d e after it become c d e a b.
    if (next < late || next + by > events_.size()) continue;
    // The day's last lines go behind the next day's first ones.
    std::rotate(events_.begin() + std::ptrdiff_t(next - late), events_.begin() + std::ptrdiff_t(next),
                events_.begin() + std::ptrdiff_t(next + by));
  }
}

// Adds the requests of one client's sitting, either a robot's crawl or a person's page views. Time
// t moves forward as requests are made, and the session ends early once the budget is spent or t
// leaves the span.
void LogGenerator::AddSession(uint64_t& s, int64_t budget) {
  const SiteMap& site = Site();
  const uint32_t span = uint32_t(settings_.days) * 86400u;
  const auto client = uint32_t(Skewed(s, settings_.clients));
  const Client& c = clients_[client];
  int day = Below(s, settings_.days), hour = 0;
  for (int w = Below(s, 146); w >= kHourWeights[hour]; w -= kHourWeights[hour]) ++hour;
  uint32_t t = uint32_t(day) * 86400u + uint32_t(hour) * 3600u + uint32_t(Below(s, 3600));
  int64_t made = 0;
  // Takes the time from t as it stands at the call, so callers advance t first. False means that
  // nothing more fits, and the caller gives up the session.
  auto add = [&](uint16_t path, uint16_t status, uint32_t bytes, int32_t referrer, uint8_t method) {
    if (made >= budget || t >= span) return false;
    events_.push_back({t, client, bytes, path, status, referrer, method});
    ++made;
    return true;
  };

  // A robot asks for robots.txt, then for 1 to 30 pages, 2 to 60 seconds apart and with no
  // referrer. Method 1 is HEAD, an index into kMethods of the formatters.
  if (c.robot) {
    add(site.robotsTxt, 200, uint32_t(Between(s, 60, 200)), -1, 0);
    for (int n = Between(s, 1, 30); n > 0; --n) {
      t += uint32_t(Between(s, 2, 60));
      const bool missing = Chance(s, 4);
      const uint16_t path = missing ? site.missing[size_t(Below(s, int(site.missing.size())))]
                                    : site.pages[size_t(Skewed(s, int(site.pages.size())))];
      if (!add(path, missing ? 404 : 200, uint32_t(missing ? Between(s, 200, 500) : Between(s, 2000, 60000)), -1,
               Chance(s, 3) ? 1 : 0))
        break;
    }
    return;
  }

  int32_t referrer = -1;
  // Of 100 arrivals about 40 come from a search, 35 have no referrer and 25 come from another
  // site.
  const int r = Below(s, 100);
  if (r < 40)
    referrer = Skewed(s, kPhraseCount) * kEngineCount + Below(s, kEngineCount);
  else if (r >= 75)
    referrer = kOtherReferrerBase + Below(s, kOtherSiteCount);
  // An exponential draw, so short sessions are common: 0 gives 1 page, 0.5 gives 0.69 / 0.35 =
  // 1.98 and so 2 pages, and 0.999 would give 20 but is cut to 15.
  for (int pages = 1 + std::min(14, int(-std::log(1.0 - double(Below(s, 1000)) / 1000.0) / 0.35)); pages > 0;
       --pages) {
    uint16_t page = site.pages[size_t(Skewed(s, int(site.pages.size())))];
    // The first request is a plain page with status 200, so the referrer that brought the visitor
    // is not spent on a missing page or a form.
    const bool landing = made == 0;
    if (!landing && Chance(s, 3)) {
      if (!add(site.missing[size_t(Below(s, int(site.missing.size())))], 404, uint32_t(Between(s, 200, 500)),
               referrer, 0))
        return;
    } else if (!landing && Chance(s, 2)) {
      // Method 2 is POST, whose bytes the truth adds to the incoming ones. The form then becomes
      // the page that the following requests name as their referrer.
      if (!add(site.form, 200, uint32_t(Between(s, 300, 900)), referrer, 2)) return;
      page = site.form;
    } else {
      if (!add(page, 200, uint32_t(Between(s, 2000, 60000)), referrer, 0)) return;
    }
    const int32_t own = kOwnReferrerBase + page;
    for (int n = Below(s, 5); n > 0; --n) {
      t += uint32_t(Below(s, 2));
      const bool icon = Chance(s, 30);
      const uint16_t path = icon ? site.icons[size_t(Below(s, int(site.icons.size())))]
                                 : site.images[size_t(Skewed(s, int(site.images.size())))];
      // A cached file is a 304 with no bytes. It still keeps a visit going, but the truth leaves
      // it out of the referrer counts.
      const bool cached = Chance(s, 20);
      const uint32_t bytes = cached ? 0 : uint32_t(icon ? Between(s, 100, 1500) : Between(s, 500, 200000));
      if (!add(path, cached ? 304 : 200, bytes, own, 0)) return;
    }
    if (Chance(s, 5)) {
      t += uint32_t(Between(s, 1, 20));
      // A partial answer is a 206: its bytes count as outgoing, its referrer does not count.
      const bool partial = Chance(s, 30);
      if (!add(site.downloads[size_t(Below(s, int(site.downloads.size())))], partial ? 206 : 200,
               uint32_t(Between(s, 100000, 5000000)), own, 0))
        return;
    }
    // The pause before the next page: mostly short, now and then right at
    // the time-out, just under or just over it, or long enough for a new visit.
    const int timeout = settings_.timeoutSeconds;
    const int p = Below(s, 100);
    // With a time-out of 1800 the pause is 1770 to 1800, 1801 to 1830, 3600 to 10800, or 5 to 240
    // seconds. A pause equal to the time-out still continues the visit, so the first two ranges
    // meet exactly at the limit. The time-out must be at least 30, as the pause is added unsigned.
    if (p < 4)
      t += uint32_t(timeout - Between(s, 0, 30));
    else if (p < 8)
      t += uint32_t(timeout + Between(s, 1, 30));
    else if (p < 11)
      t += uint32_t(Between(s, 2 * timeout, 6 * timeout));
    else
      t += uint32_t(Between(s, 5, 240));
    // Later pages come from the site itself, so a session yields its search phrase at most once.
    referrer = own;
  }
}

namespace {

// A visit's earliest request and its latest one, in whatever order their
// lines were written; a day's visit also has its entry page and the page of
// the last line written that went on with it.
struct TruthTimes {
  int64_t first, last;
};
struct TruthVisit : TruthTimes {
  std::string entry, exit;
};
// A client's visits in the order they were opened, and which is its newest:
// the latest opened for a request in time order, not one opened for a
// request that came before the newest's first by more than the time-out.
template <class V>
struct TruthClientVisits {
  std::vector<V> all;
  // An index and not a pointer, because all moves its elements when it grows.
  size_t newest = 0;
};

}  // namespace

// Counts in one pass over the events in written order, with three separate ideas of a visit: over
// the whole log, within each day, and as found by a scan of the newest visits. They can give
// different numbers for the same events.
void LogGenerator::ComputeTruth() {
  LogTruth& tr = truth_;
  tr = LogTruth();
  tr.lines = int64_t(events_.size());
  std::set<uint32_t> browsers;
  struct OpenVisit {
    uint32_t client, last;
  };
  std::vector<OpenVisit> scanned;  // in the order they were opened
  using Times = TruthTimes;
  using Visit = TruthVisit;
  // A visit that crosses midnight is one visit here, but one in each of its two days below, since
  // those are keyed by day and client.
  std::unordered_map<uint32_t, TruthClientVisits<Times>> rangeVisits;
  std::map<std::pair<int32_t, uint32_t>, TruthClientVisits<Visit>> dayVisits;
  const SiteMap& site = Site();
  const auto closeDayVisit = [&tr](int32_t day, const Visit& v) {
    // A visit that entered and left by the same page, or saw no page, adds to neither list.
    if (v.entry == v.exit) return;
    if (!v.entry.empty()) ++tr.entryPagesPerDay[day][v.entry];
    if (!v.exit.empty()) ++tr.exitPagesPerDay[day][v.exit];
  };
  // Lines written late come before lines of earlier times: a pause is a
  // signed difference, as the analysis takes it.
  const auto pause = [](uint32_t now, uint32_t last) { return int64_t(now) - int64_t(last); };
  const int64_t timeout = settings_.timeoutSeconds;
  // Whether a request at t goes on with v: no longer than the time-out after
  // its latest request, and not before its earliest by more.
  const auto goesOn = [timeout](const Times& v, int64_t t) { return t - v.last <= timeout && t + timeout >= v.first; };
  // The request at t of a client with visits: true when it opens a visit,
  // false when it goes on with one; `fresh` is the visit it would open.
  const auto opens = [&](auto& known, int64_t t, const auto& fresh, const std::string& pageText, bool page) {
    // Compares with the newest visit first. This pointer goes stale once all grows, so each
    // push_back is followed at once by a return.
    auto* on = &known.all[known.newest];
    if (t - on->last > timeout) {
      known.all.push_back(fresh);
      known.newest = known.all.size() - 1;
      return true;
    }
    // Reached when the request is not too late for the newest visit but may be too early. With a
    // time-out of 1800 and a newest visit from 50000 to 50100, a request at 40000 looks further
    // back and joins one from 39000 to 39500.
    if (!goesOn(*on, t)) {
      on = nullptr;
      for (size_t i = known.all.size(); i-- > 0 && !on;)
        if (i != known.newest && goesOn(known.all[i], t)) on = &known.all[i];
      if (!on) {
        // newest stays where it is: a visit opened by a late-written line must not take over the
        // requests that follow in time order.
        known.all.push_back(fresh);
        return true;
      }
    }
    // A late-written line can stretch the visit backwards, so both ends are updated.
    on->first = std::min(on->first, t);
    on->last = std::max(on->last, t);
    // The whole-log visits carry no pages, so this block is compiled for the day visits alone.
    if constexpr (std::is_same_v<std::decay_t<decltype(*on)>, Visit>) {
      if (page) {
        if (on->entry.empty()) on->entry = pageText;
        on->exit = pageText;
      }
    }
    return false;
  };
  for (const Event& e : events_) {
    const Client& c = clients_[e.client];
    // A robot's request counts as a line and a robot hit and takes no part in anything below.
    if (c.robot) {
      ++tr.robotHits;
      continue;
    }
    ++tr.hits;
    browsers.insert(e.client);
    // Hours and days are those of UTC, although FormatApache writes the times two hours ahead.
    ++tr.hitsPerHour[(e.second / 3600) % 24];
    ++tr.hitsPerDay[settings_.startDay + int32_t(e.second / 86400)];
    const bool ok = e.status == 200 || e.status == 206;
    if (ok && e.method == 0) tr.outgoingBytes += e.bytes;
    if (ok && e.method == 2) tr.incomingBytes += e.bytes;
    // A 404 is a hit and its client is counted, but it neither opens nor prolongs a visit, and its
    // referrer is not counted.
    if (e.status == 404) {
      ++tr.notFound;
      continue;
    }
    {
      const int32_t day = settings_.startDay + int32_t(e.second / 86400);
      const std::string& path = site.paths[e.path];
      const bool page = site.kinds[e.path] == kPage || site.kinds[e.path] == kForm;
      // Empty for images and other files, so a visit that starts with one has no entry page until
      // its first page comes.
      const std::string pageText = page ? path.substr(0, path.find('?')) : std::string();
      const Times freshTimes{e.second, e.second};
      const Visit fresh{freshTimes, pageText, pageText};
      const auto inRange = rangeVisits.find(e.client);
      // A client's first request is handled here because opens needs an existing visit to compare
      // with.
      if (inRange == rangeVisits.end()) {
        rangeVisits.emplace(e.client, TruthClientVisits<Times>{{freshTimes}, 0});
        ++tr.visits;
      } else if (opens(inRange->second, e.second, freshTimes, pageText, page)) {
        ++tr.visits;
      }
      const auto inDay = dayVisits.find({day, e.client});
      if (inDay == dayVisits.end()) {
        dayVisits.emplace(std::make_pair(day, e.client), TruthClientVisits<Visit>{{fresh}, 0});
        ++tr.visitsPerDay[day];
      } else if (opens(inDay->second, e.second, fresh, pageText, page)) {
        ++tr.visitsPerDay[day];
      }
    }
    OpenVisit* found = nullptr;
    // Stops at the first visit that has timed out, whoever it belongs to. If A opened first and
    // was last seen at 5000, and B opened later and was last seen at 3000, a request of A at 5100
    // meets B's pause of 2100 first. With a time-out of 1800 the scan ends there and opens a
    // second visit for A.
    for (auto v = scanned.rbegin(); v != scanned.rend(); ++v) {
      if (pause(e.second, v->last) > settings_.timeoutSeconds) break;
      if (v->client == e.client) {
        found = &*v;
        break;
      }
    }
    if (found)
      found->last = e.second;
    else
      scanned.push_back({e.client, e.second});
    const bool counted = e.status != 206 && e.bytes > 0;
    if (!counted) continue;
    // Referrers from the site itself and from the other sites fall through and add to neither
    // count.
    if (e.referrer < 0)
      ++tr.directRequests;
    else if (e.referrer < kOwnReferrerBase)
      ++tr.searchPhrases[LowerPhrase(kPhrases[e.referrer / kEngineCount])];
  }
  // Has to wait for the last event, since any later line may still change a visit's exit page.
  for (const auto& [dayAndClient, known] : dayVisits)
    for (const Visit& v : known.all) closeDayVisit(dayAndClient.first, v);
  tr.visitsNewestFirstScan = int64_t(scanned.size());
  tr.distinctClients = int(browsers.size());
  // Looks at the clients that made a request, not at all that were drawn.
  for (uint32_t b : browsers)
    if (clients_[b].ipv6) ++tr.ipv6Clients;
}

std::string LogGenerator::ReferrerText(int32_t referrer) const {
  if (referrer < 0) return "-";
  // The bases are tested from the highest down, so that what remains is a search. Number 6 is then
  // engine 6 % 4 = 2 with phrase 6 / 4 = 1.
  if (referrer >= kOtherReferrerBase) return kOtherSites[referrer - kOtherReferrerBase];
  if (referrer >= kOwnReferrerBase) return std::string(kOwnSite) + Site().paths[size_t(referrer - kOwnReferrerBase)];
  char b[512];
  std::snprintf(b, sizeof b, kEngines[referrer % kEngineCount], UrlEncode(kPhrases[referrer / kEngineCount]).c_str());
  return b;
}

void LogGenerator::FormatApache(const Event& e, std::string& out, int query, const Civil* date) const {
  // Written in the server's zone, two hours ahead of UTC.
  const uint32_t local = e.second + 7200;
  int y, m, d;
  // The date comes from the local time too: a request at 22:00:00 UTC is written as 00:00:00 of
  // the next day.
  CivilFromDay(settings_.startDay + int32_t(local / 86400), y, m, d);
  // Replaces the date and keeps the time of day, which is how stray lines are made.
  if (date) y = date->y, m = date->m, d = date->d;
  const uint32_t sod = local % 86400;
  static const char* const kMethods[] = {"GET", "HEAD", "POST"};
  char head[256];
  char bytes[16] = "-";
  // Apache writes "-" and not 0 when no bytes were sent.
  if (e.bytes > 0) std::snprintf(bytes, sizeof bytes, "%u", e.bytes);
  std::snprintf(head, sizeof head, "%s - - [%02d/%s/%04d:%02u:%02u:%02u +0200] \"%s ",
                clients_[e.client].address.c_str(), d, kMonths[m - 1], y, sod / 3600, sod / 60 % 60, sod % 60,
                kMethods[e.method]);
  out += head;
  out += Site().paths[e.path];
  // Lengthens the address by a parameter of that many letters. It goes straight into out, so the
  // size of head does not limit it.
  if (query > 0) {
    out += Site().paths[e.path].find('?') == std::string::npos ? "?x=" : "&x=";
    out.append(size_t(query), 'x');
  }
  out += " HTTP/1.1\" ";
  out += std::to_string(e.status);
  out += ' ';
  out += bytes;
  out += " \"";
  out += ReferrerText(e.referrer);
  out += "\" \"";
  const Client& c = clients_[e.client];
  out += c.robot ? kRobotAgents[c.agent] : kBrowserAgents[c.agent];
  out += "\"\n";
}

void LogGenerator::FormatW3C(const Event& e, std::string& out, const Civil* date, bool cutBeforeDate) const {
  int y, m, d;
  CivilFromDay(settings_.startDay + int32_t(e.second / 86400), y, m, d);
  if (date) y = date->y, m = date->m, d = date->d;
  const uint32_t sod = e.second % 86400;
  static const char* const kMethods[] = {"GET", "HEAD", "POST"};
  const std::string& full = Site().paths[e.path];
  const size_t q = full.find('?');
  // Without a question mark q is npos and the stem is the whole path. "/search.php?q=term3&page=2"
  // splits into "/search.php" and "q=term3&page=2".
  const std::string stem = full.substr(0, q);
  const std::string query = q == std::string::npos ? "-" : full.substr(q + 1);
  const Client& c = clients_[e.client];
  std::string agent = c.robot ? kRobotAgents[c.agent] : kBrowserAgents[c.agent];
  // Spaces part the fields of this format, so those inside the agent have to go.
  std::replace(agent.begin(), agent.end(), ' ', '+');
  char day[16], time[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", y, m, d);
  std::snprintf(time, sizeof time, "%02u:%02u:%02u", sod / 3600, sod / 60 % 60, sod % 60);
  // The order of the fields here must match the #Fields line that WriteAll puts at the top.
  if (!settings_.w3cDateLast) {
    out += day;
    out += ' ';
  }
  out += time;
  out += ' ';
  out += c.address;
  out += ' ';
  out += kMethods[e.method];
  out += ' ';
  out += stem;
  out += ' ';
  out += query;
  out += ' ';
  out += std::to_string(e.status);
  out += ' ';
  out += std::to_string(e.bytes);
  out += ' ';
  out += agent;
  out += ' ';
  out += ReferrerText(e.referrer);
  // A cut line ends after the referrer, without the space that would lead to the date.
  if (settings_.w3cDateLast && !cutBeforeDate) {
    out += ' ';
    out += day;
  }
  out += '\n';
}

// Called once with index equal to the number of events, for what goes before the first line, and
// then after each event with its index. The lines are copies of events with another date or a
// missing one.
void LogGenerator::FormatExtraLines(size_t index, bool w3c, std::string& out) const {
  const size_t n = events_.size();
  const auto format = [&](const Event& e, const Civil* date, bool cut) {
    if (w3c)
      FormatW3C(e, out, date, cut);
    else
      FormatApache(e, out, 0, date);
  };
  static const Civil kFarPast{1970, 1, 1}, kFarFuture{2099, 6, 1};
  // With 100 events, the copies follow events 40 and 60, counted from 0.
  if (settings_.strayLines) {
    if (index == n * 2 / 5) format(events_[index], &kFarPast, false);
    if (index == n * 3 / 5) format(events_[index], &kFarFuture, false);
  }
  // Before the first line, or after the line at the share asked.
  const double at = settings_.strayLineAt;
  if (index == n && at == 0 && n > 0) format(events_[0], &kFarFuture, false);
  if (at > 0 && index == std::min(n - 1, size_t(at * double(n)))) format(events_[index], &kFarFuture, false);
  // The group's place: before the first line, after the middle one, or after the last.
  const size_t groupAfter = settings_.strayGroupFirst ? n : settings_.strayGroupAmid ? n / 2 : n - 1;
  if (settings_.strayGroupLines > 0 && n > 0 && index == groupAfter) {
    Civil date = kFarFuture;
    const int days = settings_.strayGroupDays;
    // 0 keeps the far future date. In a log of 7 days, 3 gives startDay + 9, three days after the
    // last day, and -3 gives three days before the first.
    if (days != 0)
      CivilFromDay(settings_.startDay + days + (days > 0 ? settings_.days - 1 : 0), date.y, date.m, date.d);
    for (int k = 0; k < settings_.strayGroupLines; ++k) format(events_[size_t(k) % n], &date, false);
  }
  if (w3c && settings_.w3cDateLast && settings_.w3cCutBeforeDate > 0 && index < n) {
    // Places the cut copies evenly: 4 in 100 events makes every = 20, so they follow events 10,
    // 30, 50 and 70. The second condition below holds back a fifth at 90.
    const size_t every = std::max<size_t>(1, n / size_t(settings_.w3cCutBeforeDate + 1));
    if (index % every == every / 2 && index / every < size_t(settings_.w3cCutBeforeDate))
      format(events_[index], nullptr, true);
  }
}

template <class Sink>
void LogGenerator::WriteAll(Sink& sink, bool w3c) const {
  std::string chunk;
  if (w3c) {
    int y, m, d;
    CivilFromDay(settings_.startDay, y, m, d);
    char b[512];
    const char* const fields = settings_.w3cDateLast
                                   ? "time c-ip cs-method cs-uri-stem cs-uri-query sc-status sc-bytes cs(User-Agent) "
                                     "cs(Referer) date"
                                   : "date time c-ip cs-method cs-uri-stem cs-uri-query sc-status sc-bytes "
                                     "cs(User-Agent) cs(Referer)";
    std::snprintf(b, sizeof b,
                  "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n"
                  "#Date: %04d-%02d-%02d 00:00:00\n#Fields: %s\n",
                  y, m, d, fields);
    chunk = b;
  }
  // The extra lines that go before the first one.
  FormatExtraLines(events_.size(), w3c, chunk);
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    if (w3c)
      FormatW3C(e, chunk);
    else
      FormatApache(e, chunk, i == 0 ? settings_.firstLineQuery : 0);
    FormatExtraLines(i, w3c, chunk);
    // Hands the text on in pieces of whole lines, so a large log need not be held in memory when
    // it goes to a file.
    if (chunk.size() > (1u << 20)) {
      sink.Put(chunk);
      chunk.clear();
    }
  }
  sink.Put(chunk);
}

std::string LogGenerator::ApacheText() const {
  StringSink sink;
  WriteAll(sink, false);
  // A member of a local object is not moved on return by itself; without std::move the whole log
  // would be copied.
  return std::move(sink.text);
}

std::string LogGenerator::W3CText() const {
  StringSink sink;
  WriteAll(sink, true);
  return std::move(sink.text);
}

bool LogGenerator::WriteApache(const std::string& path) const {
  FileSink sink(path);
  if (!sink.Ok()) return false;
  WriteAll(sink, false);
  // The result must come from Close: data still buffered may fail to reach the disk only then.
  return sink.Close();
}

bool LogGenerator::WriteApacheGz(const std::string& path) const {
  GzSink sink(path);
  if (!sink.Ok()) return false;
  WriteAll(sink, false);
  return sink.Close();
}

bool LogGenerator::WriteW3C(const std::string& path) const {
  FileSink sink(path);
  if (!sink.Ok()) return false;
  WriteAll(sink, true);
  return sink.Close();
}

// One name and value per line. Hours without hits are written as 0, while days appear only if they
// had hits. The visits per day and the entry and exit pages are left out.
std::string LogGenerator::TruthText() const {
  const LogTruth& t = truth_;
  std::string out;
  auto line = [&](const std::string& name, int64_t value) { out += name + " " + std::to_string(value) + "\n"; };
  line("lines", t.lines);
  line("robot_hits", t.robotHits);
  line("hits", t.hits);
  line("outgoing_bytes", t.outgoingBytes);
  line("incoming_bytes", t.incomingBytes);
  line("not_found", t.notFound);
  line("direct_requests", t.directRequests);
  line("distinct_clients", t.distinctClients);
  line("ipv6_clients", t.ipv6Clients);
  line("visits", t.visits);
  line("visits_newest_first_scan", t.visitsNewestFirstScan);
  for (int h = 0; h < 24; ++h) line("hour_" + std::to_string(h), t.hitsPerHour[size_t(h)]);
  for (const auto& [day, hits] : t.hitsPerDay) {
    int y, m, d;
    CivilFromDay(day, y, m, d);
    char b[32];
    std::snprintf(b, sizeof b, "date_%04d-%02d-%02d", y, m, d);
    line(b, hits);
  }
  for (const auto& [phrase, count] : t.searchPhrases) line("phrase \"" + phrase + "\"", count);
  return out;
}

bool LogGenerator::WriteTruth(const std::string& path) const {
  FileSink sink(path);
  if (!sink.Ok()) return false;
  sink.Put(TruthText());
  return sink.Close();
}

}  // namespace testsupport
