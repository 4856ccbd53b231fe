// A deterministic generator of realistic web-server logs, and the true
// figures of what it wrote. Browsers and robots (IPv4 and IPv6 clients) visit
// a small site over several days: pages with their images, downloads, 404s and
// 304s, direct requests, referrals from other sites and https search
// referrers carrying phrases in several scripts. Some clients pause for just
// under or just over the visit time-out before they go on.
//
// The same requests can be written as an Apache combined log, a gzip copy of
// it and a W3C extended log. The truth says what happened, counted the way a
// reader of an analysis report would expect it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct LogGenSettings {
  int64_t lines = 5000;
  int clients = 300;
  int days = 3;
  uint64_t seed = 1;
  // First day (days since 30 December 1899); 45418 is 6 May 2024, a Monday.
  int32_t startDay = 45418;
  int timeoutSeconds = 1800;
  // Share of IPv6 clients and of robots, in percent.
  int ipv6Percent = 15;
  int robotPercent = 8;
  // Lines a server writes when a request ends: at each midnight the last
  // `lateLines` lines of the day are written `lateBy` lines later, among the
  // next day's first ones. 0: every line in time order.
  int lateLines = 0;
  int lateBy = 12;
  // A batch of lines written late appended at the log's end (logs joined,
  // delayed lines sent on): `endLateLines` lines of 1 to 4 days before the
  // last line's time, taken from where they were, in time order. Needs a
  // log of 5 days or more.
  int endLateLines = 0;
  // A query of this many characters on the first line's request (Apache
  // lines), so that its protocol lies far into the line.
  int firstLineQuery = 0;
  // One line in this many (the middle one of each run of them) stamped a day
  // before its time, unless it lies in the first day: a clock set wrong, a
  // line from another log. 0: none.
  int dayEarlyEvery = 0;
  // Lines in the order their requests ended, as a server writes them, each
  // stamped with the time its request began: most a few seconds after their
  // stamp, one in a hundred up to 15 minutes (a long download).
  bool completionOrder = false;
  // The lines sorted by their times after all of the above: the same lines
  // in time order.
  bool timeOrdered = false;
  // A line written a moment early: a copy of the first line, stamped 2
  // seconds before it, after the first `earlyCopyAfter` lines (0: none);
  // with `earlyCopyFirst`, before the first line instead (the same lines in
  // time order). It is a request like any other.
  int earlyCopyAfter = 0;
  bool earlyCopyFirst = false;
  // Two lines stamped far from the rest (a clock set wrong, a line pasted
  // in from elsewhere): copies of the lines at 40 % and 60 % of the log,
  // stamped 1 January 1970 and 1 June 2099. Not requests of the log: the
  // truth leaves them out.
  bool strayLines = false;
  // One more line stamped 1 June 2099, a copy of a request of the log: at
  // this share of the log's lines (0: before the first line, 1: after the
  // last); below 0 none. Not a request of the log: the truth leaves it out.
  double strayLineAt = -1;
  // A group of this many more lines stamped far from the rest (a clock that
  // jumped, a batch of another log's lines): copies of the log's first
  // requests at their own times of day, on 1 June 2099, or with
  // `strayGroupDays` that many days after the log's last day (before its
  // first day where negative); before the first line with
  // `strayGroupFirst`, amid the lines (after the one halfway) with
  // `strayGroupAmid`, after the last otherwise. Not requests of the log:
  // the truth leaves them out.
  int strayGroupLines = 0;
  int strayGroupDays = 0;
  bool strayGroupFirst = false;
  bool strayGroupAmid = false;
  // W3C lines: the date as the last field, and this many lines cut short
  // before it (a time of day without a date; not requests, left out of the
  // truth), spread over the log.
  bool w3cDateLast = false;
  int w3cCutBeforeDate = 0;
};

// Settings of a log of the given size, the rest as the defaults.
inline LogGenSettings SizedLog(int64_t lines, int clients, int days, uint64_t seed) {
  LogGenSettings s;
  s.lines = lines;
  s.clients = clients;
  s.days = days;
  s.seed = seed;
  return s;
}

// The figures over the requests of browsers; robots are counted apart.
struct LogTruth {
  int64_t lines = 0;          // every line written
  int64_t robotHits = 0;      // requests made by robots
  int64_t hits = 0;           // requests made by browsers
  // Bytes of successful (200 and 206) GET responses to browsers.
  int64_t outgoingBytes = 0;
  // Bytes of successful POST responses to browsers (what the client sent back).
  int64_t incomingBytes = 0;
  int64_t notFound = 0;       // browser requests answered 404
  int64_t directRequests = 0; // browser requests without referrer (not 404, with a body)
  int distinctClients = 0;    // browser addresses
  int ipv6Clients = 0;
  // Visits of browsers: requests of one address and agent with no pause longer
  // than the time-out; 404 requests are not part of a visit. A line written
  // so late that it comes before its client's newest visit by more than the
  // time-out goes on with the earlier visit of the client whose time-out it
  // falls within (the one opened last when two do), and opens one otherwise.
  int64_t visits = 0;
  // Per day, the visits of browsers within that day alone (each day's visits
  // of the requests in the order written: a line written late goes on its
  // client's visit of its own day, as above), and their entry and exit pages:
  // the first and last page (without its query) of each visit of two
  // different ones.
  std::map<int32_t, int64_t> visitsPerDay;
  std::map<int32_t, std::map<std::string, int64_t>> entryPagesPerDay;
  std::map<int32_t, std::map<std::string, int64_t>> exitPagesPerDay;
  // The same requests grouped by a search that looks at the open visits from
  // the newest back and gives up at the first one that has gone quiet for
  // longer than the time-out, so a client whose visit lies behind such a one
  // starts a new visit too early. Never fewer than `visits`.
  int64_t visitsNewestFirstScan = 0;
  std::array<int64_t, 24> hitsPerHour{};
  std::map<int32_t, int64_t> hitsPerDay;  // day number -> browser requests
  // Lower-case UTF-8 phrase -> browser requests that a search for it brought in.
  std::map<std::string, int64_t> searchPhrases;
};

class LogGenerator {
public:
  explicit LogGenerator(const LogGenSettings& settings);

  const LogTruth& Truth() const { return truth_; }
  const LogGenSettings& Settings() const { return settings_; }
  int64_t LineCount() const { return int64_t(events_.size()); }

  // The whole log in memory (small logs; the writers below stream).
  std::string ApacheText() const;
  std::string W3CText() const;
  bool WriteApache(const std::string& path) const;
  bool WriteApacheGz(const std::string& path) const;
  bool WriteW3C(const std::string& path) const;
  // The truth as "name value" lines, phrases and per-day figures included.
  bool WriteTruth(const std::string& path) const;
  std::string TruthText() const;

private:
  struct Client {
    std::string address;
    uint16_t agent;
    bool robot;
    bool ipv6;
  };
  struct Event {
    uint32_t second;   // from the start of the first day
    uint32_t client;
    uint32_t bytes;
    uint16_t path;
    uint16_t status;
    int32_t referrer;  // see ReferrerText
    uint8_t method;    // 0 GET, 1 HEAD, 2 POST
  };

  void Generate();
  void AddSession(uint64_t& state, int64_t budget);
  void WriteLinesLate();
  void WriteLinesLateAtEnd();
  void StampLinesADayEarly();
  void WriteInCompletionOrder();
  void ComputeTruth();
  // A civil date that a line is stamped with instead of its own.
  struct Civil {
    int y, m, d;
  };
  void FormatApache(const Event& e, std::string& out, int query = 0, const Civil* date = nullptr) const;
  void FormatW3C(const Event& e, std::string& out, const Civil* date = nullptr, bool cutBeforeDate = false) const;
  // The lines written after the event at `index` that are no requests of
  // the log (strayLines, strayLineAt, the stray group, w3cCutBeforeDate);
  // `index` the count of events: those written before the first.
  void FormatExtraLines(size_t index, bool w3c, std::string& out) const;
  void WriteEarlyCopy();
  std::string ReferrerText(int32_t referrer) const;
  template <class Sink>
  void WriteAll(Sink& sink, bool w3c) const;

  LogGenSettings settings_;
  std::vector<Client> clients_;
  std::vector<std::string> paths_;
  std::vector<Event> events_;
  LogTruth truth_;
};

}  // namespace testsupport
