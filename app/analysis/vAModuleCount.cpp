#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/speed/WordsHash.h"
#include "app/analysis/HitKeys.h"
#include "app/analysis/LastTwoMet.h"
#include "app/analysis/RecentTexts.h"
#include "app/analysis/TextNumbers.h"
#include "app/analysis/CountingRun.h"
#include "app/analysis/VisitCounting.h"
#include "app/analysis/vAModule.h"
#include "app/common/vShellLink.h"
#include "app/statistics/AddressText.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TextCase.h"

namespace {

// An extension this long is a query text kept with the URI, not a file type.
constexpr size_t kMaxExtensionChars = 31;

std::string_view ExtensionOf(std::string_view uri) {
  if (uri.size() < 2) return {};
  for (size_t i = uri.size() - 1; i >= 1; --i) {
    if (uri[i] == '/') return {};
    if (uri[i] == '.') return uri.substr(i);
  }
  return {};
}

std::string_view FolderOf(std::string_view uri) {
  if (uri.size() < 2) return {};
  const size_t slash = uri.rfind('/');
  if (slash == std::string_view::npos || slash < 1) return {};
  return uri.substr(0, slash);
}

// The referrer without its scheme and "www.": secure referrers are read like
// plain ones, or every site of today's web would be the site "https:".
std::string_view ReferrerKey(std::string_view referrer) {
  size_t skip = 0;
  if (referrer.starts_with("http://"))
    skip = 7;
  else if (referrer.starts_with("https://"))
    skip = 8;
  else
    return referrer;
  if (referrer.substr(skip, 4) == "www.") skip += 4;
  return referrer.substr(skip);
}

const vCustomSiteSettings* SettingsOf(const vFieldProvider* record) {
  if (record && record->owner) return &record->owner->siteSettings;
  vParseHelper* helper = GetGlobalParseHelper();
  return helper ? &helper->SiteSettingsOf(*record) : nullptr;
}

vStrCollection* ReferringUrlsOfKind(vOneTimeIntervalInterest* interval, int pageKind) {
  switch (pageKind) {
    case 0: return interval->siteRootReferringUrls;
    case 1: return interval->pageReferringUrls;
    case 2: return interval->fileReferringUrls;
    case 3: return interval->imageReferringUrls;
    case 4: return interval->iconReferringUrls;
    case 5: return interval->videoReferringUrls;
    case 6: return interval->audioReferringUrls;
    default: return nullptr;
  }
}

// The date, hour and weekday of a time; month 0 when the time lies outside
// the calendar.
vFieldProvider::Calendar CalendarOfDay(double time) {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDateTime(TDateTime(time), year, month, day, hour, minute, second, msec);
  const int weekday = DayOfWeek(TDateTime(time));
  vFieldProvider::Calendar c;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour >= 24 || weekday < 1 || weekday > 7) return c;
  c.year = year;
  c.month = uint8_t(month);
  c.day = uint8_t(day);
  c.hour = uint8_t(hour);
  c.weekday = uint8_t(weekday);
  return c;
}

// The same, the date taken from a line before when it fell on the same
// day, as lines mostly do: working out a date costs more than the rest of
// the record's calendar. The last two days met are kept: lines written late
// go back to an earlier day and forth again. The day and the time of day are
// split as the calendar functions split them, rounded to the millisecond.
[[gnu::always_inline]] inline vFieldProvider::Calendar CalendarOf(double time) {
  if (!std::isfinite(time)) return CalendarOfDay(time);
  thread_local LastTwoMet<double, vFieldProvider::Calendar> days(std::numeric_limits<double>::quiet_NaN());
  // Truncated through an integer, which is exact at any log time and cheaper
  // than the library's trunc without the processor's rounding instruction.
  double whole = std::fabs(time) < 0x1p52 ? double(int64_t(time)) : std::trunc(time);
  // Rounded half away from zero, as llround does, without its call: the
  // whole part of a product below 2^53 and the rest are exact.
  const double exact = std::fabs(time - whole) * MSecsPerDay;
  int64_t ms = int64_t(exact);
  if (exact - double(ms) >= 0.5) ++ms;
  if (ms >= int64_t(MSecsPerDay)) {
    ms -= int64_t(MSecsPerDay);
    whole += 1;
  }
  vFieldProvider::Calendar c = days.Of(whole, [whole] { return CalendarOfDay(whole); });
  if (c.month < 1) return c;
  c.hour = uint8_t(ms / 3600000);
  return c;
}

// The keys of a URI a thread met lately, kept by the URI's 16-bit hash: a
// URI's file type and folder keys cost two more hashes each. Longer URIs
// are worked out each time.
struct UriKeysKept {
  struct Coded {
    uint32_t length = 0;
    int32_t hash = 0;
    uint32_t code = 0;
  };
  Coded uri, ext, folder;
  bool extCounts = false;
};
using RecentUris = RecentTexts<UriKeysKept, 80, 1024, 2>;

void WorkOutUriKeys(std::string_view uri, int32_t hash, HitKeys& keys) {
  keys.uri = vStrKey{uri, hash, vStrCollection::TextCode(uri)};
  const std::string_view ext = ExtensionOf(uri);
  keys.extCounts = ext.size() <= kMaxExtensionChars;
  keys.ext = keys.extCounts ? vStrCollection::MakeKey(ext) : vStrKey{};
  keys.folder = vStrCollection::MakeKey(FolderOf(uri));
}

// The file type ends the URI and the folder starts it; empty ones are the
// empty texts the look-ups were made for.
std::string_view EndOf(std::string_view uri, uint32_t length) {
  return length ? uri.substr(uri.size() - length) : std::string_view();
}
std::string_view StartOf(std::string_view uri, uint32_t length) {
  return length ? uri.substr(0, length) : std::string_view();
}

constexpr int kRecentUriSlotBits = 10;
static_assert(RecentUris::kSlots == size_t(1) << kRecentUriSlotBits);

[[gnu::always_inline]] inline void KeysFromKept(std::string_view uri, const UriKeysKept& m, HitKeys& keys) {
  keys.uri = vStrKey{uri, m.uri.hash, m.uri.code};
  keys.extCounts = m.extCounts;
  keys.ext = m.extCounts ? vStrKey{EndOf(uri, m.ext.length), m.ext.hash, m.ext.code} : vStrKey{};
  keys.folder = vStrKey{StartOf(uri, m.folder.length), m.folder.hash, m.folder.code};
}

UriKeysKept KeptOf(const HitKeys& keys) {
  auto coded = [](const vStrKey& key) { return UriKeysKept::Coded{uint32_t(key.text.size()), key.hash, key.code}; };
  return UriKeysKept{coded(keys.uri), coded(keys.ext), coded(keys.folder), keys.extCounts};
}

void MakeUriKeysInSlot(std::string_view uri, size_t slot, HitKeys& keys) {
  // Made on first use, so threads that count nothing do not carry it.
  thread_local std::unique_ptr<RecentUris> recent;
  if (!recent) recent = std::make_unique<RecentUris>();
  if (const UriKeysKept* m = recent->Find(slot, uri)) return KeysFromKept(uri, *m, keys);
  WorkOutUriKeys(uri, StatTextHash(uri), keys);
  recent->Keep(slot, uri, KeptOf(keys));
}

// Where a URI is remembered: by a hash of its text, or by a 16-bit hash the
// caller has at hand (its field's), whose bits are spread over the slots.
size_t UriSlot(std::string_view uri) { return size_t(WordsHash(uri) >> (64 - kRecentUriSlotBits)); }
size_t UriSlot(uint16_t placeHash) { return size_t((uint32_t(placeHash) * 0x9E3779B1u) >> (32 - kRecentUriSlotBits)); }

}  // namespace

void MakeUriKeys(std::string_view uri, HitKeys& keys) {
  if (uri.size() > RecentUris::kChars) return WorkOutUriKeys(uri, StatTextHash(uri), keys);
  MakeUriKeysInSlot(uri, UriSlot(uri), keys);
}

void MakeUriKeys(std::string_view uri, uint16_t placeHash, HitKeys& keys) {
  if (uri.size() > RecentUris::kChars) return WorkOutUriKeys(uri, StatTextHash(uri), keys);
  MakeUriKeysInSlot(uri, UriSlot(placeHash), keys);
}

namespace {

// The record's keys, made here unless the parsing thread made them; they
// serve this one catching only.
HitKeys& MakeHitKeys(vFieldProvider* record) {
  HitKeys& keys = record->preparedKeys;
  if (record->prepared) return keys;
  keys.Reset();
  keys.phrase.foldAt = -1;
  MakeUriKeys(record->uri.View(), keys);
  return keys;
}

// The look-up keys of a referrer from another site: the referrer without
// its scheme and "www.", and its host.
void MakeReferrerKeys(const vFieldProvider* record, HitKeys& keys) {
  keys.referrerMade = true;
  const std::string_view key = ReferrerKey(record->referrer.View());
  const size_t slash = key.find('/');
  keys.referrer = vStrCollection::MakeKey(key);
  keys.referringSite = vStrCollection::MakeKey(slash == std::string_view::npos ? key : key.substr(0, slash));
}

// How a counting uses the whole range's rows of a record (`found`): it
// keeps the rows it counts (the whole range), starts from them (the day), or
// neither. A counting of each kind is made apart: every line runs two.
enum class RowUse { kIgnore, kKeep, kFollow };

// The anchor kept for a part's row of the record's numbered text; null when
// the text has none.
[[gnu::always_inline]] inline RowAnchor* KeptAnchor(RangeRows::Part part, const RangeRows* found) {
  RowAnchor* const uri = found->uriRows;
  RowAnchor* const referrer = found->referrerRows;
  switch (part) {
    case RangeRows::kMissing: return uri ? &uri[RowAnchors::kMissingRow] : nullptr;
    case RangeRows::kFileType: return uri ? &uri[RowAnchors::kFileTypeRow] : nullptr;
    case RangeRows::kFolder: return uri ? &uri[RowAnchors::kFolderRow] : nullptr;
    case RangeRows::kPage:
    case RangeRows::kFile:
    case RangeRows::kImage: return uri ? &uri[RowAnchors::kKindRow] : nullptr;
    case RangeRows::kReferrer: return referrer ? &referrer[RowAnchors::kReferrerRow] : nullptr;
    case RangeRows::kReferrerOfKind: return referrer ? &referrer[RowAnchors::kReferrerOfKindRow] : nullptr;
    case RangeRows::kReferringSite: return referrer ? &referrer[RowAnchors::kReferringSiteRow] : nullptr;
    default: return nullptr;
  }
}

template <RowUse use>
vOneStrCollectionItem* CountRow(vStrCollection* rows, const vStrKey& key, RangeRows::Part part, RangeRows* found) {
  if constexpr (use == RowUse::kKeep) {
    if (RowAnchor* anchor = KeptAnchor(part, found)) return found->rows[part] = rows->CountTwin(key, *anchor);
    return found->rows[part] = rows->CountItem(key);
  } else if constexpr (use == RowUse::kFollow) {
    if (vOneStrCollectionItem* anchor = found->rows[part]) return rows->CountTwin(key, *anchor);
    return rows->CountItem(key);
  } else {
    return rows->CountItem(key);
  }
}

// Counts a referrer key; a new row remembers the request that brought it.
template <RowUse use>
void CountReferrerRow(vStrCollection* rows, const vStrKey& key, const vOptStr& uri, int pageKind, RangeRows::Part part,
                      RangeRows* found) {
  if (!rows) return;
  vOneStrCollectionItem* row = CountRow<use>(rows, key, part, found);
  if (row && !row->info) {
    row->info = std::make_unique<AnsiString>(uri.View());
    row->pageKind = int16_t(pageKind);
  }
}

template <RowUse use>
void CountOtherSiteReferrer(vOneTimeIntervalInterest* interval, vFieldProvider* record, HitKeys& keys,
                            RangeRows* found) {
  if (!keys.referrerMade) MakeReferrerKeys(record, keys);
  const int pageKind = GetPageKind(record);
  if (keys.referrer.text.empty()) return;
  if constexpr (use == RowUse::kKeep) {
    if (found->anchors) found->referrerRows = found->anchors->ReferrerRows(keys.referrerNumber);
  }
  CountReferrerRow<use>(interval->referringUrls, keys.referrer, record->uri, pageKind, RangeRows::kReferrer, found);
  CountReferrerRow<use>(ReferringUrlsOfKind(interval, pageKind), keys.referrer, record->uri, pageKind,
                        RangeRows::kReferrerOfKind, found);
  CountRow<use>(interval->referringSites, keys.referringSite, RangeRows::kReferringSite, found);
}

void AddTotal(vOneTimeIntervalInterest* interval, int64_t traffic) {
  ++interval->hits->total;
  if (traffic > 0)
    interval->outgoingTraffic->total += uint64_t(traffic);
  else if (traffic < 0)
    interval->incomingTraffic->total += uint64_t(-traffic);
}

}  // namespace

bool IsTimeInInterval(double time, double start, double end) { return start <= time && time <= end; }

int SearchDateIntervals(vIntervalSeries& dates, double time) {
  // The days lie end to end in time order, so the first that holds the time
  // is the first that ends at it or later: found in steps that do not grow
  // with the days, as lines written late jump about among them.
  vOneTimeIntervalInterest* const* const begin = dates.itemPtrs.data;
  vOneTimeIntervalInterest* const* const end = begin + std::max(0, dates.itemPtrs.count);
  const auto endsBefore = [time](const vOneTimeIntervalInterest* d) { return d->endTime < time; };
  const auto at = std::partition_point(begin, end, endsBefore);
  if (at == end || !IsTimeInInterval(time, (*at)->startTime, (*at)->endTime)) return -1;
  return int(at - begin);
}

// FindDateIntervalIndex from a last answer kept in `cached`.
static int FindDateIndexFrom(vIntervalSeries& dates, int& cached, double time) {
  if (cached < 0 || cached >= dates.itemPtrs.count) {
    cached = SearchDateIntervals(dates, time);
    return cached;
  }
  const vOneTimeIntervalInterest* current = dates.itemPtrs.data[cached];
  if (IsTimeInInterval(time, current->startTime, current->endTime)) return cached;
  const int next = cached + 1;
  if (next >= dates.itemPtrs.count) {
    cached = -1;
    return -1;
  }
  const vOneTimeIntervalInterest* following = dates.itemPtrs.data[next];
  cached = IsTimeInInterval(time, following->startTime, following->endTime) ? next : SearchDateIntervals(dates, time);
  return cached;
}

int FindDateIntervalIndex(vAInfo* info, double time) { return FindDateIndexFrom(info->dates, info->curDateIndex, time); }

// FindDateIntervalIndex for the preparing threads, each with its own last
// answer (`near`): a time on the line between two days is left to counting,
// whose answer depends on the day it counted last.
static int PreparedDayOf(vIntervalSeries& dates, double time, int& near) {
  const int count = dates.itemPtrs.count;
  const auto holds = [&](int i) {
    const vOneTimeIntervalInterest* d = dates.itemPtrs.data[i];
    return IsTimeInInterval(time, d->startTime, d->endTime);
  };
  int found = near;
  if (found < 0 || found >= count || !holds(found))
    found = found >= 0 && found + 1 < count && holds(found + 1) ? found + 1 : SearchDateIntervals(dates, time);
  near = found;
  if (found < 0) return -1;
  const vOneTimeIntervalInterest* day = dates.itemPtrs.data[found];
  if ((time == day->endTime && found + 1 < count && holds(found + 1)) ||
      (time == day->startTime && found > 0 && holds(found - 1)))
    return vFieldProvider::kDayNotPrepared;
  return found;
}

static int PreparedDateIndexFrom(const vIntervalSeries& dates, int& cached, int prepared) {
  // From the last day the look-up tries no further: a time of an earlier
  // day has none.
  if (cached >= 0 && cached == dates.itemPtrs.count - 1 && prepared != cached) prepared = -1;
  cached = prepared;
  return prepared;
}

int PreparedDateIntervalIndex(vAInfo* info, int prepared) {
  return PreparedDateIndexFrom(info->dates, info->curDateIndex, prepared);
}

AnsiString GetUriExtension(const vOptStr& uri) {
  const std::string_view ext = ExtensionOf(uri.View());
  return ext.size() > kMaxExtensionChars ? AnsiString() : AnsiString(ext);
}

AnsiString GetUriFolder(const vOptStr& uri) { return AnsiString(FolderOf(uri.View())); }

int CutAtQuery(char* text) {
  if (!text) return 0;
  char* q = std::strchr(text, '?');
  if (!q) return int(std::strlen(text));
  *q = '\0';
  return int(q - text);
}

char GetPageKind(vFieldProvider* record) {
  if (record->uri.View() == "/") return 0;
  if (IsImageRequest(*record)) {
    const vCustomSiteSettings* settings = SettingsOf(record);
    const int64_t limit = settings ? settings->smallImageLimit : 2048;
    return record->bytesSent < limit ? 4 : 3;
  }
  if (IsFileRequest(*record)) return 2;
  if (IsPageRequest(*record)) return 1;
  if (IsVideoRequest(*record)) return 5;
  if (IsAudioRequest(*record)) return 6;
  return 7;
}

void WriteFilteredLine(vAModule* module, const char* line) {
  if (module && module->filteredOutput) module->filteredOutput->WrLog(line ? line : "");
}

namespace {

// A URL kind the record has cached answered here, the rest by asking.
inline bool KindOf(uint8_t cached, bool (*ask)(vFieldProvider&), vFieldProvider& record) {
  return cached == kTestNotComputed ? ask(record) : cached == kTestYes;
}

// A hit in an interval: its visit, then the rows of the interval's other
// collections, which are not counted when the interval keeps no visits. The
// record's look-up keys come in `keys`; `found` holds the whole range's rows
// of the record (kKeep fills them, kFollow starts a day's look-ups from
// them). It runs twice for every line: the row look-ups it calls are put in
// place.
template <RowUse use>
[[gnu::flatten]] void CountHit(vOneTimeIntervalInterest* interval, uint32_t address, vFieldProvider* record,
                               HitKeys& keys, RangeRows* found) {
  const vOptStr& uri = record->uri;
  if (record->status == 404) {
    vOneStrCollectionItem* row = CountRow<use>(interval->missingFiles, keys.uri, RangeRows::kMissing, found);
    if (row && !row->info) {
      const std::string_view referrer = record->referrer.View();
      // A log without a referrer field names the client, as "-" does.
      row->info = std::make_unique<AnsiString>(referrer.empty() || referrer[0] == '-' ? AddressKeyToText(address)
                                                                                     : AnsiString(referrer));
    }
    return;
  }
  const bool partial = record->status == 206;
  const int64_t visitBytes = partial ? 0 : record->bytesSent;
  const bool isPage = KindOf(record->pageTest, IsPageRequest, *record);
  {
    // The visit first: without one the rows are not counted.
    vVisitCollection* const visits = interval->visitors;
    if (!visits) return;
    if (keys.visitTimeoutModule != visits->module || !keys.visitTimeoutModule) {
      keys.visitTimeout = visits->MaxSessionTime();
      keys.visitTimeoutModule = visits->module;
    }
    bool kept = false;
    vOneVisit* visit = FindOrOpenVisitOfPage(visits, address, record->userAgent.hash, visitBytes, &uri, isPage,
                                             record->recordTime, keys.visitTimeout, &kept);
    // The shared copy goes to the visit straight from its table: its count
    // lives in a cache line every counting thread writes, so each extra
    // holder is a costly write.
    const auto agent = [record, &keys]() -> const std::shared_ptr<const vOptStr>& {
      if (record->agentText && *record->agentText) return *record->agentText;
      if (!keys.agent)
        keys.agent = keys.agentTexts ? keys.agentTexts->Get(record->userAgent)
                                     : std::make_shared<const vOptStr>(record->userAgent);
      return keys.agent;
    };
    if (kept) [[unlikely]] {
      // Kept beside a stored visit, which names the client when it takes it.
      const std::shared_ptr<const vOptStr>& named = agent();
      visits->NameKeptRequest(named, int16_t(record->robotId));
      keys.sameAgent = named.get();
    } else {
      if (!visit) return;
      // Most requests come from the client the visit already names, and most
      // of those in the very copy the record names.
      const vOptStr* client = visit->client.get();
      const vOptStr* shared = record->agentText ? record->agentText->get() : nullptr;
      if (!client || (client != shared && client != keys.sameAgent && !client->Equals(record->userAgent))) {
        visit->client = agent();
        client = visit->client.get();
      }
      keys.sameAgent = client;
      visit->robotId = int16_t(record->robotId);
    }
  }

  if (keys.extCounts) CountRow<use>(interval->fileTypes, keys.ext, RangeRows::kFileType, found);

  if (!partial) {
    if (vOneStrCollectionItem* folder = CountRow<use>(interval->folders, keys.folder, RangeRows::kFolder, found))
      folder->bytes += record->bytesSent;
    if (isPage) {
      CountRow<use>(interval->pages, keys.uri, RangeRows::kPage, found);
    } else if (KindOf(record->fileTest, IsFileRequest, *record)) {
      if (vOneStrCollectionItem* row = CountRow<use>(interval->files, keys.uri, RangeRows::kFile, found))
        row->bytes += record->bytesSent;
    } else if (KindOf(record->imageTest, IsImageRequest, *record)) {
      if (vOneStrCollectionItem* row = CountRow<use>(interval->images, keys.uri, RangeRows::kImage, found))
        row->bytes += record->bytesSent;
    }
  }

  if (visitBytes == 0) return;
  vParseHelper* helper = GetGlobalParseHelper();
  if (!helper) return;
  if (keys.referrerKind < 0) keys.referrerKind = helper->ReferrerKindOf(*record, keys.referrerEngine, keys.referrerPathAt);
  switch (keys.referrerKind) {
    case kReferrerNone:
      ++interval->directRequests->total;
      break;
    case kReferrerOtherSite:
      CountOtherSiteReferrer<use>(interval, record, keys, found);
      break;
    case kReferrerSearchEngine:
      if (keys.phrase.foldAt >= 0 && interval->searchPhrases) {
        std::memcpy(record->referrer.chars.data + keys.phrase.foldAt, keys.phrase.phrase.data(),
                    keys.phrase.phrase.size());
        keys.phrase.foldAt = -1;
      }
      helper->CountSearchEngineReferrer(*record, keys.referrerEngine, keys.referrerPathAt, interval->searchPhrases,
                                        interval->searchEngines, keys.phrase);
      break;
    default:
      break;
  }
}

// How many last bytes of a URI decide its URL kinds: those of the longest
// suffix, and at least four, since shorter URIs answer no to every suffix.
size_t UrlKindTail(vParseHelper& h) {
  size_t longest = 4;
  for (vDualList<zvar>* list : {&h.pageExts, &h.fileExts, &h.imageExts, &h.videoExts, &h.audioExts})
    for (int i = 0; i < list->itemPtrs.count; ++i)
      if (size_t(list->itemPtrs.data[i]->Length()) > longest) longest = size_t(list->itemPtrs.data[i]->Length());
  return longest;
}

// A hash of a URI's last bytes for the table of URL kinds, which takes any
// hash whose low 16 bits spread: the tail is a few bytes, mostly eight or
// fewer. An empty URI's view may have no bytes to point at.
uint32_t TailHash(std::string_view tail) {
  uint64_t v = 0;
  if (!tail.empty()) std::memcpy(&v, tail.data(), std::min<size_t>(tail.size(), 8));
  if (tail.size() > 8) {
    uint64_t end = 0;
    std::memcpy(&end, tail.data() + tail.size() - 8, 8);
    v = v * 0x9E3779B97F4A7C15ull ^ end;
  }
  return uint32_t((v * 0x9E3779B97F4A7C15ull) >> 48);
}

// What a thread worked out lately of a referrer text, kept by the text's
// field hash: its kind and search engine, and for another site's referrer
// its look-up keys as lengths within the text. A log names a few hundred
// referrers, most of them the site's own pages, over and over.
struct ReferrerKept {
  uint64_t number = 0;
  int kind = -1;
  int engine = -1;
  int pathAt = -1;
  bool keysMade = false;
  uint16_t keyStart = 0;
  uint16_t siteLength = 0;
  int32_t keyHash = 0;
  uint32_t keyCode = 0;
  int32_t siteHash = 0;
  uint32_t siteCode = 0;
};
using RecentReferrers = RecentTexts<ReferrerKept, 96, 1024, 2>;
constexpr int kRecentReferrerSlotBits = 10;
static_assert(RecentReferrers::kSlots == size_t(1) << kRecentReferrerSlotBits);

// What preparing worked out of a URI as counting cuts it: its keys, and its
// five URL kinds as the record's tests (page, file, image, video, audio).
struct PreparedUri {
  UriKeysKept keys;
  std::array<uint8_t, 5> tests{};
  uint64_t number = 0;
};
using RecentPreparedUris = RecentTexts<PreparedUri, RecentUris::kChars, RecentUris::kSlots, 2>;

// What a thread prepared lately, as one module found it in one run with the
// settings of one site: the URL kinds hang on the run's suffix lists, the
// referrers' kinds on the site and the search engines, so another run,
// module or site starts afresh.
struct PreparedLately {
  struct Of {
    uint64_t uriFilling = 0, referrerFilling = 0;
    const void* module = nullptr;
    const void* site = nullptr;
    const void* helper = nullptr;
    bool operator==(const Of&) const = default;
  };
  RecentPreparedUris uris;
  RecentReferrers referrers;
  // The numbers of the texts kept above.
  TextNumbers numbers;
};

// The thread's T for what key names, made afresh whenever the key differs
// from the one it was made for.
template <class T, class Key>
T& ThreadKeptFor(const Key& key) {
  thread_local Key keptFor;
  thread_local std::unique_ptr<T> kept;
  if (!kept || !(keptFor == key)) {
    kept = std::make_unique<T>();
    keptFor = key;
  }
  return *kept;
}

// The referrer's kind and, for another site's, its keys: from what the
// thread worked out of the same text before when it can.
void PrepareReferrer(vParseHelper& h, PreparedLately& lately, SharedTextTable<int>& engines, vFieldProvider* record,
                     HitKeys& keys) {
  RecentReferrers& recent = lately.referrers;
  const std::string_view referrer = record->referrer.View();
  const size_t slot = size_t((uint32_t(uint16_t(record->referrer.hash)) * 0x9E3779B1u) >> (32 - kRecentReferrerSlotBits));
  if (const ReferrerKept* m = recent.Find(slot, referrer)) {
    keys.referrerNumber = m->number;
    keys.referrerKind = m->kind;
    keys.referrerEngine = m->engine;
    keys.referrerPathAt = m->pathAt;
    if (m->keysMade) {
      keys.referrerMade = true;
      const std::string_view key = referrer.substr(m->keyStart);
      keys.referrer = vStrKey{key, m->keyHash, m->keyCode};
      keys.referringSite = vStrKey{key.substr(0, m->siteLength), m->siteHash, m->siteCode};
    }
    return;
  }
  keys.referrerKind = h.ReferrerKindOf(*record, keys.referrerEngine, keys.referrerPathAt, engines);
  if (keys.referrerKind == kReferrerOtherSite) MakeReferrerKeys(record, keys);
  if (referrer.size() > RecentReferrers::kChars) return;
  ReferrerKept kept;
  kept.number = keys.referrerNumber = lately.numbers.Next();
  kept.kind = keys.referrerKind;
  kept.engine = keys.referrerEngine;
  kept.pathAt = keys.referrerPathAt;
  if (keys.referrerMade) {
    kept.keysMade = true;
    kept.keyStart = uint16_t(keys.referrer.text.data() - referrer.data());
    kept.siteLength = uint16_t(keys.referringSite.text.size());
    kept.keyHash = keys.referrer.hash;
    kept.keyCode = keys.referrer.code;
    kept.siteHash = keys.referringSite.hash;
    kept.siteCode = keys.referringSite.code;
  }
  recent.Keep(slot, referrer, kept);
}

// A search engine referrer's phrase as counting would find it, worked out
// without changing the referrer: the folding in its own bytes is left to
// counting (foldAt), which does it where it would have found the phrase.
void PrepareSearchPhrase(vParseHelper& h, vFieldProvider* record, HitKeys& keys) {
  SearchPhraseKey& phrase = keys.phrase;
  phrase.foldAt = -1;
  const vOptStr& referrer = record->referrer;
  if (keys.referrerKind != kReferrerSearchEngine || keys.referrerEngine < 0 ||
      keys.referrerEngine >= h.engineList.itemPtrs.count || keys.referrerPathAt < 0 ||
      keys.referrerPathAt >= referrer.length || !referrer.chars.data)
    return;
  phrase.made = true;
  phrase.phrase.clear();
  const vSE& engine = *h.engineList.itemPtrs.data[keys.referrerEngine];
  char* begin = nullptr;
  char* end = nullptr;
  if (!vParseHelper::SearchPhraseSpan(referrer.chars.data + keys.referrerPathAt, engine, begin, end)) return;
  const std::string_view text(begin, size_t(end - begin));
  if (h.SiteSettingsOf(*record).caseSensitiveKeywords) {
    phrase.phrase.assign(text);
  } else if (std::all_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    phrase.phrase.assign(text);
    bool upper = false;
    for (char& c : phrase.phrase)
      if (c >= 'A' && c <= 'Z') c = char(c + 32), upper = true;
    if (upper) phrase.foldAt = int32_t(begin - referrer.chars.data);
  } else {
    phrase.phrase = FoldCase(text);
    // A folding that changes the byte length keeps the referrer's bytes.
    if (phrase.phrase.size() == text.size() && phrase.phrase != text)
      phrase.foldAt = int32_t(begin - referrer.chars.data);
  }
  if (phrase.phrase.empty()) return;
  const vStrKey key = vStrCollection::MakeKey(phrase.phrase);
  phrase.hash = key.hash;
  phrase.code = key.code;
}

}  // namespace

void CountingRun::LookUpAgent(vFieldProvider* record) {
  const vOptStr& agent = record->userAgent;
  using Entry = SharedTextTable<AgentFacts>::Entry;
  auto get = [&] {
    return agents_.Get(agent.View(), uint16_t(agent.hash),
                       [&] { return AgentFacts{std::make_shared<const vOptStr>(agent)}; });
  };
  // The entries this thread found lately by the number the parsing gave
  // their text: a number always stands for the same text, so a record whose
  // number is kept here needs no look-up and no compare of its text. Kept
  // for one module's one filling of its table.
  struct ByNumber {
    struct Of {
      const vAModule* module = nullptr;
      uint64_t filling = 0;
      bool operator==(const Of&) const = default;
    };
    struct Kept {
      uint64_t number = 0;
      const Entry* entry = nullptr;
    };
    std::array<Kept, 1024> kept{};
  };
  const Entry* entry;
  if (const uint64_t number = record->agentNumber) {
    ByNumber& byNumber = ThreadKeptFor<ByNumber>(ByNumber::Of{&module_, agents_.Filling()});
    ByNumber::Kept& kept = byNumber.kept[number % byNumber.kept.size()];
    if (kept.number == number) {
      entry = kept.entry;
    } else {
      entry = get();
      // A full table answers null, and may not later: only entries are kept.
      if (entry) kept = ByNumber::Kept{number, entry};
    }
  } else {
    entry = get();
  }
  record->agentText = entry ? &entry->value.text : nullptr;
  record->robotId = -1;
  if (!filter.skipRobots) return;
  // The filter's robot test, answered once per distinct agent text; two
  // threads that ask at once both get the same answer.
  vParseHelper* h = filter.Helper();
  if (!entry) {
    record->robotId = h ? h->DetectRobot(agent) : 0;
    return;
  }
  int robot = entry->value.robotId.load(std::memory_order_relaxed);
  if (robot == AgentFacts::kNotAsked) {
    robot = h ? h->DetectRobot(agent) : 0;
    entry->value.robotId.store(robot, std::memory_order_relaxed);
  }
  record->robotId = robot;
}

// Everything it calls in this file put in place: it runs once a line.
[[gnu::flatten]] void CountingRun::PrepareRecord(vFieldProvider* record) {
  if (!record) return;
  LookUpAgent(record);
  // Without filter items the test reads only the record, the time range and
  // the robot lists; items may share the filter's buffers, and are asked
  // when the record is caught.
  record->preparedFilter = filter.useFilterEnabFlag == 0 ? int8_t(PassesFilter(filter, *record)) : int8_t(-1);
  if (record->preparedFilter == 0) {
    // Counting leaves the record at the filter: nothing more is needed.
    record->prepared = true;
    return;
  }
  // The URI as counting will see it, cut at its query when the site says so.
  std::string_view uri = record->uri.View();
  if (siteSettings.truncateQuestionMark) uri = uri.substr(0, std::min(uri.find('?'), uri.size()));
  record->preparedUriLength = int32_t(uri.size());
  HitKeys& keys = record->preparedKeys;
  keys.Reset();
  // A URI cut at its query is remembered by its own text's hash, so its
  // queries share one place.
  const bool whole = uri.size() == record->uri.View().size();
  record->calendar = CalendarOf(record->recordTime);
  thread_local int nearDay = -1;
  // Days made while the records are counted are the counting's alone.
  record->preparedDay =
      openDays_.open ? vFieldProvider::kDayNotPrepared : PreparedDayOf(info.dates, record->recordTime, nearDay);
  vParseHelper* h = GetGlobalParseHelper();
  if (!h) {
    if (whole)
      MakeUriKeys(uri, uint16_t(record->uri.hash), keys);
    else
      MakeUriKeys(uri, keys);
    record->pageTest = record->fileTest = record->imageTest = record->videoTest = record->audioTest = kTestNotComputed;
    record->prepared = true;
    return;
  }
  // The URL kinds of the cut URI, as counting would ask them.
  auto testsOf = [&] {
    size_t tailBytes = urlKindTail_.load(std::memory_order_relaxed);
    if (tailBytes == 0) {
      tailBytes = UrlKindTail(*h);
      urlKindTail_.store(tailBytes, std::memory_order_relaxed);
    }
    const std::string_view tail = uri.size() > tailBytes ? uri.substr(uri.size() - tailBytes) : uri;
    auto kindsOf = [&] {
      return int(h->IsPageUrl(uri)) | int(h->IsFileUrl(uri)) << 1 | int(h->IsImageUrl(uri)) << 2 |
             int(h->IsVideoUrl(uri)) << 3 | int(h->IsAudioUrl(uri)) << 4;
    };
    const auto* known = urlKinds_.Get(tail, TailHash(tail), kindsOf);
    const int kinds = known ? known->value : kindsOf();
    std::array<uint8_t, 5> tests;
    for (int bit = 0; bit < 5; ++bit) tests[size_t(bit)] = kinds & (1 << bit) ? kTestYes : kTestNo;
    return tests;
  };
  PreparedLately& lately = ThreadKeptFor<PreparedLately>(
      PreparedLately::Of{urlKinds_.Filling(), referrerEngines_.Filling(), &module_, record->owner, h});
  std::array<uint8_t, 5> tests;
  if (uri.size() > RecentPreparedUris::kChars) {
    WorkOutUriKeys(uri, StatTextHash(uri), keys);
    tests = testsOf();
  } else {
    RecentPreparedUris& recent = lately.uris;
    const size_t slot = whole ? UriSlot(uint16_t(record->uri.hash)) : UriSlot(uri);
    if (const PreparedUri* m = recent.Find(slot, uri)) {
      KeysFromKept(uri, m->keys, keys);
      tests = m->tests;
      keys.uriNumber = m->number;
    } else {
      WorkOutUriKeys(uri, StatTextHash(uri), keys);
      tests = testsOf();
      keys.uriNumber = lately.numbers.Next();
      recent.Keep(slot, uri, PreparedUri{KeptOf(keys), tests, keys.uriNumber});
    }
  }
  record->pageTest = tests[0];
  record->fileTest = tests[1];
  record->imageTest = tests[2];
  record->videoTest = tests[3];
  record->audioTest = tests[4];
  // Where the referrer comes from, asked of every record here since the
  // counting threads have less time to spare.
  PrepareReferrer(*h, lately, referrerEngines_, record, keys);
  PrepareSearchPhrase(*h, record, keys);
  record->prepared = true;
}

// Put in place: it runs for every line.
[[gnu::always_inline]] inline void CountingRun::AnchorRows(const HitKeys& keys, RangeRows& found) {
  // Made on first use, on the thread that counts the whole range's rows.
  if (!rangeAnchors_) [[unlikely]]
    rangeAnchors_ = std::make_unique<RowAnchors>();
  found.anchors = rangeAnchors_.get();
  found.uriRows = rangeAnchors_->UriRows(keys.uriNumber);
}

void CountingRun::CatchRecord(vFieldProvider* record) {
  if (!record) return;
  // What PrepareRecord made serves this one catching only.
  struct Unprepare {
    vFieldProvider* record;
    ~Unprepare() { record->prepared = false; }
  } unprepare{record};
  record->osId = record->browserId = -1;
  record->lineLowerPending = true;
  record->secondStagePending = false;
  if (!record->prepared) {
    record->pageTest = record->fileTest = record->imageTest = record->videoTest = record->audioTest = kTestNotComputed;
    LookUpAgent(record);
  }

  bool setAside = false;
  if (watchTimes_) {
    const double t = record->recordTime;
    if (t != 0) {
      bool inRange = IsBetween(t, filter.loDate, filter.hiDate);
      // Beyond a gap after every record counted: a stray group may start here.
      if (inRange && watchedFile_.reader && latestInRange_ != 0 && t > latestInRange_ + kRecordGapDays &&
          SetsAsideAtAGap(*record)) [[unlikely]] {
        inRange = false;
        setAside = true;
      }
      if (!inRange)
        ++outsideRange_;
      else if (t > latestInRange_)
        latestInRange_ = t;
      if (HasDate(t)) {
        if (fileTimes_.first == 0 || t < fileTimes_.first) fileTimes_.first = t;
        if (t > fileTimes_.last) fileTimes_.last = t;
        if (tallyDays_) recordDays_.Add(t, inRange);
      }
    }
  }
  if (setAside) return;
  if (record->prepared && record->preparedFilter >= 0 ? !record->preparedFilter : !PassesFilter(filter, *record))
    return;
  if (module_.filteredOutput) WriteFilteredLine(&module_, record->line.data);

  if (++info.linesProcessed % 1000 == 0) ShellProgress(AnsiString(), -1);

  const double time = record->recordTime;
  const vFieldProvider::Calendar calendar = record->prepared ? record->calendar : CalendarOf(time);

  if (!record->prepared) record->preparedDay = vFieldProvider::kDayNotPrepared;
  // With a second stage the day is found there, as only that stage counts it.
  vOneTimeIntervalInterest* date = nullptr;
  if (!secondStageActive_)
    date = DayOfRecord(record);

  const bool countsTraffic = record->status == 200 || record->status == 206;
  // Methods other than GET, HEAD and POST send their response once, as GET does.
  const int sign = record->method == kMethodOther ? 1 : record->method;
  const int64_t traffic = countsTraffic ? record->bytesSent * sign : 0;

  AddTotal(&info.wholeRange, traffic);

  if (siteSettings.truncateQuestionMark && record->uri.chars.data && record->uri.length > 0) {
    // The parsing thread found the cut already; the text is not searched again.
    if (record->prepared && record->preparedUriLength < record->uri.length) {
      record->uri.chars.data[record->preparedUriLength] = '\0';
      record->uri.length = int16_t(record->preparedUriLength);
    } else if (!record->prepared && std::memchr(record->uri.chars.data, '?', size_t(record->uri.length))) {
      // A format that keeps a field a line leaves out keeps its lowered copy
      // as it was read, before the cut.
      record->UriLowerView();
      record->uri.length = int16_t(CutAtQuery(record->uri.chars.data));
    }
  }

  const uint32_t address = record->ClientAddress();
  HitKeys& keys = MakeHitKeys(record);
  keys.agentTexts = &agentTexts_;
  if (runVisitTimeoutKnown_) {
    keys.visitTimeoutModule = &module_;
    keys.visitTimeout = runVisitTimeout_;
  }
  const uint64_t directBefore = info.wholeRange.directRequests->total;
  if (secondStageActive_) {
    // The periods and the day are counted on the second stage, with the keys
    // where they lie (the record's own, moved nowhere); the agent copy found
    // for the whole range is this thread's to compare with.
    CountHit<RowUse::kIgnore>(&info.wholeRange, address, record, keys, nullptr);
    record->secondStageDirect = info.wholeRange.directRequests->total != directBefore;
    keys.sameAgent = nullptr;
    record->calendar = calendar;
    record->secondStageTraffic = traffic;
    record->secondStagePending = true;
    return;
  }
  // This thread counts the day too: the day's look-ups start from the whole
  // range's rows.
  RangeRows found;
  AnchorRows(keys, found);
  CountHit<RowUse::kKeep>(&info.wholeRange, address, record, keys, &found);
  CountPeriods(calendar, address, traffic, info.wholeRange.directRequests->total != directBefore);
  CountDay(record, date, traffic, keys, &found);
}

vOneTimeIntervalInterest* CountingRun::DayOf(double time) {
  const int found = FindDateIntervalIndex(&info, time);
  return found >= 0 ? info.dates.itemPtrs.data[found] : nullptr;
}

vOneTimeIntervalInterest* CountingRun::DayOfRecord(const vFieldProvider* record) {
  const int found = openDays_.open ? OpenDayIndexOf(record->recordTime)
                    : record->preparedDay == vFieldProvider::kDayNotPrepared
                        ? FindDateIntervalIndex(&info, record->recordTime)
                        : PreparedDateIntervalIndex(&info, record->preparedDay);
  return found >= 0 ? info.dates.itemPtrs.data[found] : nullptr;
}

int CountingRun::OpenDayIndexOf(double time) {
  // Every day up to the one after the record's exists in the range, which
  // ends no earlier than the record's time, so the look-up finds the day a
  // range made whole would give it: the last day of such a range lies past
  // every record it takes in.
  const double to = std::min(time, openDays_.bound);
  const vIntervalSeries& days = info.dates;
  if (days.count == 0 || days.itemPtrs.data[days.count - 1]->endTime < to + 1.0)
    AppendDayIntervals(&info, filter.loDate, to);
  return FindDateIntervalIndex(&info, time);
}

void CountingRun::CountPeriods(const vFieldProvider::Calendar& calendar, uint32_t address, int64_t traffic,
                            bool direct) {
  // A time outside the calendar has no hour, weekday, month or day; it still
  // counts in the whole range.
  if (calendar.month < 1 || info.hours.itemPtrs.count != 24 || info.daysOfWeek.itemPtrs.count != 7 ||
      info.months.itemPtrs.count != 12 || info.daysOfMonth.itemPtrs.count != 31)
    return;
  vOneTimeIntervalInterest* const hour = info.curHour = info.hours.itemPtrs.data[calendar.hour];
  vOneTimeIntervalInterest* const weekday = info.curDayOfWeek = info.daysOfWeek.itemPtrs.data[calendar.weekday - 1];
  vOneTimeIntervalInterest* const month = info.curMonth = info.months.itemPtrs.data[calendar.month - 1];
  vOneTimeIntervalInterest* const monthDay = info.curDayOfMonth = info.daysOfMonth.itemPtrs.data[calendar.day - 1];
  month->year = calendar.year;
  const uint32_t number = periodAddresses_.NumberOf(address);
  // Written out four times rather than looped: this runs for every line.
  const auto count = [this, traffic, direct, address, number](vOneTimeIntervalInterest* p, int slot) {
    AddTotal(p, traffic);
    if (direct) ++p->directRequests->total;
    periodAddresses_.Add(p->visitorKeys, slot, address, number);
  };
  count(hour, calendar.hour);
  count(weekday, PeriodAddressSets::kWeekdaySlot + calendar.weekday - 1);
  count(month, PeriodAddressSets::kMonthSlot + calendar.month - 1);
  count(monthDay, PeriodAddressSets::kMonthDaySlot + calendar.day - 1);
}

// Put in place: it runs for every line.
[[gnu::always_inline]] inline bool CountingRun::EnterDay(vOneTimeIntervalInterest* day) {
  ++linesIntoDays_;
  if (day != info.curDate) [[unlikely]]
    SwitchDay(day);
  else if (linesIntoDays_ >= nextLeftDue_) [[unlikely]]
    FinishDaysLeft(false);
  if (!day) return false;
  if (day == finishingDay_) WaitForFinisher();
  // Lines written late and files whose spans overlap come back to a day
  // already finished: it opens again (in part, when its visits are packed)
  // and is finished once more.
  if (day->finished) [[unlikely]]
    ReopenDay(day);
  return true;
}

namespace {

void MarkDay(std::vector<bool>& days, const vOneTimeIntervalInterest* day) {
  const size_t at = size_t(day->periodIndex);
  if (at >= days.size()) days.resize(at + 1);
  days[at] = true;
}

bool IsMarked(const std::vector<bool>& days, const vOneTimeIntervalInterest* day) {
  const size_t at = size_t(day->periodIndex);
  return at < days.size() && days[at];
}

}  // namespace

void CountingRun::ReopenDay(vOneTimeIntervalInterest* day) {
  MarkDay(reopenedDays_, day);
  ++daysReopened_;
  ReopenIntervalBeside(day);
}

uint64_t CountingRun::LinesAwayToFinish(const vOneTimeIntervalInterest* day) const {
  if (linesAwayChosen_ || !day->hits) return linesAwayToFinish_;
  const uint64_t lines = day->hits->total;
  const uint64_t away =
      DaysCameBack() && lines < linesAwayToFinish_ ? linesAwayToFinish_ * kSmallDayTimes : linesAwayToFinish_;
  if (IsMarked(reopenedDays_, day)) return std::max(away, lines);
  // Held on, its visits stay in the list: only a day whose clients come
  // back often holds few of them for its lines.
  const uint64_t visits = day->visitors ? uint64_t(std::max(0, day->visitors->GetCount())) : 0;
  if (IsMarked(returnedDays_, day) && visits * kReturnedShare / 4 <= lines)
    return std::max(away, lines / kReturnedShare);
  return away;
}

void CountingRun::SettleNextLeftDue() {
  nextLeftDue_ = leftDays_.NextDue();
}

void CountingRun::SwitchDay(vOneTimeIntervalInterest* day) {
  if (vOneTimeIntervalInterest* const left = info.curDate) {
    if (!finishDaysAside_) {
      FinishDayAside(left);
    } else {
      // The line that leaves it is the first away from it.
      leftDays_.Leave(left, linesIntoDays_ - 1 + LinesAwayToFinish(left));
      SettleNextLeftDue();
    }
  }
  info.curDate = day;
  // A day the counting comes back to before it was finished goes on as it is.
  if (day && leftDays_.ComeBack(day)) {
    SettleNextLeftDue();
    MarkDay(returnedDays_, day);
  }
  if (linesIntoDays_ >= nextLeftDue_) FinishDaysLeft(false);
}

void CountingRun::CountDay(vFieldProvider* record, vOneTimeIntervalInterest* day, int64_t traffic, HitKeys& keys,
                        RangeRows* found) {
  if (!EnterDay(day)) return;
  AddTotal(day, traffic);
  if (found)
    CountHit<RowUse::kFollow>(day, record->ClientAddress(), record, keys, found);
  else
    CountHit<RowUse::kIgnore>(day, record->ClientAddress(), record, keys, nullptr);
}

bool CountingRun::BeginSecondStage() {
  // Only a run finishes days aside, and only then does a day's counting need
  // nothing from the thread that reads the records.
  secondStageActive_ = finishDaysAside_;
  if (secondStageActive_ && secondStageWouldPay_) ++secondStagesBegunLate_;
  secondStageWouldPay_ = false;
  return secondStageActive_;
}

// The second stage runs this for every line: what it calls here is put in
// place, so a line does not pay for three calls' register saving.
[[gnu::flatten]] void CountingRun::CatchRecordSecondStage(vFieldProvider* record) {
  if (!record || !record->secondStagePending) return;
  record->secondStagePending = false;
  CountPeriods(record->calendar, record->ClientAddress(), record->secondStageTraffic, record->secondStageDirect);
  CountDay(record, DayOfRecord(record), record->secondStageTraffic, record->preparedKeys, nullptr);
}

void CountingRun::EndSecondStage() { secondStageActive_ = false; }

namespace {

// Lines in time order count their periods and days on this thread best
// where the second stage would have no processor of its own: it only adds
// hand-overs. A line that goes back before its client's newest visit costs
// a search among the client's earlier visits in the whole range and another
// in its day, both in memory long out of the cache: from one such line in
// eight the day's half pays on another thread. Judged over a few batches,
// so that a short burst of them (a stray old line) does not decide it.
constexpr int64_t kLinesToJudgeLateness = 1024;
constexpr uint64_t kLateLinesShare = 8;

}  // namespace

bool CountingRun::SecondStageWouldPay() {
  const vVisitCollection* visits = info.wholeRange.visitors;
  if (!finishDaysAside_ || secondStageActive_ || !visits) return false;
  const int64_t lines = info.linesProcessed;
  const uint64_t late = visits->LateSearches();
  // A run begun anew (or a collection made anew) counts from here.
  if (lines < linesWhenAsked_ || late < lateWhenAsked_) {
    linesWhenAsked_ = lines;
    lateWhenAsked_ = late;
  }
  if (lines - linesWhenAsked_ < kLinesToJudgeLateness) return false;
  secondStageWouldPay_ = (late - lateWhenAsked_) * kLateLinesShare >= uint64_t(lines - linesWhenAsked_);
  linesWhenAsked_ = lines;
  lateWhenAsked_ = late;
  return secondStageWouldPay_;
}

namespace {

// Visits written at a time in time the counting would wait: a few
// microseconds' work, so a batch of lines that comes meanwhile waits little.
constexpr size_t kSpareTimeVisits = 32;

bool StoreWaitingVisits(vOneTimeIntervalInterest* interval) {
  return interval && interval->visitors && interval->visitors->StoreWaiting(kSpareTimeVisits);
}

}  // namespace

bool CountingRun::UseSpareTime() {
  if (StoreWaitingVisits(&info.wholeRange)) return true;
  return !secondStageActive_ && StoreWaitingVisits(info.curDate);
}

bool CountingRun::UseSpareTimeSecondStage() { return StoreWaitingVisits(info.curDate); }

// The module's record catching is its counting run's.
void vAModule::CatchRecord(vFieldProvider* record) { counting_->CatchRecord(record); }
void vAModule::PrepareRecord(vFieldProvider* record) { counting_->PrepareRecord(record); }
bool vAModule::BeginSecondStage() { return counting_->BeginSecondStage(); }
void vAModule::CatchRecordSecondStage(vFieldProvider* record) { counting_->CatchRecordSecondStage(record); }
void vAModule::EndSecondStage() { counting_->EndSecondStage(); }
bool vAModule::SecondStageWouldPay() { return counting_->SecondStageWouldPay(); }
bool vAModule::UseSpareTime() { return counting_->UseSpareTime(); }
bool vAModule::UseSpareTimeSecondStage() { return counting_->UseSpareTimeSecondStage(); }
void vAModule::Finish() { counting_->Finish(); }
int64_t vAModule::DaysReopened() const { return counting_->DaysReopened(); }
int vAModule::SecondStagesBegunLate() const { return counting_->SecondStagesBegunLate(); }
